#pragma once
// The attribute table that SimRaw files carry in private tag 65000:
// "SATT", u32 version, u32 count, then records {u32 id, u16 type, u16 0, u32 count, u32 bytes,
// data padded to 4}, all little-endian.
#include <cstdint>
#include <string>
#include <vector>

namespace simraw {

struct SimRawAttribute {
    uint32_t id = 0;
    uint16_t type = 0;    // the plug-in's image data type code
    uint32_t count = 0;   // elements
    std::vector<uint8_t> bytes;
};

class SimRawAttributes {
public:
    static constexpr uint32_t kVersion = 1;

    void AddInt32(uint32_t id, int32_t value);
    void AddInt32s(uint32_t id, uint16_t type, const std::vector<int32_t>& values);
    // Texts are counted with their NUL.
    void AddText(uint32_t id, const std::string& text);
    const std::vector<SimRawAttribute>& Items() const { return items_; }
    std::vector<uint8_t> Serialize() const;

private:
    std::vector<SimRawAttribute> items_;
};

}  // namespace simraw
