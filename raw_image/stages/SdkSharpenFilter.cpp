#include "raw_image/stages/SdkSharpenFilter.h"

#include <algorithm>
#include <cmath>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/stages/StripBufferCache.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kSmallestPlane = 5;

struct PresetEntry {
    bool present;
    int16_t leading[3];
};

// Every present entry shares the kernel and the coring values; only the leading values differ.
constexpr PresetEntry kPresets[SdkSharpenFilter::kPresetCount] = {
    {false, {}},        {false, {}},         {false, {}},         {false, {}},         {false, {}},
    {false, {}},        {false, {}},         {false, {}},         {false, {}},         {false, {}},
    {false, {}},        {true, {32, 16, 8}}, {true, {32, 16, 8}}, {true, {32, 16, 8}}, {true, {16, 8, 4}},
    {true, {16, 8, 4}}, {true, {32, 16, 8}}, {true, {16, 8, 4}},  {true, {8, 10, 16}}, {true, {16, 8, 4}},
    {true, {16, 8, 4}}, {true, {32, 16, 8}}, {true, {32, 16, 8}},
};

// Centre 8, -1 on the far ring and the corners, 0 elsewhere.
constexpr int16_t kPresetKernel[25] = {
    -1, 0, -1, 0, -1,  //
    0,  0, 0,  0, 0,   //
    -1, 0, 8,  0, -1,  //
    0,  0, 0,  0, 0,   //
    -1, 0, -1, 0, -1,
};

constexpr int32_t kPresetGain = 1;
constexpr int32_t kPresetStart = 5;
constexpr int32_t kPresetKnee = 10;
constexpr int32_t kPresetLimit = 2047;
constexpr int32_t kPresetEnd = 2047;

struct LevelRow {
    int32_t value;
    int32_t lowest;
    int32_t highest;
};

constexpr LevelRow kLevels[3] = {{33, 17, 49}, {67, 50, 83}, {100, 84, 100}};

int32_t RoundHalfAwayClamped(double x)
{
    const double rounded = std::trunc(x >= 0.0 ? x + 0.5 : x - 0.5);
    // Negated entries must fit as well, so the range is symmetric.
    return static_cast<int32_t>(std::clamp(rounded, -32767.0, 32767.0));
}

}  // namespace

SdkStatus SdkSharpenFilter::GetPreset(SharpenPresetValues& preset, int32_t& gain, int32_t& start, int32_t& knee,
                                      int32_t& limit, int32_t& end, int32_t index)
{
    if (index < 0 || index >= kPresetCount || !kPresets[index].present) return sdk_status::kInvalid;
    std::copy(std::begin(kPresets[index].leading), std::end(kPresets[index].leading), preset.begin());
    std::copy(std::begin(kPresetKernel), std::end(kPresetKernel), preset.begin() + 3);
    gain = kPresetGain;
    start = kPresetStart;
    knee = kPresetKnee;
    limit = kPresetLimit;
    end = kPresetEnd;
    return sdk_status::kOk;
}

SdkStatus SdkSharpenFilter::LevelToPreset(const int16_t* leading, int32_t& level, int32_t* position)
{
    if (!leading) return sdk_status::kInvalid;
    auto settle = [&](int32_t value, int32_t at) {
        level = value;
        if (position) *position = at;
    };
    if (level < 0 || level > 100) {
        settle(0, 0);
        return sdk_status::kValueOutOfRange;
    }
    // The leading values are stored either strongest first or weakest first; the order makes the
    // position name the value of the level's strength in both cases.
    static constexpr int32_t kWeakestFirst[3] = {0, 1, 2};
    static constexpr int32_t kStrongestFirst[3] = {2, 1, 0};
    const int32_t* order = leading[0] > leading[2] ? kWeakestFirst : kStrongestFirst;
    for (int32_t k = 0; k < 3; ++k) {
        const LevelRow& row = kLevels[order[k]];
        if (level >= row.lowest && level <= row.highest) {
            settle(row.value, k);
            return sdk_status::kOk;
        }
    }
    settle(0, 0);
    return sdk_status::kOk;
}

SdkStatus SdkSharpenFilter::ChooseKernelVariant(int32_t& variant) const
{
    static constexpr int32_t kOffRing[16][2] = {{0, 1}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1},
                                                {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 1}, {4, 3}};
    static constexpr int32_t kUnitRing[8][2] = {{0, 2}, {4, 2}, {2, 0}, {2, 4}, {0, 0}, {0, 4}, {4, 0}, {4, 4}};
    const bool sparse = std::all_of(std::begin(kOffRing), std::end(kOffRing),
                                    [&](const int32_t* at) { return Coefficient(at[0], at[1]) == 0; });
    const bool unit = std::all_of(std::begin(kUnitRing), std::end(kUnitRing),
                                  [&](const int32_t* at) { return Coefficient(at[0], at[1]) == -1; });
    int32_t shift = 0;
    const bool power = HighestBitIndex(settings_.divisor, shift);
    if (!sparse)
        variant = power ? 2 : 1;
    else if (!unit)
        variant = power ? 4 : 3;
    else
        variant = power ? 6 : 5;
    return sdk_status::kOk;
}

SdkStatus SdkSharpenFilter::BuildCoringTable(int16_t* table, int32_t entries) const
{
    if (!table || entries < 2) return sdk_status::kMissingBuffer;
    std::fill(table, table + entries, int16_t{0});
    const int64_t half = entries / 2;
    const int64_t gain = settings_.coringGain;
    const int64_t start = settings_.coringStart;
    const int64_t knee = settings_.coringKnee;
    const int64_t limit = settings_.coringLimit;
    const int64_t end = settings_.coringEnd;
    // The falling part starts from the entry already made at the limit; a limit whose entry lies
    // outside the table falls from 0.
    auto entryAt = [&](int64_t index) -> double { return index >= 0 && index < entries ? table[index] : 0; };
    for (int64_t i = 0; i < half; ++i) {
        double x = 0.0;
        if (i <= start || i >= end) {
            table[half + i] = 0;
            table[half - i] = 0;
            continue;
        }
        if (i <= knee)
            x = static_cast<double>(i - start) / static_cast<double>(knee - start) *
                (static_cast<double>(gain) * static_cast<double>(knee));
        else if (i <= limit)
            x = static_cast<double>(gain) * static_cast<double>(i);
        else
            x = entryAt(half + limit) / static_cast<double>(limit - end) * static_cast<double>(i - end);
        const int32_t value = RoundHalfAwayClamped(x);
        table[half + i] = static_cast<int16_t>(value);
        table[half - i] = static_cast<int16_t>(-value);
    }
    return sdk_status::kOk;
}

SdkStatus SdkSharpenFilter::CheckDivisor(int32_t& shift) const
{
    shift = 0;
    const bool power = HighestBitIndex(settings_.divisor, shift);
    const bool shifts = variant_ % 2 == 0;
    if (shifts ? !power : settings_.divisor == 0) return sdk_status::kFileCorrupt;
    return sdk_status::kOk;
}

SdkStatus SdkSharpenFilter::ApplyWithMax(int16_t* plane1, int16_t* plane2, int16_t* plane3, int16_t maximum)
{
    maximum_ = maximum;
    return Apply(plane1, plane2, plane3);
}

SdkStatus SdkSharpenFilter::Apply(int16_t* plane1, int16_t* plane2, int16_t* plane3)
{
    const int32_t mode = settings_.mode;
    if (mode != 0 && mode != 2) return sdk_status::kOk;
    if (!plane2 || (mode == 0 && (!plane1 || !plane3))) return sdk_status::kMissingBuffer;
    const int32_t width = settings_.width;
    const int32_t height = settings_.height;
    if (width < kSmallestPlane || height < kSmallestPlane) return sdk_status::kOk;

    if (!coring_) {
        coring_ = StageAlloc<int16_t>(kCoringEntries);
        if (!coring_) return sdk_status::kProcessingNoMemory;
        if (const SdkStatus status = BuildCoringTable(coring_.get(), kCoringEntries)) {
            coring_.reset();
            return status;
        }
    }
    const size_t samples = static_cast<size_t>(width) * height;
    StripBuffer<int16_t> own;
    int16_t* detail = LentOrOwn(room_, roomSamples_, samples, own, execution_.buffers);
    if (detail == nullptr) return sdk_status::kProcessingNoMemory;
    if (variant_ == 0) {
        if (const SdkStatus status = ChooseKernelVariant(variant_)) return status;
    }
    int32_t shift = 0;
    if (const SdkStatus status = CheckDivisor(shift)) return status;

    const StageKernelTable& kernels = KernelsOf(execution_);
    SharpenDetailJob job{};
    job.plane = plane2;
    job.detail = detail;
    job.width = width;
    job.height = height;
    job.variant = variant_;
    job.centre = Coefficient(2, 2);
    job.nearRing = Coefficient(2, 3);
    job.farRing = Coefficient(2, 4);
    job.diagonal = Coefficient(3, 3);
    job.knight = Coefficient(3, 4);
    job.corner = Coefficient(4, 4);
    job.divisor = settings_.divisor;
    job.shift = shift;
    ForEachRowRange(execution_, 0, height, [&](int32_t first, int32_t end) {
        SharpenDetailJob range = job;
        range.firstRow = first;
        range.endRow = end;
        kernels.sharpenDetailRows(range);
    });

    SharpenAddJob add{};
    add.plane1 = plane1;
    add.plane2 = plane2;
    add.plane3 = plane3;
    add.detail = detail;
    add.coring = coring_.get();
    add.mode = mode;
    add.maximum = maximum_;
    ForEachSampleRange(execution_, samples, [&](size_t first, size_t end) {
        SharpenAddJob range = add;
        range.first = first;
        range.end = end;
        kernels.sharpenAddSamples(range);
    });
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
