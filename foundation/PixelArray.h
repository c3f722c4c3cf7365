#pragma once
// Describes pixels in a block whose memory a subclass supplies (render buffers, export
// arrays, the preview bitmap).
#include <cstdint>

#include "foundation/BlockOMemoryBase.h"
#include "foundation/PTRect.h"

namespace PictavelCore {

class PixelArray : public BlockOMemoryBase {
public:
    // Pixel types: one grey sample, RGB, BGR, xRGB, BGRx and four samples (type 5 is unused).
    static constexpr int32_t kGray = 0;
    static constexpr int32_t kRGB = 1;
    static constexpr int32_t kBGR = 2;
    static constexpr int32_t kXRGB = 3;
    static constexpr int32_t kBGRX = 4;
    static constexpr int32_t kFourSamples = 6;

    explicit PixelArray(int32_t purgeLevel = kPurgeEarly) : BlockOMemoryBase(purgeLevel) {}

    virtual int32_t GetPixelType() const { return pixelType_; }
    virtual int32_t GetSamplesPerPixel() const { return samplesPerPixel_; }
    // 1 for 8-bit samples, 2 for 16-bit samples.
    virtual int32_t GetBytesPerSample() const { return bytesPerSample_; }
    virtual int32_t GetRowStride() const { return rowStride_; }
    virtual PTRect GetRect() const { return rect_; }
    // GetData + x * samples per pixel * bytes per sample + y * row stride, from the start of
    // the memory (not of the rectangle). Null while there is no memory.
    virtual uint8_t* GetPixelAddress(int32_t x, int32_t y);
    // Sets the samples per pixel with the type: 1 for grey, 4 for the types 3, 4 and 6,
    // 3 for every other type.
    virtual void SetPixelType(int32_t type);
    virtual void SetSamplesPerPixel(int32_t samples) { samplesPerPixel_ = samples; }
    virtual void SetBytesPerSample(int32_t bytes) { bytesPerSample_ = bytes; }
    virtual void SetRowStride(int32_t stride) { rowStride_ = stride; }
    virtual void SetRect(const PTRect& rect) { rect_ = rect; }

private:
    int32_t pixelType_ = kRGB;
    int32_t samplesPerPixel_ = 3;
    int32_t bytesPerSample_ = 1;
    int32_t rowStride_ = 0;
    PTRect rect_;
};

}  // namespace PictavelCore
