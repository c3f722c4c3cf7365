#pragma once
// One image render of the plain pipeline, as its strip loop sees it: everything decided once
// before the strips (formats, stage modes, strip plan, prepared colour stage, tone table, the
// loaded raster), which the strip workers only read.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/RawImageRender.h"
#include "raw_image/stages/SdkLut.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkImagePipeline;

class PlainImageRender : public RawImageRender {
public:
    // Parts of a one-strip render: copy, unpack, calibration, mosaic, colour, output.
    static constexpr int32_t kSingleStripSteps = 6;

    explicit PlainImageRender(SdkImagePipeline& pipeline);

    // Decides the render and loads the raster; 0 or the first error.
    SdkStatus Begin(const SdkImageBuffer& buffer);
    using RawImageRender::End;

    int32_t SingleStripSteps() const override { return kSingleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(SdkStatus& status) override;

    SdkImagePipeline& Pipeline() const { return pipeline_; }
    const StageModes& Modes() const { return modes_; }
    using RawImageRender::FourthPlaneBytes;
    const SdkLut& Tone() const { return tone_; }
    using RawImageRender::ColourLock;
    using RawImageRender::Mosaic;
    using RawImageRender::NoteConversion;
    using RawImageRender::WrittenType;

private:
    SdkStatus PrepareColour();

    SdkImagePipeline& pipeline_;
    StageModes modes_;
    SdkLut tone_;
};

}  // namespace TethrixSdk
