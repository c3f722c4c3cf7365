#pragma once
// Contents that tell every byte's offset and file apart: byte o of file f is byte (o mod 4)
// of the little-endian value floor(o / 4) XOR f * 0x9E3779B1.
#include <cstdint>
#include <string>
#include <vector>

namespace hostfix {

class PatternFile {
public:
    static uint8_t ByteAt(uint64_t offset, uint32_t fileNumber);
    static std::vector<uint8_t> Bytes(uint64_t size, uint32_t fileNumber);
    // True when the file at `path` holds exactly the pattern of `fileNumber` with `size` bytes.
    static bool Matches(const std::string& path, uint32_t fileNumber, uint64_t size);
};

}  // namespace hostfix
