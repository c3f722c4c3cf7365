#pragma once
// The sector size and the bad-cluster mark of a FAT16 card volume, shared by its reader and
// its formatter. Its fields are little-endian (platform/ByteOrder.h).
#include <cstdint>

namespace TethrixSdk {

namespace fat16 {

inline constexpr uint32_t kSectorBytes = 512;
inline constexpr uint16_t kBadCluster = 0xFFF7;

}  // namespace fat16

}  // namespace TethrixSdk
