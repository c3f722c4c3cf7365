#include "raw_image/raw_classes/builtin_tables.h"

#include <array>
#include <cstddef>
#include <utility>

namespace TethrixSdk {

namespace builtin_tables {

namespace {

constexpr int32_t kLastIndex = kToneEntries - 1;
constexpr int32_t kMaximum = 4095;

// The telling entries of a tone table at 16, 64, ..., 3072, and the first index of the maximum.
struct ToneKnots {
    std::array<int32_t, 8> values;
    int32_t firstMaximum;
};

constexpr std::array<int32_t, 8> kToneInputs = {16, 64, 128, 256, 512, 1024, 2048, 3072};
constexpr ToneKnots kToneA = {{29, 158, 333, 676, 1337, 2406, 3565, 4009}, 3497};
constexpr ToneKnots kToneB = {{10, 83, 209, 508, 1200, 2361, 3594, 3985}, 4086};
constexpr ToneKnots kToneC = {{23, 133, 282, 577, 1148, 2144, 3328, 3869}, 4092};

std::vector<uint16_t> BuildTone(const ToneKnots& knots)
{
    std::vector<std::pair<int32_t, int32_t>> points = {{0, 0}};
    for (size_t k = 0; k < kToneInputs.size(); ++k) points.emplace_back(kToneInputs[k], knots.values[k]);
    points.emplace_back(knots.firstMaximum, kMaximum);
    std::vector<uint16_t> table(kToneEntries, kMaximum);
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const auto [x0, y0] = points[k];
        const auto [x1, y1] = points[k + 1];
        for (int32_t i = x0; i <= x1; ++i)
            table[static_cast<size_t>(i)] = static_cast<uint16_t>(Interpolate(x0, y0, x1, y1, i));
    }
    return table;
}

constexpr std::array<ProfileKnots, 6> kProfiles = {{
    {10, 0x8F, {4, 43, 4, 43, 4, 46}, {84, 234, 78, 228, 93, 255}},
    {10, 0x89, {15, 142, 14, 130, 28, 132}, {45, 174, 33, 175, 71, 211}},
    {5, 0x8B, {24, 136, 24, 122, 26, 151}, {62, 368, 50, 350, 62, 484}},
    {10, 0x8F, {4, 43, 4, 43, 4, 46}, {84, 234, 78, 228, 93, 255}},
    {5, 0x8B, {24, 136, 24, 122, 26, 151}, {62, 368, 50, 350, 62, 484}},
    {10, 0x89, {5, 36, 6, 32, 7, 38}, {11, 47, 11, 45, 17, 43}},
}};

constexpr std::array<ModelValues, 12> kModels = {{
    {11, 100, 7, 2, ToneTable::A, 1, 67},
    {12, 100, 7, 2, ToneTable::A, 1, 67},
    {13, 0, 16, 0, ToneTable::B, 2, 0},
    {14, 160, 7, 2, ToneTable::A, 3, 67},
    {15, 160, 7, 2, ToneTable::A, 3, 67},
    {16, 100, 3, 2, ToneTable::A, 4, 67},
    {17, 160, 2, 2, ToneTable::A, 5, 67},
    {18, 160, 16, 8, ToneTable::C, 6, 67},
    {19, 0, 0, 0, ToneTable::None, 0, 67},
    {20, 0, 7, 0, ToneTable::None, 0, 67},
    {21, 100, 3, 0, ToneTable::None, 4, 67},
    {22, 100, 3, 0, ToneTable::None, 4, 67},
}};

constexpr uint16_t kUnreadValue = 2;

// first + (last - first) x k / (n - 1), rounded half up, in integers.
int32_t Sigma(int32_t first, int32_t last, int32_t k, int32_t n)
{
    if (n < 2) return first;
    const int64_t numerator = int64_t{first} * (n - 1) + int64_t{last - first} * k;
    const int64_t denominator = n - 1;
    const int64_t twice = 2 * numerator + denominator;
    const int64_t quotient = twice / (2 * denominator);
    return static_cast<int32_t>(twice % (2 * denominator) < 0 ? quotient - 1 : quotient);
}

}  // namespace

std::vector<uint16_t> BuildProfile(const ProfileKnots& knots)
{
    const int32_t n = knots.entries;
    std::vector<uint16_t> values = {static_cast<uint16_t>(n)};
    for (int32_t k = 0; k < n; ++k) values.push_back(static_cast<uint16_t>(knots.firstCode + k));
    for (int32_t k = 0; k < n; ++k) {
        values.insert(values.end(), {kUnreadValue, kUnreadValue, kUnreadValue});
        for (int32_t table = 0; table < 3; ++table) {
            const auto at = static_cast<size_t>(2 * table);
            values.push_back(0);
            values.push_back(static_cast<uint16_t>(Sigma(knots.first[at], knots.last[at], k, n)));
            values.push_back(kLastIndex);
            values.push_back(static_cast<uint16_t>(Sigma(knots.first[at + 1], knots.last[at + 1], k, n)));
        }
    }
    return values;
}

int32_t Interpolate(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t i)
{
    if (x1 == x0) return y1;
    return y0 + static_cast<int32_t>(int64_t{y1 - y0} * (i - x0) / (x1 - x0));
}

const ModelValues* FindModel(int32_t modelId)
{
    for (const ModelValues& model : kModels) {
        if (model.id == modelId) return &model;
    }
    return nullptr;
}

const std::vector<uint16_t>& Tone(ToneTable table)
{
    static const std::vector<uint16_t> kNone;
    static const std::vector<uint16_t> kA = BuildTone(kToneA);
    static const std::vector<uint16_t> kB = BuildTone(kToneB);
    static const std::vector<uint16_t> kC = BuildTone(kToneC);
    switch (table) {
    case ToneTable::A:
        return kA;
    case ToneTable::B:
        return kB;
    case ToneTable::C:
        return kC;
    default:
        return kNone;
    }
}

const std::vector<uint16_t>& NoiseProfile(int32_t table)
{
    static const std::vector<uint16_t> kNone;
    static const std::array<std::vector<uint16_t>, kProfiles.size()> kBuilt = [] {
        std::array<std::vector<uint16_t>, kProfiles.size()> built;
        for (size_t k = 0; k < kProfiles.size(); ++k) built[k] = BuildProfile(kProfiles[k]);
        return built;
    }();
    if (table < 1 || table > static_cast<int32_t>(kBuilt.size())) return kNone;
    return kBuilt[static_cast<size_t>(table - 1)];
}

}  // namespace builtin_tables

}  // namespace TethrixSdk
