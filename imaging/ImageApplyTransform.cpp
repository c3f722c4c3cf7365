// One strip from 16-bit samples into its destination: through a colour transform, or, where
// the rendering has none, as a plain copy that narrows or widens the samples.
#include <cstddef>
#include <cstring>
#include <tuple>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/Image.h"
#include "imaging/PlaneLayout.h"

namespace PictavelCore {

namespace {

constexpr const char* kOrigin = "Image::ApplyTransform";

[[noreturn]] void Refuse() { ThrowOrxError(kOrigin, 1727, "Image", 2950); }

// The shift from 16-bit strip samples into a destination sample type: right (negative) for
// 8 bits, left by 4 from 12 significant bits into 16. False for a type the copy cannot write.
bool CopyShift(int32_t sampleType, bool twelveBits, int* shift) {
    switch (sampleType) {
        case kColorSample8: *shift = twelveBits ? -4 : -8; return true;
        case kColorSample12In16:
        case kColorSample16: *shift = twelveBits ? 4 : 0; return true;
        default: return false;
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
        case -8: std::apply(CopyPlane<uint8_t, -8>, args); break;
        case -4: std::apply(CopyPlane<uint8_t, -4>, args); break;
        case 4: std::apply(CopyPlane<uint16_t, 4>, args); break;
        default: std::apply(CopyPlane<uint16_t, 0>, args); break;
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
        transform->Apply(from, from);
        ColorEngine::RGBColorToGrayscale(from, to, !IsColor());
        return;
    }
    transform->Apply(from, to);
}

}  // namespace PictavelCore
