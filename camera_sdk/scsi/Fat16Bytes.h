#pragma once
// The sector size, the bad-cluster mark and the little-endian fields of a FAT16 card volume,
// shared by its reader and its formatter.
#include <cstdint>

namespace fat16 {

inline constexpr uint32_t kSectorBytes = 512;
inline constexpr uint16_t kBadCluster = 0xFFF7;

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The low 16 bits of `v`.
inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace fat16
