#include "raw_image/pipeline/SdkPipelineMode3.h"

#include "raw_image/formats/JpegStatus.h"
#include "raw_image/image/ImageStatus.h"
#include "raw_image/stages/StageStatus.h"

uint32_t SdkPipelineMode3::RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    if (const uint32_t status = CheckStoredPixels())
        return status;
    return RenderJpegData(buffer, progress, Params().RasterLeadBytes, 3);
}

uint32_t SdkPipelineMode3::CheckStoredPixels() const
{
    const PipelineParams& p = Params();
    const uint64_t pixelBytes = uint64_t{p.RasterWidth} * p.RasterHeight * (p.MosaicData != 0 ? 3u : 1u);
    return p.RasterDataBytes < pixelBytes ? stage_status::kRasterIncomplete : image_status::kOk;
}

uint32_t SdkPipelineMode3::MeasureClickBalance(const SdkRect16&, uint16_t*, const ClickContext&)
{
    return jpeg_status::kWideNotSupported;
}

uint32_t SdkPipelineMode3::DecodeRaster(int32_t, int32_t, int32_t, int32_t) { return image_status::kOk; }
