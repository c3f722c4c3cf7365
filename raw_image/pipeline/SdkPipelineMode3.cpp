#include "raw_image/pipeline/SdkPipelineMode3.h"

#include "raw_image/formats/JpegStatus.h"
#include "raw_image/image/ImageStatus.h"

uint32_t SdkPipelineMode3::RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    return RenderJpegData(buffer, progress, Params().RasterLeadBytes, 3);
}

uint32_t SdkPipelineMode3::MeasureClickBalance(const SdkRect16&, uint16_t*, const ClickContext&)
{
    return jpeg_status::kWideNotSupported;
}

uint32_t SdkPipelineMode3::DecodeRaster(int32_t, int32_t, int32_t, int32_t) { return image_status::kOk; }
