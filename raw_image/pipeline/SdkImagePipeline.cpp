#include "raw_image/pipeline/SdkImagePipeline.h"

#include "raw_image/image/ImageStatus.h"

SdkImagePipeline::~SdkImagePipeline() = default;

uint32_t SdkImagePipeline::CreateStages() { return image_status::kOk; }

uint32_t SdkImagePipeline::GetOutputFormat(int32_t type, int32_t& bytesPerSample, int32_t& channels)
{
    OutputFormat format;
    const uint32_t status = FindOutputFormat(type, 1, OutputTypeRange::UpTo20, format);
    bytesPerSample = format.bytesPerSample;
    channels = format.channels;
    return status;
}

uint32_t SdkImagePipeline::RenderImage(SdkImageBuffer*, const SdkRenderProgress*)
{
    return image_status::kNotSupported;
}

uint32_t SdkImagePipeline::RenderThumbnail(void*) { return image_status::kNotSupported; }

uint32_t SdkImagePipeline::ParameterChanged(PipelineParam) { return image_status::kOk; }

uint32_t SdkImagePipeline::MeasureClickBalance(const SdkRect16&, uint16_t*) { return image_status::kNotSupported; }

uint32_t SdkImagePipeline::DecodeRaster(int32_t, int32_t, int32_t, int32_t) { return image_status::kOk; }

uint32_t SdkImagePipeline::LoadRawData(void*, int32_t, int32_t* done, int32_t)
{
    if (done != nullptr)
        *done = 0;
    return image_status::kNotSupported;
}

void SdkImagePipeline::ReleaseRaster() {}

uint32_t SdkImagePipeline::ResetDecodedRaster() { return image_status::kOk; }
