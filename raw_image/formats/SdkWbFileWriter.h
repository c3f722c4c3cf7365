#pragma once
// Writes a white-balance file (".WB"): a small big-endian TIFF structure that carries one raw
// image's white balance with the identification and calibration tags of its raw file, for the
// camera to shoot with. IFD0 holds eight tags of the raw file's IFD0 and points at IFD1 (at byte
// 110) through tag 33424; IFD1 holds the balance (tag 1036) and 36 calibration tags; longer
// values follow from byte 560, one after the other.
//
// The whole file is put together in memory first, from the raw file's leading bytes; only a file
// that could be completed is created, and one whose write, flush or close fails is deleted again.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkWbFileWriter {
public:
    static constexpr uint32_t kBufferBytes = 65536;
    static constexpr uint32_t kValueStart = 560;
    static constexpr uint32_t kSecondIfd = 110;

    // The tags of the two IFDs, in order.
    static const std::array<uint16_t, 8>& FirstTags();
    static const std::array<uint16_t, 37>& SecondTags();

    // One tag of the raw file as its IFD has it: the entry and where it lies in the raw bytes.
    struct SourceTag {
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        uint32_t entryPosition = 0;  // of the 12-byte entry
        uint32_t valueOffset = 0;    // of a value longer than four bytes
    };

    SdkWbFileWriter() = default;
    ~SdkWbFileWriter();
    SdkWbFileWriter(const SdkWbFileWriter&) = delete;
    SdkWbFileWriter& operator=(const SdkWbFileWriter&) = delete;

    // 0 for a name ending in ".WB" (either letter in either case) of at most 8 characters before
    // it after the last '/'; 0x6F16 without that extension or without a '/', 0x5E26 for a longer
    // name (also when the extension is wrong as well).
    static SdkStatus CheckName(const std::string& path);

    // The raw file's leading bytes and their byte order.
    void SetSource(const uint8_t* bytes, uint32_t length, bool bigEndian);

    SdkStatus Begin(uint32_t bufferBytes, uint32_t valuePosition);
    void PutShort(uint16_t value);
    void PutNextIfd(bool last);
    // The entry of a raw file's tag, its value copied (re-encoded big-endian by type).
    SdkStatus PutEntry(const SourceTag& source);
    // Tag 270: the description (no terminating zero) when there is one, else the raw file's text.
    SdkStatus PutTextEntry(const char* description, const SourceTag& source);
    // Tag 33424: the offset of IFD1.
    SdkStatus PutIfdPointerEntry(const SourceTag& source);
    // Tag 1036: three 16-bit values in the value area.
    SdkStatus PutBalanceEntry(const uint16_t* values);

    // Creates the file (never over an existing one), writes the assembled bytes and ends the
    // write on the disk (SdkFile::FinishWriting); a failed write, flush or close deletes the file
    // again. The system's error of the step that failed, or 0.
    SdkStatus WriteFile(const std::string& path);

    const std::vector<uint8_t>& Bytes() const { return buffer_; }
    // Bytes of the file: up to the value position.
    uint32_t Size() const { return valuePosition_; }

private:
    void Put32(uint32_t at, uint32_t value);
    void Put16(uint32_t at, uint16_t value);
    void PutEntryHead(uint16_t tag, uint16_t type, uint32_t count);
    // Copies `bytes` value bytes at `from` of the source to `to`, big-endian by `type`.
    SdkStatus CopyValue(uint16_t type, uint32_t bytes, uint32_t from, uint8_t* to);
    // Room for `bytes` more in the value area; its position.
    bool TakeValueRoom(uint32_t bytes, uint32_t& at);

    std::vector<uint8_t> buffer_;
    uint32_t writePosition_ = 0;
    uint32_t valuePosition_ = 0;
    const uint8_t* source_ = nullptr;
    uint32_t sourceLength_ = 0;
    bool sourceBigEndian_ = true;
    SdkFile file_;
};

}  // namespace TethrixSdk
