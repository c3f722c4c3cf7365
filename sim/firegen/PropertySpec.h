#pragma once
// One camera property as the simulated camera keeps it and writes it to its property file.
#include <cstdint>
#include <string>
#include <vector>

namespace firegen {

constexpr uint32_t kAccessWritable = 0x1;
constexpr uint32_t kAccessVisible = 0x2;

struct PropertySpec {
    std::string key;    // up to 32 bytes
    std::string label;  // up to 32 bytes
    uint32_t id = 0;    // never 0 (0 ends the file's records)
    uint32_t kind = 4;  // 1: one byte; 2, 4, 6: four bytes; 3, 5: any length
    uint32_t access = kAccessWritable | kAccessVisible;
    // The record's two further words: kinds 2 and 6 the range; kind 3 the room of the text
    // with its NUL; kind 4 the highest list index, and the offset of the first list text
    // (which the file writer puts in for a property with items).
    uint32_t first = 0;
    uint32_t second = 0;
    std::vector<uint8_t> value;      // as the camera answers it (big-endian numbers)
    std::string tip;                 // optional
    std::vector<std::string> items;  // list texts, optional
};

// A four-byte big-endian value.
std::vector<uint8_t> BigEndianValue(uint32_t value);
// A text value with its NUL.
std::vector<uint8_t> TextValue(const std::string& text);

// The properties a camera of the scene has unless told otherwise.
std::vector<PropertySpec> TypicalProperties();

}  // namespace firegen
