#include "raw_image/formats/JpegQuantTables.h"

#include <algorithm>

namespace TethrixSdk {

namespace {

// The tables stored in full: every other table of a set rises like its set's first table, from
// its own first entry to its own last.
// clang-format off
constexpr QuantTable kA0 = {7,  7,  7,  9,  12, 16, 20,  26, 7,  7,  8,  10, 13, 17, 22,  28,
                            7,  8,  11, 14, 17, 21, 26,  33, 9,  10, 14, 19, 23, 28, 34,  42,
                            12, 13, 17, 23, 30, 38, 47,  57, 16, 17, 21, 28, 38, 50, 64,  80,
                            20, 22, 26, 34, 47, 64, 85,  110, 26, 28, 33, 42, 57, 80, 110, 147};
constexpr QuantTable kB0 = {6,  6,  6,  6,  7,  9,  11, 14, 6,  6,  6,  7,  8,  10, 12, 14,
                            6,  6,  7,  8,  10, 11, 14, 16, 6,  7,  8,  10, 12, 14, 17, 19,
                            7,  8,  10, 12, 15, 18, 21, 24, 9,  10, 11, 14, 18, 22, 25, 29,
                            11, 12, 14, 17, 21, 25, 31, 36, 14, 14, 16, 19, 24, 29, 36, 44};
constexpr QuantTable kB1 = {6, 6, 6, 6, 6, 7,  7,  8,  6, 6, 6, 6, 6,  7,  8,  9,  6, 6, 6,  6,  7,  8,
                            8, 9, 6, 6, 6, 7,  8,  9,  10, 11, 6, 6, 7,  8,  9,  10, 11, 13, 7, 7, 8, 9,
                            10, 12, 13, 15, 7, 8, 8, 10, 11, 13, 15, 17, 8, 9, 9, 11, 13, 15, 17, 19};
constexpr QuantTable kB2 = {6, 6, 6, 6, 6, 6, 6, 7, 6, 6, 6, 6, 6, 6, 6, 7, 6, 6, 6, 6, 6, 6,
                            7, 7, 6, 6, 6, 6, 7, 7, 7, 8, 6, 6, 6, 7, 7, 8, 8, 9, 6, 6, 6, 7,
                            8, 9, 9, 10, 6, 6, 7, 7, 8, 9, 10, 11, 7, 7, 7, 8, 9, 10, 11, 12};
constexpr QuantTable kC0L = {3, 3, 3, 3, 4, 3, 3, 3, 3, 3, 3, 4, 4, 3, 3, 3, 3, 3, 4, 4, 3, 3,
                             4, 4, 3, 4, 3, 3, 4, 4, 4, 4, 3, 3, 3, 4, 4, 4, 4, 5, 3, 4, 4, 4,
                             4, 5, 5, 5, 4, 4, 4, 4, 5, 5, 5, 6, 4, 4, 4, 5, 5, 5, 6, 6};
constexpr QuantTable kC0C = {3, 3, 3, 3, 3, 4, 4, 5, 3, 3, 3,  3, 4, 4,  5,  5,  3, 3,  4, 4,  4,  5,
                             5, 6, 3, 4, 4, 5, 5, 6, 7, 8, 4,  4, 5, 5,  6,  8,  9, 10, 5, 5,  6, 6,
                             8, 9, 10, 12, 6, 6, 7, 8, 9, 10, 12, 14, 8, 8, 8, 9, 10, 12, 13, 16};
// clang-format on

struct Ends {
    int32_t first;
    int32_t last;
};

constexpr Ends kAEnds[9] = {{7, 147}, {14, 255}, {24, 255}, {7, 42}, {14, 84}, {24, 149}, {7, 24}, {13, 47}, {24, 84}};
constexpr Ends kCLuminanceEnds[9] = {{3, 6}, {3, 15}, {3, 34}, {3, 10}, {3, 34}, {3, 56}, {3, 15}, {3, 56}, {3, 121}};
constexpr Ends kCChrominanceEnds[9] = {{3, 16},  {3, 70}, {3, 255}, {3, 31}, {3, 255},
                                       {3, 255}, {3, 70}, {3, 255}, {3, 255}};
constexpr int32_t kCQualities[9] = {50, 50, 50, 50, 30, 30, 30, 50, 50};
constexpr int32_t kBQualities[3] = {50, 35, 20};
constexpr uint16_t kCameraTags[9] = {3135, 3138, 3141, 3134, 3137, 3140, 3133, 3136, 3139};

// round(first + (T0[i] - T0[0]) x (last - first) / (T0[63] - T0[0])), within 1 to 255.
QuantTable Derive(const QuantTable& base, Ends ends)
{
    QuantTable table{};
    const int32_t span = base[63] - base[0];
    for (size_t i = 0; i < table.size(); ++i) {
        const int32_t rise = (base[i] - base[0]) * (ends.last - ends.first);
        const int32_t value = span == 0 ? ends.first : ends.first + (2 * rise + span) / (2 * span);
        table[i] = static_cast<uint8_t>(std::clamp(value, 1, 255));
    }
    return table;
}

struct Tables {
    std::array<QuantTable, 9> a;
    std::array<QuantTable, 9> cLuminance;
    std::array<QuantTable, 9> cChrominance;
};

const Tables& DerivedTables()
{
    static const Tables tables = [] {
        Tables t{};
        for (size_t row = 0; row < 9; ++row) {
            t.a[row] = row == 0 ? kA0 : Derive(kA0, kAEnds[row]);
            t.cLuminance[row] = row == 0 ? kC0L : Derive(kC0L, kCLuminanceEnds[row]);
            t.cChrominance[row] = row == 0 ? kC0C : Derive(kC0C, kCChrominanceEnds[row]);
        }
        return t;
    }();
    return tables;
}

}  // namespace

QuantSet QuantSetOfModel(int32_t modelId)
{
    if (modelId >= 1 && modelId <= 3) return QuantSet::B;
    if (modelId == 13 || modelId == 18) return QuantSet::A;
    return QuantSet::C;
}

QuantRow BuiltInQuantRow(QuantSet set, int32_t row)
{
    const auto r = static_cast<size_t>(std::clamp(row, 0, 8));
    const Tables& t = DerivedTables();
    switch (set) {
    case QuantSet::A:
        return {&t.a[r], &t.a[r], 50};
    case QuantSet::B: {
        static const QuantTable* const kBTables[3] = {&kB0, &kB1, &kB2};
        const QuantTable* table = kBTables[r / 3];
        return {table, table, kBQualities[r % 3]};
    }
    default:
        return {&t.cLuminance[r], &t.cChrominance[r], kCQualities[r]};
    }
}

uint16_t CameraQuantTag(int32_t row) { return kCameraTags[std::clamp(row, 0, 8)]; }

}  // namespace TethrixSdk
