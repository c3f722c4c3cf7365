#pragma once
// The column-defect record an image owns and hands its develop pipeline (parameter 88): whether
// the correction runs, how many entries and up to which level, the five limits of the rules, and
// the entries copied from the file. The image keeps it; pipelines only read it.
#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

// One defective column: its kind and level, the column and a second 16-bit value (host order
// once loaded); the other bytes are not read.
struct ColumnDefectEntry {
    uint8_t kind;
    uint8_t level;
    uint16_t column;
    uint8_t unread1[2];
    uint16_t second;
    uint8_t unread2[8];
};
static_assert(sizeof(ColumnDefectEntry) == 16 && offsetof(ColumnDefectEntry, column) == 2 &&
              offsetof(ColumnDefectEntry, second) == 6);

struct SdkColumnDefects {
    int32_t enabled = 0;
    int16_t count = 0;
    int16_t levelLimit = 0;
    uint32_t entriesBytes = 0;  // bytes of the entries copied from the file
    int16_t limits[5] = {};
    int16_t pad = 0;
    const ColumnDefectEntry* entries = nullptr;
};
static_assert(sizeof(SdkColumnDefects) == 32 && offsetof(SdkColumnDefects, count) == 4 &&
              offsetof(SdkColumnDefects, entriesBytes) == 8 && offsetof(SdkColumnDefects, limits) == 12 &&
              offsetof(SdkColumnDefects, entries) == 24);

}  // namespace TethrixSdk
