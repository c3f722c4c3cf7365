#include "PatternFile.h"

#include <fstream>
#include <iterator>

namespace hostfix {

uint8_t PatternFile::ByteAt(uint64_t offset, uint32_t fileNumber) {
    const auto word = uint32_t(offset / 4) ^ uint32_t(fileNumber * 0x9E3779B1u);
    return uint8_t(word >> (8 * (offset % 4)));
}

std::vector<uint8_t> PatternFile::Bytes(uint64_t size, uint32_t fileNumber) {
    std::vector<uint8_t> bytes(size);
    for (uint64_t offset = 0; offset < size; ++offset) bytes[offset] = ByteAt(offset, fileNumber);
    return bytes;
}

bool PatternFile::Matches(const std::string& path, uint32_t fileNumber, uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes == Bytes(size, fileNumber);
}

}  // namespace hostfix
