#pragma once
// Describes pixels in a block whose memory a subclass supplies (render buffers, export
// arrays, the preview bitmap).
#include <cstdint>

#include "foundation/BlockOMemoryBase.h"
#include "foundation/PTRect.h"

namespace PictavelCore {

class PixelArray : public BlockOMemoryBase {
public:
    explicit PixelArray(int32_t purgeLevel = kPurgeEarly) : BlockOMemoryBase(purgeLevel) {}

    virtual int32_t GetPixelType() const { return pixelType_; }
    virtual int32_t GetBytesPerPixel() const { return bytesPerPixel_; }
    virtual int32_t GetStep() const { return step_; }
    virtual int32_t GetRowStride() const { return rowStride_; }
    virtual PTRect GetRect() const { return rect_; }
    // GetData + x * step * bytes per pixel + y * row stride, from the start of the memory
    // (not of the rectangle). Null while there is no memory.
    virtual uint8_t* PixelAddress(int32_t x, int32_t y);
    // Type 0 gives 1 byte per pixel; 3, 4 and 6 give 4; every other type 3.
    virtual void SetPixelType(int32_t type);
    virtual void SetStep(int32_t step) { step_ = step; }
    virtual void SetRowStride(int32_t stride) { rowStride_ = stride; }
    virtual void SetRect(const PTRect& rect) { rect_ = rect; }
    virtual void SetBytesPerPixel(int32_t bytes) { bytesPerPixel_ = bytes; }

private:
    int32_t pixelType_ = 1;
    int32_t bytesPerPixel_ = 3;
    int32_t step_ = 1;
    int32_t rowStride_ = 0;
    PTRect rect_;
};

}  // namespace PictavelCore
