#pragma once
// The preview bitmap of the Capture Preview page: at once the pixel array that a capture
// renders its preview into and the bitmap that the page draws. One heap block holds the
// header, the grey palette (grey previews only) and the rows, so the render writes straight
// into what is drawn. Drawing wraps the rows in a QImage without copying them, scales them
// smoothly and keeps the scaled picture until the next render or another size.
#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>

#include "imaging/RenderBuffer.h"
#include "ui/pages/BitmapInfoHeader.h"

class QPainter;

namespace TethrixUi {

// A render buffer, as captures render into one; its memory is the view's own block, which the
// memory pool never purges (the page frees it).
class CCapturePreviewPictureView : public PictavelCore::RenderBuffer {
public:
    static constexpr int32_t kOutOfMemory = 1502;
    static constexpr int32_t kRenderingCancelled = 1711;
    static constexpr int kUnableToRender = 60057;
    // The largest side a preview may have; anything else is refused before allocating.
    static constexpr int64_t kMaxSide = 32767;
    static constexpr uint32_t kGreyRowsOffset = 40 + 256 * 4;
    static constexpr uint32_t kColourRowsOffset = 40;

    CCapturePreviewPictureView();
    ~CCapturePreviewPictureView() override;

    // Allocates a block of `size` bytes unless one exists; throws OrxError 1502 when the
    // memory is not there.
    void Create(uint32_t size) override;
    void Free() override;
    // The first pixel row (after the header and palette); null without a block.
    void* GetData() override { return bits_; }
    const uint8_t* Block() const { return block_.get(); }
    const BitmapInfoHeader* Header() const;

    // Prepares block and header for the current rectangle and samples per pixel (1 or 3).
    // False when the preview cannot be prepared (60057 shown for the first failure in a row);
    // an allocation failure right after another failure is thrown on to the capture.
    bool BuildBitmapInfo();
    // (width, rows), or (0, 0) without a block. (GetSize is the block's size in bytes.)
    QSize GetBitmapSize() const;
    // Tells the view that the rows changed (a render ended): drawing scales them again.
    void MarkRendered() { ++generation_; }

    // The rows scaled smoothly to `size`, with the border pixels of `outline` (in the scaled
    // picture's pixels) inverted; null without a block. The
    // result is kept for the next call with the same render, size and outline.
    QImage Scaled(QSize size, const QRect& outline = QRect());
    // Draws at `dest` (its size, when it has one) or at the bitmap's own size at dest's
    // top-left corner; false without a block.
    bool Draw(QPainter& painter, const QRect* dest, const QRect& outline = QRect());

protected:
    // The block's memory; null when there is none to be had.
    virtual std::unique_ptr<uint8_t[]> AllocateBlock(uint32_t size);

private:
    bool PrepareFailed(bool withMessage);

    std::unique_ptr<uint8_t[]> block_;
    uint8_t* bits_ = nullptr;
    int lastPrepareFailed_ = 0;
    uint64_t generation_ = 0;
    struct Cache {
        uint64_t generation = ~uint64_t(0);
        QSize size;
        QRect outline;
        QImage image;
    } cache_;
};

// Inverts red, green and blue of an RGB32 picture's pixels on the border of `rect` (its first
// and last column and row), where they lie inside the picture; an empty rect inverts nothing.
void InvertOutline(QImage& image, const QRect& rect);

}  // namespace TethrixUi
