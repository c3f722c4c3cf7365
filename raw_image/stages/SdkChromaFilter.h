#pragma once
// Removes colour noise from the three full-resolution planes of a strip: the planes become one
// luma and two chroma planes, the chroma is cleaned with minimum and maximum filters, averaged
// along eight rays over neighbours of similar local structure, and converted back. Only samples
// at least 10 rows and columns inside the strip are finished; WidenMargins asks for that border.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "raw_image/stages/ChromaSettings.h"
#include "raw_image/stages/StageExecution.h"
#include "raw_image/stages/StripBufferCache.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct RegionClip;

class SdkChromaFilter {
public:
    static constexpr int32_t kMargin = 10;

    SdkChromaFilter() = default;
    virtual ~SdkChromaFilter() = default;
    SdkChromaFilter(const SdkChromaFilter&) = delete;
    SdkChromaFilter& operator=(const SdkChromaFilter&) = delete;

    SdkStatus SetSettings(const ChromaSettings* settings);
    void SetExecution(const StageExecution& execution) { execution_ = execution; }

    // Adds the filter's unfinished border to the chroma rows and columns of the clip record when
    // the filter will run; 0x410D without settings.
    SdkStatus WidenMargins(RegionClip& clip) const;

    // Filters width x rows samples of each plane in place (colour 2, green, colour 3). 0x410D
    // without settings, 0x6F0A for a missing plane, 0x6F01 (planes untouched, no buffers kept)
    // when a buffer cannot be allocated.
    SdkStatus Apply(int16_t* plane1, int16_t* plane2, int16_t* plane3, int32_t width, int32_t rows);

private:
    bool Runs() const;
    SdkStatus ReserveBuffers(size_t bytes);
    void CleanChroma(int16_t* plane2, int16_t* plane3) const;
    void ComputeWeights(const int16_t* luma) const;
    void AverageAlongRays(int16_t* plane2, int16_t* plane3) const;
    void Transform(int16_t* plane1, int16_t* plane2, int16_t* plane3, bool back) const;

    const ChromaSettings* settings_ = nullptr;
    StageExecution execution_;
    StripBuffer<int16_t> chroma1_;
    StripBuffer<int16_t> chroma2_;
    StripBuffer<uint16_t> weights_;
    int32_t maximum_ = 4095;
    size_t planeBytes_ = 0;
    int32_t rows_ = 0;
    int32_t width_ = 0;
};

}  // namespace TethrixSdk
