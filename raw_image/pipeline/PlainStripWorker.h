#pragma once
// Renders strips of a plain-pipeline render: copies the strip's raster rectangle, unpacks it,
// corrects it for the sensor, interpolates the mosaic, applies the tone table and the colour
// stage and packs the output type into the caller's buffer. It owns its buffers and its copies of
// the unpack and calibration stages, so workers never share what they write.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/RawStripWorker.h"
#include "raw_image/stages/SdkRawLut8.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class PlainImageRender;
class SdkSensorCorrection;

class PlainStripWorker : public RawStripWorker {
public:
    explicit PlainStripWorker(PlainImageRender& render);
    ~PlainStripWorker() override;

    // Buffers and stages; 0x6F01 when one cannot be had.
    SdkStatus Allocate();
    SdkStatus Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps) override;

private:
    SdkStatus CreateMosaicStage();

    PlainImageRender& render_;
    std::unique_ptr<uint8_t[]> raw_;
    std::unique_ptr<int16_t[]> wide_;
    SdkRawLut8 unpack_;
    std::unique_ptr<SdkSensorCorrection> calibration_;
};

}  // namespace TethrixSdk
