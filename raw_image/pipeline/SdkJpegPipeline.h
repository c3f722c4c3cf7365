#pragma once
// The pipeline of camera JPEG images: its raster holds the file's JPEG stream, which it decodes
// once with the JPEG library into 8-bit pixels (three bytes a pixel, or one for grey output), and
// renders strips of those pixels straight into the caller's output format. No develop stage runs:
// the camera has developed the image already. It gives the output types of the develop pipelines
// of its camera family (0 to 14); white balance is not measured.
#include <cstdint>

#include "raw_image/pipeline/JpegRowTarget.h"
#include "raw_image/pipeline/SdkPipelineV23.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkJpegPipeline : public SdkPipelineV23 {
public:
    // Samples a decoded pixel is rendered from, and how grey output is made of them.
    struct SampleLayout {
        int32_t bytesPerSample = 3;
        bool alreadyGrey = false;    // one byte a pixel holds the grey value
        bool greyFromThree = false;  // grey is computed from red, green and blue
    };

    SdkJpegPipeline();
    ~SdkJpegPipeline() override;

    SdkStatus RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress) override;
    SdkStatus RenderThumbnail(void* buffer) override;
    SdkStatus MeasureClickBalance(const SdkRect16& rect, uint16_t* values, const ClickContext& context) override;
    // Decodes the loaded stream into the raster, once: 0, a warning status (the raster is decoded
    // all the same), 0x6F0F before the whole stream is loaded, 0x6804 without memory for the
    // decoded rows (or a caller's buffer's compressed copy), or the decode's error.
    SdkStatus DecodeRaster(int32_t value, int32_t first, int32_t second, int32_t third) override;

    // Renders the decoded pixels. leadBytes: where the pixels start in the raster; samplesHint 3:
    // the raster holds red, green and blue even where grey is asked for.
    virtual SdkStatus RenderJpegData(SdkImageBuffer* buffer, const SdkRenderProgress* progress, uint32_t leadBytes,
                                     int32_t samplesHint);

    // The decode proper, from `length` bytes of the stream into the raster: 0, 0x681E/0x681F/0x6820
    // for 1, 2 to 5 or more warnings, 0x6815 when the stream's size or components do not match the
    // image or its scan is arithmetic-coded, 0x6804 when it has more rows than the raster holds,
    // 0x6F10 without a raster, or the library stage (0x6817 to 0x681D) at which the library failed;
    // a scan that ends before the frame's last row fails at the scan-line stage (0x681B).
    SdkStatus DecodeJpegRaster(const uint8_t* compressed, uint64_t length);

    // The JPEG library's own working memory for one decode: enough for a baseline stream of any
    // size, which it decodes a few rows at a time; a stream of several scans whose coefficients
    // need more is refused at the library's start stage.
    static constexpr uint64_t kLibraryMemoryBytes = uint64_t{64} << 20;

    SampleLayout LayoutFor(int32_t samplesHint) const;
    // The rotation of a render in whole degrees.
    int32_t RenderRotation() const { return RotationDegrees(); }

    // Turns `rows` rows of `width` pixels into 16-bit planes (sample << shift); with sub-sampling
    // h only every h-th pixel of every h-th row. Grey goes to plane b; red, green and blue to a, b
    // and c otherwise.
    static void UnpackJpegStrip(int16_t* a, int16_t* b, int16_t* c, const uint8_t* data, int32_t subSample,
                                int32_t width, int32_t rows, int32_t shift, bool alreadyGrey, bool greyFromThree);

    // Warnings the last decode raised.
    int32_t LastWarningCount() const { return lastWarnings_; }

protected:
    // The raster first holds the stream, which starts at the file's first byte; the decode puts
    // the pixels in a raster of their own.
    bool RasterFromFileStart() const override { return true; }
    uint64_t OwnedRasterBytes(uint64_t dataStart, int32_t bytesPerSample) const override;

private:
    // An owned raster sized for fewer bytes a pixel than a render needs is let go, so the next
    // load sizes it anew.
    void FitRasterTo(int32_t bytesPerSample);
    // Decodes the stream of a raster of the pipeline's own into rows taken as they come, which
    // then become the raster; the stream is let go.
    SdkStatus DecodeIntoOwnRaster();
    // Decodes the stream of a caller's buffer into that buffer, from a copy of the stream.
    SdkStatus DecodeInCallersBuffer();
    SdkStatus DecodeJpegStream(const uint8_t* compressed, uint64_t length, JpegRowTarget& rows);

    int32_t lastWarnings_ = 0;
    int32_t rasterSampleBytes_ = 0;
};

}  // namespace TethrixSdk
