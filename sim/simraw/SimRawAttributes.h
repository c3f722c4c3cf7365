#pragma once
// The attribute table that SimRaw files carry in private tag 65000:
// "SATT", u32 version, u32 count, then records {u32 id, u16 type, u16 0, u32 count, u32 bytes,
// data padded to 4}, all little-endian.
//
// Element sizes by type code: 1, 2, 8, 10, 15 and 19 four bytes (8 and 19 are lists of int32
// and float); 9 and 17 int16; 5 one byte (texts counted with their NUL); 18 one 16-byte
// rectangle {top, left, bottom, right}.
#include <cstdint>
#include <string>
#include <vector>

namespace simraw {

struct SimRawAttribute {
    uint32_t id = 0;
    uint16_t type = 0;   // the plug-in's image data type code
    uint32_t count = 0;  // elements
    std::vector<uint8_t> bytes;
};

class SimRawAttributes {
public:
    static constexpr uint32_t kVersion = 1;

    // Each Add replaces a record of the same id in its place, or appends one.
    void AddInt32(uint32_t id, int32_t value);
    void AddInt32s(uint32_t id, uint16_t type, const std::vector<int32_t>& values);
    void AddInt16s(uint32_t id, uint16_t type, const std::vector<int16_t>& values);
    void AddFloats(uint32_t id, uint16_t type, const std::vector<float>& values);
    // Type 18: {top, left, bottom, right}, bottom and right exclusive.
    void AddRect(uint32_t id, int32_t top, int32_t left, int32_t bottom, int32_t right);
    // Texts are counted with their NUL.
    void AddText(uint32_t id, const std::string& text);
    // Type 5, counted in bytes.
    void AddBytes(uint32_t id, const std::vector<uint8_t>& bytes);
    void Add(SimRawAttribute attribute);
    void Remove(uint32_t id);
    const SimRawAttribute* Find(uint32_t id) const;
    const std::vector<SimRawAttribute>& Items() const { return items_; }
    std::vector<uint8_t> Serialize() const;

private:
    std::vector<SimRawAttribute> items_;
};

}  // namespace simraw
