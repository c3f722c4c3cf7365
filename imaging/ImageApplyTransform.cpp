// One strip from 16-bit samples into its destination: through a colour transform, or, where
// the rendering has none, as a plain copy that narrows or widens the samples.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/Image.h"
#include "imaging/PlaneLayout.h"
#include "platform/Threads.h"
#include "platform/WorkerPool.h"

namespace PictavelCore {

namespace {

constexpr const char* kOrigin = "Image::ApplyTransform";

[[noreturn]] void Refuse() { ThrowOrxError(kOrigin, 1727, "Image", 2950); }

// The shift from 16-bit strip samples into a destination sample type: right (negative) for
// 8 bits, left by 4 from 12 significant bits into 16. False for a type the copy cannot write.
bool CopyShift(int32_t sampleType, bool twelveBits, int* shift) {
    switch (sampleType) {
        case kColorSample8:
            *shift = twelveBits ? -4 : -8;
            return true;
        case kColorSample12In16:
        case kColorSample16:
            *shift = twelveBits ? 4 : 0;
            return true;
        default:
            return false;
    }
}

template <class Out, int kShift>
void CopyPlane(const uint8_t* from, ptrdiff_t fromPixel, ptrdiff_t fromRow, uint8_t* to, ptrdiff_t toPixel,
               ptrdiff_t toRow, int32_t rows, int32_t columns) {
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* in = from + ptrdiff_t(y) * fromRow;
        uint8_t* out = to + ptrdiff_t(y) * toRow;
        for (int32_t x = 0; x < columns; ++x) {
            uint16_t sample;
            std::memcpy(&sample, in + ptrdiff_t(x) * fromPixel, sizeof sample);
            const Out value = static_cast<Out>(kShift >= 0 ? uint32_t(sample) << kShift : uint32_t(sample) >> -kShift);
            std::memcpy(out + ptrdiff_t(x) * toPixel, &value, sizeof value);
        }
    }
}

void CopyChannel(const ColorPixelLayout& source, int sourceChannel, const ColorPixelLayout& destination,
                 int destinationChannel, int shift) {
    const uint8_t* from = source.channel[sourceChannel];
    uint8_t* to = destination.channel[destinationChannel];
    const auto args = std::make_tuple(from, ptrdiff_t(source.pixelStep), ptrdiff_t(source.rowStep), to,
                                      ptrdiff_t(destination.pixelStep), ptrdiff_t(destination.rowStep),
                                      destination.rows, destination.columns);
    switch (shift) {
        case -8:
            std::apply(CopyPlane<uint8_t, -8>, args);
            break;
        case -4:
            std::apply(CopyPlane<uint8_t, -4>, args);
            break;
        case 4:
            std::apply(CopyPlane<uint16_t, 4>, args);
            break;
        default:
            std::apply(CopyPlane<uint16_t, 0>, args);
            break;
    }
}

// Three-channel destinations take the source's first three planes, one-channel destinations
// its first. The source is 16-bit and must have every plane the copy reads.
void DirectCopy(const ColorPixelLayout& source, const ColorPixelLayout& destination, bool twelveBits) {
    int shift = 0;
    const int channels = destination.channels;
    if ((channels != 1 && channels != 3) || !CopyShift(destination.sampleType, twelveBits, &shift)) Refuse();
    if (source.sampleType != kColorSample16 || source.channels < 1) Refuse();
    for (int k = 0; k < channels; ++k) {
        if (!destination.channel[k] || !source.channel[k]) Refuse();
    }
    for (int k = 0; k < channels; ++k) CopyChannel(source, k, destination, k, shift);
}

// Strips smaller than this run on the caller's thread alone: a hand-over costs more.
constexpr int64_t kSmallestSplitPixels = 64 * 1024;

ColorPixelLayout RowsOf(const ColorPixelLayout& layout, size_t begin, size_t end) {
    ColorPixelLayout part = layout;
    part.rows = static_cast<int32_t>(end - begin);
    for (int k = 0; k < layout.channels; ++k) part.channel[k] += ptrdiff_t(begin) * ptrdiff_t(layout.rowStep);
    return part;
}

// [lowest, highest) address the samples of the layout touch.
std::pair<uintptr_t, uintptr_t> Extent(const ColorPixelLayout& layout, int bytesPerSample) {
    const ptrdiff_t lastColumn = ptrdiff_t(layout.columns - 1) * layout.pixelStep;
    const ptrdiff_t lastRow = ptrdiff_t(layout.rows - 1) * layout.rowStep;
    const ptrdiff_t low = std::min<ptrdiff_t>(0, lastColumn) + std::min<ptrdiff_t>(0, lastRow);
    const ptrdiff_t high = std::max<ptrdiff_t>(0, lastColumn) + std::max<ptrdiff_t>(0, lastRow) + bytesPerSample;
    uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (int k = 0; k < layout.channels; ++k) {
        const auto base = reinterpret_cast<uintptr_t>(layout.channel[k]);
        lo = std::min(lo, base + uintptr_t(low));
        hi = std::max(hi, base + uintptr_t(high));
    }
    return {lo, hi};
}

// Bands of rows are independent when the transform writes in place sample for sample, or
// where it writes touches nothing it reads.
bool RowsIndependent(const ColorPixelLayout& from, const ColorPixelLayout& to) {
    bool same = from.sampleType == to.sampleType && from.channels == to.channels && from.pixelStep == to.pixelStep &&
                from.rowStep == to.rowStep;
    for (int k = 0; same && k < from.channels; ++k) same = from.channel[k] == to.channel[k];
    if (same) return true;
    const auto a = Extent(from, from.sampleType == kColorSample8 ? 1 : 2);
    const auto b = Extent(to, to.sampleType == kColorSample8 ? 1 : 2);
    return a.second <= b.first || b.second <= a.first;
}

// Rows are independent: a large strip is evaluated in one band of rows per processor on the
// render pool, which gives the bits of a single pass.
void ApplyInBands(const OrxRef<ColorTransform>& transform, const ColorPixelLayout& from, const ColorPixelLayout& to) {
    const auto rows = static_cast<size_t>(std::max(from.rows, 0));
    const size_t bands = std::min<size_t>(Platform::ProcessorCount(), rows);
    if (bands < 2 || int64_t(from.rows) * from.columns < kSmallestSplitPixels || !RowsIndependent(from, to)) {
        transform->Apply(from, to);
        return;
    }
    const size_t grain = (rows + bands - 1) / bands;
    Platform::WorkerPool::Shared().ParallelFor(rows, grain, [&](size_t begin, size_t end) {
        transform->Apply(RowsOf(from, begin, end), RowsOf(to, begin, end));
    });
}

}  // namespace

void Image::ApplyTransform(const OrxRef<ColorTransform>& transform, const PlaneLayout& source,
                           const PlaneLayout& destination) {
    ColorPixelLayout from{};
    ColorPixelLayout to{};
    ToColorLibraryLayout(source, from);
    ToColorLibraryLayout(destination, to);
    if (from.rows != to.rows || from.columns != to.columns) Refuse();
    if (!transform) {
        DirectCopy(from, to, bitsPerSample_ == 12);
        return;
    }
    int inputs = 0;
    int outputs = 0;
    transform->GetChannels(&inputs, &outputs);
    if (from.channels == 1 && inputs > 1 && inputs <= 10) {
        from.channels = inputs;
        for (int k = 1; k < inputs; ++k) from.channel[k] = from.channel[0];
    }
    if (to.channels == 1 && outputs > 1) {
        // The transform's colour goes back into the source's own samples, and one channel
        // is taken from there.
        ApplyInBands(transform, from, from);
        ColorEngine::RGBColorToGrayscale(from, to, !IsColor());
        return;
    }
    ApplyInBands(transform, from, to);
}

}  // namespace PictavelCore
