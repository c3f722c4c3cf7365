#pragma once
// The develop pipeline of SdkImageV30 images. It keeps the V21 pipeline's thumbnail, click
// measurement, raster decoding, mode table and balance gains, and develops strips through a
// longer chain: the strip's window copied with zeros wherever it lies outside the raster, the
// samples linearised and offset in 32-bit precision and brought back to 12 bits by the block
// gains (the zero pads left out), the noise filter on the calibrated samples, defective columns
// interpolated, the white-balance tables, mosaic interpolation, the chroma filter, sharpening
// with a 12-bit ceiling, the output ramp, the colour stage and the output type.
//
// Each strip carries margins for the interpolation, the sharpening and the chroma filter on all
// four sides; the region clip holds them (fields 0 to 3 and the totals 8 and 9) and the pads of
// the strip being copied (fields 4 to 7).
#include <cstdint>

#include "raw_image/pipeline/SdkPipelineV21.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkPipelineV30 : public SdkPipelineV21 {
public:
    static constexpr int32_t kSingleStripSteps = 10;
    // The 12-bit ceiling of the gains, the sharpening and the balance lookups.
    static constexpr int32_t kSampleCeiling = 4095;

    SdkPipelineV30();
    ~SdkPipelineV30() override;

    SdkStatus RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress) override;
    SdkStatus ParameterChanged(PipelineParam code) override;
    // Strips with the total margins of the clip record (fields 8 and 9) on every side.
    SdkStatus GetStripSourceRect(int32_t index, const StripPlan& plan, int32_t windowX, int32_t windowY,
                                 int32_t windowWidth, int32_t windowHeight, StripRect& rect, int32_t rotation,
                                 const RegionClip& clip) override;
    SdkStatus CorrectColumnDefects(int16_t* strip, const StripRect& rect, const SdkColumnDefects& defects) override;
    // The clicked rectangle calibrated as a strip is: linearised, offset and brought back by the
    // gains in 32-bit precision.
    SdkStatus MeasureBalanceRect(const SdkRect16& rect, int16_t* samples, int32_t scale) override;

    // Copies the raster window (x, y, width x height) into `destination` as 16-bit samples, with
    // 0 wherever the window lies outside the raster, and notes those pads in clip fields 4 to 7.
    // Nothing without a raster.
    SdkStatus CopyRegionClipped(int32_t x, int32_t y, int32_t width, int32_t height, int16_t* destination,
                                int32_t storedBytes, uint32_t leadBytes, RegionClip& clip) const;
    // What the gains divide the linear values by: the precision scale the linear table was built
    // at (1 when it is not a power of two), whether or not the file has dark offsets.
    int32_t LinearScale() const;
    // Sets the total margins (clip fields 8 and 9) and sizes the buffers of a strip with them.
    SdkStatus GetStripBufferSizesEx(StripBufferSizes& sizes, const StripPlan& plan, RegionClip& clip, int32_t subSample,
                                    int32_t bytesPerSample);
};

}  // namespace TethrixSdk
