#include "raw_image/stages/SdkNoiseProfile.h"

#include <array>
#include <optional>

#include "raw_image/stages/SdkLut.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// clang-format off
constexpr std::array<IsoCode, 39> kIsoCodes = {{
    {0x80, 6},     {0x81, 8},     {0x82, 10},    {0x83, 12},    {0x84, 16},    {0x85, 20},    {0x86, 25},
    {0x87, 32},    {0x88, 40},    {0x89, 50},    {0x8A, 64},    {0x8B, 80},    {0x8C, 100},   {0x8D, 125},
    {0x8E, 160},   {0x8F, 200},   {0x90, 250},   {0x91, 320},   {0x92, 400},   {0x93, 500},   {0x94, 640},
    {0x95, 800},   {0x96, 1000},  {0x97, 1250},  {0x98, 1600},  {0x99, 2000},  {0x9A, 2500},  {0x9B, 3200},
    {0x9C, 4000},  {0x9D, 5000},  {0x9E, 6400},  {0x9F, 8000},  {0xA0, 10000}, {0xA1, 12500}, {0xA2, 16000},
    {0xA3, 20000}, {0xA4, 25000}, {0xA5, 32000}, {0xFF, 100000},
}};
// clang-format on

constexpr uint16_t kMostEntries = 40;
constexpr size_t kValuesPerBlock = 15;
constexpr size_t kFirstKnotInBlock = 3;

std::optional<uint32_t> IsoOfCode(uint16_t code)
{
    for (const IsoCode& row : kIsoCodes) {
        if (row.code == code) return row.iso;
    }
    return std::nullopt;
}

uint64_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// Values a profile of n entries holds: n itself, n codes and n blocks.
size_t ProfileValues(size_t n) { return 1 + n + n * kValuesPerBlock; }

}  // namespace

std::span<const IsoCode> IsoCodeTable() { return kIsoCodes; }

int32_t FindIsoNoiseEntry(const SdkNoiseProfile* profile, uint32_t iso, int32_t* index, uint16_t* code)
{
    if (!profile || !index) return 0;
    *index = 0;
    if (!profile->values || profile->count < 1) return 0;
    const uint16_t n = profile->values[0];
    if (n < 1 || n > kMostEntries || profile->count < ProfileValues(n)) return 0;
    const uint16_t* codes = profile->values + 1;
    const std::optional<uint32_t> firstIso = IsoOfCode(codes[0]);
    const std::optional<uint32_t> lastIso = IsoOfCode(codes[n - 1]);
    if (!firstIso || !lastIso) return 0;
    uint32_t lowIso = *firstIso, highIso = *lastIso;
    int32_t low = 0, high = n - 1;
    std::optional<int32_t> exact;
    for (int32_t k = 0; k < n && !exact; ++k) {
        const std::optional<uint32_t> entryIso = IsoOfCode(codes[k]);
        if (!entryIso) continue;
        const uint32_t r = *entryIso;
        if (r == iso) {
            exact = k;
        } else if (r < iso && r > lowIso) {
            low = k;
            lowIso = r;
        } else if (r > iso && r < highIso) {
            high = k;
            highIso = r;
        }
    }
    const int32_t chosen = exact ? *exact : (Distance(iso, lowIso) < Distance(iso, highIso) ? low : high);
    *index = chosen;
    if (code) *code = codes[chosen];
    return 1;
}

SdkStatus BuildNoiseTables(uint32_t iso, std::unique_ptr<uint16_t[]>& first, std::unique_ptr<uint16_t[]>& second,
                           std::unique_ptr<uint16_t[]>& third, int32_t& length, const SdkNoiseProfile* profile)
{
    int32_t index = 0;
    uint16_t code = 0;
    if (!FindIsoNoiseEntry(profile, static_cast<uint16_t>(iso), &index, &code)) return sdk_status::kFileCorrupt;
    const uint16_t n = profile->values[0];
    const uint16_t* block = profile->values + 1 + n + kValuesPerBlock * static_cast<size_t>(index);
    std::unique_ptr<uint16_t[]>* tables[3] = {&first, &second, &third};
    int32_t lengths[3] = {};
    for (size_t t = 0; t < 3; ++t) {
        int16_t knots[4];
        for (size_t k = 0; k < 4; ++k) knots[k] = static_cast<int16_t>(block[kFirstKnotInBlock + 4 * t + k]);
        if (const SdkStatus status = BuildPiecewiseLinearLut(2, knots, *tables[t], lengths[t])) return status;
    }
    if (lengths[0] != lengths[1] || lengths[1] != lengths[2]) return sdk_status::kFileCorrupt;
    length = lengths[0];
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
