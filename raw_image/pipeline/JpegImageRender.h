#pragma once
// One render of decoded JPEG pixels, as the strip loop sees it: the formats, the strip plan
// without margins and the decoded raster, decided once before the strips. Its workers copy a
// strip's rectangle of 8-bit pixels, spread it into planes and pack the output type.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/SdkJpegPipeline.h"
#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/RegionClip.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class JpegImageRender : public StripRender {
public:
    // Parts of a one-strip render: the copy, then the planes written out.
    static constexpr int32_t kSingleStripSteps = 2;

    JpegImageRender(SdkJpegPipeline& pipeline, uint32_t leadBytes, int32_t samplesHint);

    // Decides the render, loads and decodes the raster; 0 or the first error.
    SdkStatus Begin(const SdkImageBuffer& buffer);

    int32_t StripCount() const override { return plan_.stripCount; }
    int32_t SingleStripSteps() const override { return kSingleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(SdkStatus& status) override;
    void RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const override;

    SdkJpegPipeline& Pipeline() const { return pipeline_; }
    const StripPlan& Plan() const { return plan_; }
    const StripBufferSizes& Sizes() const { return sizes_; }
    const SdkJpegPipeline::SampleLayout& Layout() const { return layout_; }
    uint32_t LeadBytes() const { return leadBytes_; }
    int32_t OutputType() const { return type_; }
    int32_t BytesPerSample() const { return bytesPerSample_; }
    int32_t Channels() const { return channels_; }
    int32_t Rotation() const { return rotation_; }
    int32_t SubSample() const { return subSample_; }
    int32_t PadBytes() const { return padBytes_; }
    const SdkRect16& Window() const { return window_; }

private:
    SdkJpegPipeline& pipeline_;
    uint32_t leadBytes_;
    int32_t samplesHint_;
    SdkJpegPipeline::SampleLayout layout_;
    int32_t type_ = 0;
    int32_t bytesPerSample_ = 0;
    int32_t channels_ = 0;
    int32_t rotation_ = 0;
    int32_t subSample_ = 1;
    int32_t padBytes_ = 0;
    SdkRect16 window_{};
    StripPlan plan_;
    StripBufferSizes sizes_;
};

}  // namespace TethrixSdk
