#pragma once
// Renders strips of a V30 render: the zero-padded window copy, the 32-bit calibration, noise
// filter, column defects and balance tables on the raw samples, then interpolation, chroma
// filter, sharpening, output ramp, colour stage and packing. It owns its buffers and stage
// objects, so workers never share what they write.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/RawStripWorker.h"
#include "raw_image/pipeline/RegionClip.h"
#include "raw_image/pipeline/StripPlan.h"

class SdkChromaFilter;
class V30ImageRender;

class V30StripWorker : public RawStripWorker {
public:
    explicit V30StripWorker(V30ImageRender& render);
    ~V30StripWorker() override;

    // Buffers and stages; 0x6F01 when one cannot be had.
    uint32_t Allocate();
    uint32_t Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps) override;

private:
    uint32_t RenderWindow(const StripRect& strip, const StripRows& rows, const StripWindow& window, uint8_t* out,
                          StripSteps* steps) override;
    uint32_t CreateStages();
    // The raw samples of the strip from the window copy to the balance tables.
    uint32_t Calibrate(const StripRect& rect, const RegionClip& clip, StripSteps* steps);
    uint32_t Linearise(const StripRect& rect);
    uint32_t AddOffsets(const StripRect& rect, const RegionClip& clip);
    uint32_t ApplyGains(const StripRect& rect, const RegionClip& clip);
    uint32_t ApplyBalance(const StripRect& rect);

    V30ImageRender& render_;
    StripBuffer<int16_t> strip_;
    StripBuffer<int32_t> wide_;
    std::unique_ptr<SdkChromaFilter> chroma_;
};
