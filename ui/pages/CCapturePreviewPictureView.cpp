#include "ui/pages/CCapturePreviewPictureView.h"

#include <QPainter>

#include <cstring>
#include <new>

#include "foundation/EndedError.h"
#include "foundation/OrxErrp.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr uint32_t kHeaderSize = 40;
constexpr int64_t kGreyEntries = 256;
constexpr int64_t kColourEntries = 1;

}  // namespace

CCapturePreviewPictureView::CCapturePreviewPictureView() {
    SetPurgeLevel(kPinned);
    SetSamplesPerPixel(3);
}

CCapturePreviewPictureView::~CCapturePreviewPictureView() = default;

std::unique_ptr<uint8_t[]> CCapturePreviewPictureView::AllocateBlock(uint32_t size) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

void CCapturePreviewPictureView::Create(uint32_t size) {
    if (block_) return;
    block_ = AllocateBlock(size);
    if (!block_) {
        bits_ = nullptr;
        MarkFree();
        ThrowOrxError("CCapturePreviewPictureView::Create", kOutOfMemory, "CapturePreviewPictureView", 113);
    }
    std::memset(block_.get(), 0, size);
    MarkAllocated(size);
}

void CCapturePreviewPictureView::Free() {
    block_.reset();
    bits_ = nullptr;
    cache_ = Cache();
    MarkFree();
}

const BitmapInfoHeader* CCapturePreviewPictureView::Header() const {
    return block_ ? reinterpret_cast<const BitmapInfoHeader*>(block_.get()) : nullptr;
}

bool CCapturePreviewPictureView::PrepareFailed(bool withMessage) {
    Free();
    const bool firstInARow = lastPrepareFailed_ == 0;
    lastPrepareFailed_ = 1;
    if (withMessage && firstInARow) AfxMessageBox(LoadUIString(kUnableToRender));
    return false;
}

bool CCapturePreviewPictureView::BuildBitmapInfo() {
    int64_t entries = 0;
    const int32_t samples = GetSamplesPerPixel();
    if (samples == 1) {
        SetPixelType(kGray);
        entries = kGreyEntries;
    } else if (samples == 3) {
        SetPixelType(kBGR);
        entries = kColourEntries;
    } else {
        return false;
    }
    // The rectangle comes from the core: a size the block cannot describe would make the
    // render write past the block, so it is refused before anything is allocated.
    const PictavelCore::PTRect rect = GetRect();
    const int64_t width = rect.Width();
    const int64_t rows = rect.Height();
    if (width < 1 || rows < 1 || width > kMaxSide || rows > kMaxSide) return PrepareFailed(true);
    SetBytesPerSample(1);
    const int64_t stride = (samples * width + 3) / 4 * 4;
    SetRowStride(int32_t(stride));
    const int64_t size = rows * stride + 4 * entries + kHeaderSize;
    try {
        if (block_ && GetSize() < size) Free();
        Create(uint32_t(size));
    } catch (const OrxErrp& error) {
        if (lastPrepareFailed_ != 0) {
            Free();
            throw;
        }
        return PrepareFailed(error->GetCode() != kRenderingCancelled);
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePreviewPictureView::BuildBitmapInfo", "the preview is not drawn");
        return PrepareFailed(false);
    }
    BitmapInfoHeader header;
    header.biWidth = int32_t(width);
    header.biHeight = int32_t(-rows);
    header.biBitCount = samples == 1 ? 8 : 24;
    header.biSizeImage = GetSize();
    header.biClrUsed = samples == 1 ? 256 : 0;
    std::memcpy(block_.get(), &header, sizeof header);
    if (samples == 1) {
        uint8_t* palette = block_.get() + kHeaderSize;
        for (int i = 0; i < 256; ++i) {
            const uint8_t entry[4] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
            std::memcpy(palette + 4 * i, entry, 4);
        }
        bits_ = block_.get() + kGreyRowsOffset;
    } else {
        bits_ = block_.get() + kColourRowsOffset;
    }
    ++generation_;
    lastPrepareFailed_ = 0;
    return true;
}

QSize CCapturePreviewPictureView::GetBitmapSize() const {
    const BitmapInfoHeader* header = Header();
    if (header == nullptr) return QSize(0, 0);
    return QSize(header->biWidth, -header->biHeight);
}

QImage CCapturePreviewPictureView::Scaled(QSize size, const QRect& outline) {
    if (!block_ || size.isEmpty()) return QImage();
    if (cache_.generation == generation_ && cache_.size == size && cache_.outline == outline) return cache_.image;
    const QSize own = GetBitmapSize();
    const QImage::Format format = Header()->biBitCount == 8 ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    // Wraps the rows where the render wrote them; nothing is copied before the conversion.
    const QImage rows(bits_, own.width(), own.height(), GetRowStride(), format);
    QImage scaled = rows.convertToFormat(QImage::Format_RGB32);
    if (scaled.size() != size) scaled = scaled.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    InvertOutline(scaled, outline);
    cache_ = Cache{generation_, size, outline, scaled};
    return scaled;
}

bool CCapturePreviewPictureView::Draw(QPainter& painter, const QRect* dest, const QRect& outline) {
    if (!block_) return false;
    QRect target(QPoint(0, 0), GetBitmapSize());
    if (dest != nullptr) {
        if (!dest->isEmpty())
            target = *dest;
        else
            target.moveTopLeft(dest->topLeft());
    }
    const QImage image = Scaled(target.size(), outline);
    if (image.isNull()) return false;
    painter.drawImage(target.topLeft(), image);
    return true;
}

void InvertOutline(QImage& image, const QRect& rect) {
    if (rect.isEmpty() || image.format() != QImage::Format_RGB32) return;
    const QRect inside = rect & image.rect();
    if (inside.isEmpty()) return;
    auto invert = [&](int x, int y) {
        if (!inside.contains(x, y)) return;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        row[x] ^= 0x00FFFFFFu;
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        invert(x, rect.top());
        if (rect.bottom() != rect.top()) invert(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        invert(rect.left(), y);
        if (rect.right() != rect.left()) invert(rect.right(), y);
    }
}

}  // namespace TethrixUi
