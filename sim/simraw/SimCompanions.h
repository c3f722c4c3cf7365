#pragma once
// Files that travel with simulated pictures: a small baseline JPEG preview, a sound note,
// a small TIFF and an opaque capture file.
#include <cstdint>
#include <vector>

namespace simraw {

class SimCompanions {
public:
    static std::vector<uint8_t> Jpeg(int32_t width, int32_t height, uint32_t seed);
    static std::vector<uint8_t> Wav(uint32_t milliseconds, uint32_t seed);
    static std::vector<uint8_t> Tiff(int32_t width, int32_t height, uint32_t seed);
    // Deterministic bytes of exactly `size`.
    static std::vector<uint8_t> Opaque(uint64_t size, uint32_t seed);
    // The byte at `offset` of Opaque(size, seed), for files whose content is computed on read.
    static uint8_t OpaqueByte(uint64_t offset, uint32_t seed);
};

}  // namespace simraw
