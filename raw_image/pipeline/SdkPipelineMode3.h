#pragma once
// The pipeline of wide camera files whose raster already holds 8-bit red, green and blue pixels
// behind the file's header: nothing is decoded, the pixels are rendered from where the raster
// data starts, and grey output is computed from the three samples.
#include "raw_image/pipeline/SdkJpegPipeline.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkPipelineMode3 : public SdkJpegPipeline {
public:
    SdkStatus RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress) override;
    SdkStatus MeasureClickBalance(const SdkRect16& rect, uint16_t* values, const ClickContext& context) override;
    SdkStatus DecodeRaster(int32_t value, int32_t first, int32_t second, int32_t third) override;
    // The stored bytes must hold every pixel of the frame the file declares, or nothing is
    // rendered (0x6F0F); checked before the raster is allocated.
    SdkStatus CheckStoredPixels() const override;

protected:
    // The raster holds the stored pixels and the bytes just in front of them, as a raw file's.
    bool RasterFromFileStart() const override { return false; }
    uint64_t OwnedRasterBytes(uint64_t dataStart, int32_t bytesPerSample) const override
    {
        return SdkImagePipeline::OwnedRasterBytes(dataStart, bytesPerSample);
    }
};

}  // namespace TethrixSdk
