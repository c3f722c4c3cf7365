#pragma once
// The pixel buffer into which an exporter renders one strip at a time, and the base of the
// thumbnails. Its pixels live in a heap block of its own, registered with the memory-block
// pool like every purgeable block. It adds bounds-checked pixel addressing and the caption
// stamp: a short line of text in the top-left corner of the pixels an exporter writes.
#include <cstdint>
#include <string>

#include "imaging/RenderBuffer.h"

namespace PictavelCore {

class ImageRendering;
class ProgressCB;

class ExportImageArray : public RenderBuffer {
public:
    static constexpr int32_t kStampWidth = 768;
    static constexpr int32_t kStampHeight = 16;

    // Interleaved 8-bit RGB, row stride 0, the empty rectangle, no memory.
    ExportImageArray();

    // Allocates when neither allocated nor holding data. Throws OrxError 1502 when the
    // memory cannot be had; the array is then not allocated and has size 0.
    void Create(uint32_t size) override;

    // Null outside the rectangle's size (x 0 to width - 1, y 0 to height - 1) or without memory.
    virtual uint8_t* PixelAddress(int32_t x, int32_t y);

    // Renders the rendering's crop into the array (sized to it, the row stride a multiple of
    // 4); the pixel type follows the colour mode, the samples per pixel stay. A failure frees
    // the array and is thrown as an OrxError: the imaging error's value, 1502 for memory.
    virtual void Render(ImageRendering* rendering, ProgressCB* progress, int32_t subsample);

    // Stamps " text " in white boxes with black letters with its top-left corner at (left,
    // top) of the array (its own top-left corner unless told otherwise): at most 768 x 16
    // pixels, clipped to the array. Gray arrays get one sample a pixel, all others three;
    // 16-bit samples get the byte in both halves. Empty text does nothing.
    void StampText(const std::string& text, int32_t left = 0, int32_t top = 0);

    int64_t Width() const;
    int64_t Height() const;

private:
    void RenderStrip(ImageRendering& rendering, ProgressCB* progress, int32_t subsample);
};

}  // namespace PictavelCore
