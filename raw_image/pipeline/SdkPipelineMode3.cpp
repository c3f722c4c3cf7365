#include "raw_image/pipeline/SdkPipelineMode3.h"

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkStatus SdkPipelineMode3::RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    if (const SdkStatus status = CheckStoredPixels()) return status;
    return RenderJpegData(buffer, progress, Params().RasterLeadBytes, 3);
}

SdkStatus SdkPipelineMode3::CheckStoredPixels() const
{
    const PipelineParams& p = Params();
    const uint64_t pixelBytes = uint64_t{p.RasterWidth} * p.RasterHeight * (p.MosaicData != 0 ? 3u : 1u);
    return p.RasterDataBytes < pixelBytes ? sdk_status::kRasterIncomplete : sdk_status::kOk;
}

SdkStatus SdkPipelineMode3::MeasureClickBalance(const SdkRect16&, uint16_t*, const ClickContext&)
{
    return sdk_status::kNotForThisImage;
}

SdkStatus SdkPipelineMode3::DecodeRaster(int32_t, int32_t, int32_t, int32_t) { return sdk_status::kOk; }

}  // namespace TethrixSdk
