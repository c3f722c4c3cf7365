#pragma once
// The attribute calls of one image reference of a camera-driver plug-in, with the checks every
// read needs: a read succeeds only when the plug-in answers 0 and delivers every element asked
// for, texts are read into count + 1 zeroed bytes and end at the first NUL the plug-in
// delivered, and counts that a plug-in reports are bounded by what the attribute can hold
// before any buffer is sized: a text never more than kMaxTextBytes, a list never more than
// kMaxListElements, bytes never more than kMaxBytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/BBPlugIn.h"

namespace PictavelCore {

class PlugInAttributes {
public:
    // Larger attributes (ICC profiles are the largest) are not read.
    static constexpr int32_t kMaxBytes = 64 << 20;
    static constexpr int32_t kMaxListElements = 4096;
    // Texts (dates, names, comments) are short: a count beyond this reads the first this many
    // bytes, so a plug-in that reports millions costs no more than a real text.
    static constexpr int32_t kMaxTextBytes = 64 << 10;

    PlugInAttributes(const BBPlugIn* plugin, QLNXRef image) : plugin_(plugin), image_(image) {}

    struct Info {
        int32_t type = 0;
        int32_t count = 0;
    };
    std::optional<Info> GetInfo(int32_t id) const;

    // Exactly `count` elements of 4 bytes (types 1, 2, 8, 10, 15, 19).
    std::optional<std::vector<int32_t>> ReadInt32s(int32_t id, int32_t count) const;
    std::optional<int32_t> ReadInt32(int32_t id) const;
    // The same, with the plug-in's status: 0 only for a value delivered whole; a refusal keeps
    // its status, and an answer of 0 that delivered nothing counts as 114.
    std::optional<int32_t> ReadInt32(int32_t id, QLNXStatus& status) const;
    std::optional<std::vector<float>> ReadFloats(int32_t id, int32_t count) const;
    std::optional<float> ReadFloat(int32_t id) const;
    // Three int16 (types 9, 17).
    std::optional<std::array<int16_t, 3>> ReadTriple16(int32_t id) const;
    // One rectangle record {top, left, bottom, right} (type 18).
    std::optional<QLNXRect> ReadRect(int32_t id) const;
    // The elements of a list attribute, as many as its info reports (at most kMaxListElements).
    std::optional<std::vector<int32_t>> ReadList(int32_t id) const;
    // The text up to its first NUL, within its first kMaxTextBytes bytes; nullopt when the info
    // or the value read fails, or the attribute is not declared as bytes (type 5).
    // `delivered` (when given) receives the number of bytes the plug-in delivered.
    std::optional<std::string> ReadText(int32_t id, int32_t* delivered = nullptr) const;
    // The text, "" when the attribute is absent or empty; nullopt only when its info
    // succeeded with a count above 0 and the value read failed.
    std::optional<std::string> ReadOptionalText(int32_t id) const;
    // `count` bytes of a byte attribute (type 5); the delivered bytes (nullopt on a refusal or
    // another declared type).
    std::optional<std::vector<uint8_t>> ReadBytes(int32_t id, int32_t count) const;

    QLNXStatus Write(int32_t id, int32_t type, int32_t count, const void* value) const;
    QLNXStatus WriteInt32(int32_t id, int32_t type, int32_t value) const { return Write(id, type, 1, &value); }
    QLNXStatus WriteFloat(int32_t id, float value) const { return Write(id, QLNX_IMAGE_FLOAT, 1, &value); }

private:
    // The plug-in's status; `delivered` gets the elements it delivered.
    QLNXStatus ReadRaw(int32_t id, int32_t room, void* buffer, int32_t& delivered) const;
    // The largest element of any attribute type: a rectangle record.
    static constexpr size_t kWidestElement = 16;
    QLNXStatus ReadFixed(int32_t id, int32_t count, size_t elementSize, void* out, int32_t& delivered) const;

    const BBPlugIn* plugin_;
    QLNXRef image_;
};

}  // namespace PictavelCore
