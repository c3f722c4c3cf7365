#pragma once
// Renders strips of a V23 render: copies the strip's raster rectangle, maps it through the
// raw-output table, shifts it onto the 12-bit scale, applies the mosaic tone table (and in variant
// B the second table), filters noise, interpolates the mosaic, sharpens, balances, converts colour
// through the composed tone curve, applies the output ramp and packs the output type. It owns its
// buffers and stage objects.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/RawStripWorker.h"
#include "raw_image/pipeline/StripPlan.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class V23ImageRender;

class V23StripWorker : public RawStripWorker {
public:
    explicit V23StripWorker(V23ImageRender& render);
    ~V23StripWorker() override;

    // Buffers and the mosaic stage; 0x6F01 when one cannot be had.
    SdkStatus Allocate();
    SdkStatus Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps) override;

private:
    SdkStatus RenderWindow(const StripRect& strip, const StripRows& rows, const StripWindow& window, uint8_t* out,
                           StripSteps* steps) override;
    SdkStatus CreateMosaicStage();
    // Raw table, shift, mosaic tone tables and the noise filter on the strip's samples.
    SdkStatus PrepareSamples(const StripRect& rect, StripSteps* steps);

    V23ImageRender& render_;
    std::unique_ptr<int16_t[]> strip_;
};

}  // namespace TethrixSdk
