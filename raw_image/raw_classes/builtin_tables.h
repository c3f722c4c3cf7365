#pragma once
// The constants the raw classes hold per camera model: the built-in tone tables A, B and C, the
// built-in noise profiles, and the per-model values that decide between a file's own tags and
// these defaults. Tables are built once from their knots by integer piecewise-linear steps.
#include <array>
#include <cstdint>
#include <vector>

namespace TethrixSdk {

namespace builtin_tables {

enum class ToneTable { None, A, B, C };

// What the raw classes of one model id (11 to 22) take by default.
struct ModelValues {
    int32_t id;
    uint16_t flatThreshold;        // tag 3662 when the file's is 0 or its calibration is old
    uint32_t calibrationRevision;  // oldest tag 3200 whose calibration values are used
    uint32_t noiseRevision;        // oldest tag 3604 whose noise profile is used
    ToneTable tone;
    int32_t noiseTable;    // 0: none
    int32_t sharpenLevel;  // default sharpening level of a file without saved settings
};

// Null for an id outside 11 to 22.
const ModelValues* FindModel(int32_t modelId);

// Entries of the built-in tone tables.
constexpr int32_t kToneEntries = 4096;
// The 4096 entries of a tone table; empty for None.
const std::vector<uint16_t>& Tone(ToneTable table);

// A noise profile as 16-bit values: n, n ISO codes, then n blocks of 15 (three unread values and
// the knots x0, y0, x1, y1 of the three threshold tables). Empty for a table this build lacks.
const std::vector<uint16_t>& NoiseProfile(int32_t table);

// One built-in noise profile: consecutive ISO codes from `firstCode`, each entry's six sigmas (at
// sample 0 and at 4095 for the three tables) on the line from the first entry's to the last
// entry's.
struct ProfileKnots {
    int32_t entries;
    uint16_t firstCode;
    std::array<int32_t, 6> first;  // table 1 at 0, at 4095; table 2 ...; table 3 ...
    std::array<int32_t, 6> last;
};
// The profile's 16-bit values, laid out as NoiseProfile gives them.
std::vector<uint16_t> BuildProfile(const ProfileKnots& knots);

// Entry i of the straight line through (x0, y0) and (x1, y1), truncated; the builders' one step.
int32_t Interpolate(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t i);

}  // namespace builtin_tables

}  // namespace TethrixSdk
