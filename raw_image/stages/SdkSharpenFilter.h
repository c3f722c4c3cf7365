#pragma once
// Sharpens the three colour planes of a strip after mosaic interpolation: a 5 x 5 high-pass
// detail of the second plane, passed through a coring table that drops small values and limits
// large ones, is added back.
#include <array>
#include <cstdint>
#include <memory>

#include "raw_image/stages/StageExecution.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

// Three leading values (the divisors of the three strengths, not read by the stage), then the 25
// kernel coefficients row by row.
using SharpenPresetValues = std::array<int16_t, 28>;

struct SharpenSettings {
    uint16_t width = 0;
    uint16_t height = 0;
    // 0: add the detail to all three planes; 2: to the second plane only, within 0..maximum;
    // anything else: the stage does nothing.
    int32_t mode = 0;
    SharpenPresetValues preset{};
    int32_t divisor = 0;
    int32_t coringGain = 0;
    int32_t coringStart = 0;
    int32_t coringKnee = 0;
    int32_t coringLimit = 0;
    int32_t coringEnd = 0;
};

class SdkSharpenFilter {
public:
    static constexpr int32_t kCoringEntries = 4096;
    static constexpr int32_t kPresetCount = 23;

    SdkSharpenFilter() = default;
    virtual ~SdkSharpenFilter() = default;
    SdkSharpenFilter(const SdkSharpenFilter&) = delete;
    SdkSharpenFilter& operator=(const SdkSharpenFilter&) = delete;

    // Written by the pipeline before the first strip. The coring table and the kernel variant are
    // made at the first Apply and then kept for the life of the object, whatever changes here.
    SharpenSettings& Settings() { return settings_; }
    void SetExecution(const StageExecution& execution) { execution_ = execution; }
    // Room of `samples` the caller does not use while the filter runs, for the detail plane;
    // smaller room, or none, and the filter takes its own.
    void LendRoom(int16_t* room, size_t samples)
    {
        room_ = room;
        roomSamples_ = samples;
    }

    // Sharpens width x height samples of each plane in place, the detail taken from plane2.
    // Planes under 5 x 5 are left as they are. 0x6F01 when the coring table or the detail cannot
    // be allocated, 0x6002 when the divisor does not suit the chosen variant (a shift variant
    // with a divisor that is not a power of two, or a divisor of 0); the planes are unchanged
    // after a failure.
    SdkStatus Apply(int16_t* plane1, int16_t* plane2, int16_t* plane3);
    SdkStatus ApplyWithMax(int16_t* plane1, int16_t* plane2, int16_t* plane3, int16_t maximum);

    // Entry `index` of the preset table and its coring values; 0x410D for an empty or absent one.
    static SdkStatus GetPreset(SharpenPresetValues& preset, int32_t& gain, int32_t& start, int32_t& knee,
                               int32_t& limit, int32_t& end, int32_t index);
    // Maps a sharpness level 0..100 to the level value 0, 33, 67 or 100 and the position of the
    // leading value that belongs to it. 0x6F16 (level 0, position 0) outside 0..100.
    static SdkStatus LevelToPreset(const int16_t* leading, int32_t& level, int32_t* position);

    SdkStatus ChooseKernelVariant(int32_t& variant) const;
    SdkStatus BuildCoringTable(int16_t* table, int32_t entries) const;

    int32_t Variant() const { return variant_; }
    int16_t Maximum() const { return maximum_; }
    const int16_t* CoringTable() const { return coring_.get(); }

private:
    int16_t Coefficient(int32_t row, int32_t column) const { return settings_.preset[3 + 5 * row + column]; }
    SdkStatus CheckDivisor(int32_t& shift) const;

    SharpenSettings settings_;
    StageExecution execution_;
    int32_t variant_ = 0;
    std::unique_ptr<int16_t[]> coring_;
    int16_t maximum_ = 4095;
    int16_t* room_ = nullptr;
    size_t roomSamples_ = 0;
};

}  // namespace TethrixSdk
