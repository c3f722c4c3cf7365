#pragma once
// Renders strips of a V21 render: copies the strip's raster rectangle, runs it through the
// calibration and balance stages, interpolates the mosaic, sharpens, applies the output ramp and
// the colour stage and packs the output type. It owns its buffers and stage objects, so workers
// never share what they write.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/DevelopStripWorker.h"
#include "raw_image/pipeline/RawStripWorker.h"
#include "raw_image/pipeline/StripPlan.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class V21ImageRender;

class V21StripWorker : public DevelopStripWorker {
public:
    explicit V21StripWorker(V21ImageRender& render);
    ~V21StripWorker() override;

    // Buffers and the mosaic stage; 0x6F01 when one cannot be had.
    SdkStatus Allocate();
    SdkStatus Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps) override;

private:
    // Calibration of the strip's raw samples: compand table, noise filter, precision shift,
    // offsets, gains, column defects, balance tables. False (with the status) when a step fails
    // or the progress asked to stop.
    // Offsets and gains take rows [cutTop, cutEnd) of the rectangle.
    SdkStatus Calibrate(const StripRect& rect, int32_t cutTop, int32_t cutEnd, StripSteps* steps);
    SdkStatus ApplyGains(const StripRect& rect, int32_t cutTop, int32_t rows);
    SdkStatus RenderWindow(const StripRect& strip, const StripRows& rows, const StripWindow& window, uint8_t* out,
                           StripSteps* steps) override;

    V21ImageRender& render_;
    StripBuffer<int16_t> strip_;
};

}  // namespace TethrixSdk
