#pragma once
// The per-model constants of version-3 raw files: the oldest noise revision a file's own noise
// profile is taken from, the built-in noise profiles 7 to 9 (and which profile each model falls
// back on), the built-in chroma-filter settings and the built-in defect-limit tables.
#include <cstdint>
#include <vector>

#include "raw_image/stages/ChromaSettings.h"

namespace TethrixSdk {

namespace v30_tables {

struct ModelValues {
    int32_t id;
    uint32_t noiseRevision;  // minimum of tag 3604
    int32_t noiseTable;      // built-in profile: 1 to 9, 0 none
    int32_t chroma;          // built-in chroma settings 1 or 2, 0 none
    int32_t limitTable;      // built-in defect-limit table 1 to 5, 0 none
};

// Null for an id outside 11 to 22.
const ModelValues* FindModel(int32_t modelId);

// Profile `table` (7 to 9; others as the V21 tables) as 16-bit values: n, n ISO codes, n blocks of
// 15. Empty for 0.
const std::vector<uint16_t>& NoiseProfile(int32_t table);

// Settings 1 or 2: WeightScale and ChromaTransform set, the rest 0. False for another number.
bool ChromaDefaults(int32_t settings, ChromaSettings& out);

// A defect-limit table as 16-bit values: n, n ISO codes, then n rows of the five limits. Empty for
// a number outside 1 to 5.
const std::vector<uint16_t>& DefectLimitTable(int32_t table);

// The row of a defect-limit table for the ISO speed: an exact code first, else the nearer of the
// closest lower and higher, a tie going to the higher. False when the table is malformed (fewer
// values than its count says, or codes the code table lacks).
bool NearestLimitRow(const std::vector<uint16_t>& table, uint32_t iso, int32_t& row);

}  // namespace v30_tables

}  // namespace TethrixSdk
