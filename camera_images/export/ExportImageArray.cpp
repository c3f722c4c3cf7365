#include "camera_images/export/ExportImageArray.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "camera_images/export/StampFont.h"
#include "foundation/BlockOMemoryLock.h"
#include "foundation/BlockOMemoryPool.h"
#include "foundation/OrxErrp.h"
#include "imaging/Image.h"
#include "imaging/ImageRendering.h"
#include "imaging/PTErrorCodes.h"
#include "platform/CriticalSection.h"

namespace PictavelCore {

ExportImageArray::ExportImageArray() { SetRect(PTRect()); }

void ExportImageArray::Create(uint32_t size) {
    CreateBlock(size, "ExportImageArray::Create", "ExportImageArray", 144, 155);
}

void ExportImageArray::Render(ImageRendering* rendering, ProgressCB* progress, int32_t subsample) {
    if (!rendering) return;
    BlockOMemoryLock pinned(this);
    try {
        RenderStrip(*rendering, progress, subsample);
    } catch (const OrxErrp&) {
        Free();
        throw;
    } catch (PTErrorCodes code) {
        // An array freed on the way out must not pass for a rendered one.
        Free();
        ThrowOrxError("ExportImageArray::Render", int32_t(code), "ExportImageArray");
    } catch (const std::bad_alloc&) {
        Free();
        ThrowOrxError("ExportImageArray::Render", 1502, "ExportImageArray");
    } catch (...) {
        Free();
        throw;
    }
}

void ExportImageArray::RenderStrip(ImageRendering& rendering, ProgressCB* progress, int32_t subsample) {
    const int32_t mode = rendering.GetProcessParamRef().colorMode;
    if (mode < 0 || mode > 2) return;
    // The type follows the colour mode; the samples per pixel stay what the exporter set.
    const int32_t samples = GetSamplesPerPixel();
    SetPixelType(mode == 2 ? kGray : kRGB);
    SetSamplesPerPixel(samples);
    SetRect(rendering.GetCropDimensions());
    const int64_t stride = (std::max<int64_t>(Width(), 0) * GetBytesPerSample() * samples + 3) & ~int64_t(3);
    const int64_t needed = stride * std::max<int64_t>(Height(), 0);
    if (stride > std::numeric_limits<int32_t>::max() || needed > std::numeric_limits<uint32_t>::max())
        ThrowOrxError("ExportImageArray::Render", 1502, "ExportImageArray");
    SetRowStride(int32_t(stride));
    if (!IsAllocated()) {
        Create(uint32_t(needed));
    } else if (GetSize() < uint64_t(needed)) {
        Free();
        Create(uint32_t(needed));
    }
    rendering.Render(this, false, progress, subsample);
    if (OrxRef<Image>& image = rendering.GetImage()) image->AfterRender();
    Touch();
}

int64_t ExportImageArray::Width() const { return int64_t(GetRect().right) - GetRect().left + 1; }
int64_t ExportImageArray::Height() const { return int64_t(GetRect().bottom) - GetRect().top + 1; }

uint8_t* ExportImageArray::PixelAddress(int32_t x, int32_t y) {
    uint8_t* data = static_cast<uint8_t*>(GetData());
    if (!data || x < 0 || y < 0 || x >= Width() || y >= Height()) return nullptr;
    const int64_t offset = int64_t(GetBytesPerSample()) * GetSamplesPerPixel() * x + int64_t(y) * GetRowStride();
    if (offset < 0 || uint64_t(offset) >= GetSize()) return nullptr;
    return data + offset;
}

void ExportImageArray::StampText(const std::string& text, int32_t left, int32_t top) {
    if (text.empty() || left < 0 || top < 0) return;
    // The screen bitmap: painted black, then the text drawn on white from the top-left corner.
    std::vector<uint8_t> screen(size_t(kStampWidth) * kStampHeight, 0x00);
    StampFont::Draw(" " + text + " ", screen.data(), kStampWidth, kStampHeight);

    const int32_t rows = int32_t(std::clamp<int64_t>(Height() - top, 0, kStampHeight));
    int32_t column = int32_t(std::clamp<int64_t>(Width() - left, 0, kStampWidth)) - 1;
    while (column >= 0 && screen[size_t(column)] == 0) --column;
    const int32_t stampedWidth = column + 1;

    const int32_t samples = GetPixelType() == kGray ? 1 : 3;
    const int32_t bytesPerSample = GetBytesPerSample();
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < stampedWidth; ++x) {
            uint8_t* pixel = PixelAddress(left + x, top + y);
            if (!pixel) continue;
            const int64_t room = int64_t(GetSize()) - (pixel - static_cast<uint8_t*>(GetData()));
            if (room < int64_t(samples) * bytesPerSample) continue;
            std::fill(pixel, pixel + samples * bytesPerSample, screen[size_t(y) * kStampWidth + size_t(x)]);
        }
    }
}

}  // namespace PictavelCore
