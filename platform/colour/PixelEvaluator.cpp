#include "platform/colour/PixelEvaluator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace Platform::cms {
namespace {

int32_t BytesOf(int32_t sampleType) { return sampleType == kColorSample8 ? 1 : 2; }

// An interleaved layout lcms2 can read directly: its format and where its pixels start.
struct DirectLayout {
    cmsUInt32Number format;
    uint8_t* base;
};

std::optional<DirectLayout> AsDirect(const ColorPixelLayout& layout, cmsUInt32Number plain) {
    if (layout.sampleType == kColorSample12In16) return std::nullopt;
    const ptrdiff_t b = BytesOf(layout.sampleType);
    const ptrdiff_t n = layout.channels;
    const ptrdiff_t step = layout.pixelStep;
    uint8_t* const* ch = layout.channel;
    auto at = [&](int k, ptrdiff_t delta) { return ch[k] == ch[0] + delta; };
    bool ascending = true;
    for (int k = 1; k < n; ++k) ascending = ascending && at(k, k * b);
    if (ascending && step == n * b) return DirectLayout{plain, ch[0]};
    if (n != 3) return std::nullopt;
    if (ascending && step == 4 * b) return DirectLayout{plain | EXTRA_SH(1), ch[0]};
    bool descending = at(1, -b) && at(2, -2 * b);
    if (descending && step == 3 * b) return DirectLayout{plain | DOSWAP_SH(1), ch[2]};
    if (descending && step == 4 * b) return DirectLayout{plain | DOSWAP_SH(1) | SWAPFIRST_SH(1) | EXTRA_SH(1), ch[2]};
    return std::nullopt;
}

// [lowest, highest) address any sample of the layout touches.
std::pair<uintptr_t, uintptr_t> Extent(const ColorPixelLayout& layout) {
    ptrdiff_t lastColumn = ptrdiff_t(layout.columns - 1) * layout.pixelStep;
    ptrdiff_t lastRow = ptrdiff_t(layout.rows - 1) * layout.rowStep;
    ptrdiff_t low = std::min<ptrdiff_t>(0, lastColumn) + std::min<ptrdiff_t>(0, lastRow);
    ptrdiff_t high = std::max<ptrdiff_t>(0, lastColumn) + std::max<ptrdiff_t>(0, lastRow) + BytesOf(layout.sampleType);
    uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (int k = 0; k < layout.channels; ++k) {
        uintptr_t base = reinterpret_cast<uintptr_t>(layout.channel[k]);
        lo = std::min(lo, base + uintptr_t(low));
        hi = std::max(hi, base + uintptr_t(high));
    }
    return {lo, hi};
}

// One channel of a row into its slots of the interleaved scratch row, and back.
template <int32_t Type>
void Gather(const uint8_t* at, ptrdiff_t step, size_t columns, uint8_t* slot, size_t stride) {
    for (size_t c = 0; c < columns; ++c, at += step, slot += stride) {
        if constexpr (Type == kColorSample8) {
            *slot = *at;
        } else {
            uint16_t v;
            std::memcpy(&v, at, sizeof v);
            if constexpr (Type == kColorSample12In16) v = static_cast<uint16_t>(std::min<uint16_t>(v, 0x0FFF) << 4);
            std::memcpy(slot, &v, sizeof v);
        }
    }
}

template <int32_t Type>
void Scatter(const uint8_t* slot, size_t stride, size_t columns, uint8_t* at, ptrdiff_t step) {
    for (size_t c = 0; c < columns; ++c, at += step, slot += stride) {
        if constexpr (Type == kColorSample8) {
            *at = *slot;
        } else {
            uint16_t v;
            std::memcpy(&v, slot, sizeof v);
            if constexpr (Type == kColorSample12In16) v = static_cast<uint16_t>(v >> 4);
            std::memcpy(at, &v, sizeof v);
        }
    }
}

void GatherChannel(int32_t type, const uint8_t* at, ptrdiff_t step, size_t columns, uint8_t* slot, size_t stride) {
    switch (type) {
        case kColorSample8:
            return Gather<kColorSample8>(at, step, columns, slot, stride);
        case kColorSample12In16:
            return Gather<kColorSample12In16>(at, step, columns, slot, stride);
        default:
            return Gather<kColorSample16>(at, step, columns, slot, stride);
    }
}

void ScatterChannel(int32_t type, const uint8_t* slot, size_t stride, size_t columns, uint8_t* at, ptrdiff_t step) {
    switch (type) {
        case kColorSample8:
            return Scatter<kColorSample8>(slot, stride, columns, at, step);
        case kColorSample12In16:
            return Scatter<kColorSample12In16>(slot, stride, columns, at, step);
        default:
            return Scatter<kColorSample16>(slot, stride, columns, at, step);
    }
}

// One channel of a row as values from 0 to 1 of its 16-bit code (an 8-bit v is v * 257).
template <int32_t Type>
void GatherValues(const uint8_t* at, ptrdiff_t step, size_t columns, float* plane) {
    for (size_t c = 0; c < columns; ++c, at += step) {
        uint32_t code;
        if constexpr (Type == kColorSample8) {
            code = uint32_t(*at) * 257u;
        } else {
            uint16_t v;
            std::memcpy(&v, at, sizeof v);
            code = Type == kColorSample12In16 ? uint32_t(std::min<uint16_t>(v, 0x0FFF)) << 4 : v;
        }
        plane[c] = float(code) / 65535.0f;
    }
}

void GatherValuesOf(int32_t type, const uint8_t* at, ptrdiff_t step, size_t columns, float* plane) {
    switch (type) {
        case kColorSample8:
            return GatherValues<kColorSample8>(at, step, columns, plane);
        case kColorSample12In16:
            return GatherValues<kColorSample12In16>(at, step, columns, plane);
        default:
            return GatherValues<kColorSample16>(at, step, columns, plane);
    }
}

void ScatterValues8(const float* plane, size_t columns, uint8_t* at, ptrdiff_t step) {
    for (size_t c = 0; c < columns; ++c, at += step) *at = NarrowTo8(QuantiseTo16(plane[c]));
}

}  // namespace

PixelEvaluator::PixelEvaluator(TcmsTransform& transform, const ColorPixelLayout& source,
                               const ColorPixelLayout& destination)
    : transform_(transform), source_(source), destination_(destination) {}

int32_t PixelEvaluator::Check() const {
    for (const ColorPixelLayout* layout : {&source_, &destination_}) {
        int32_t type = layout->sampleType;
        if (type != kColorSample8 && type != kColorSample12In16 && type != kColorSample16) return kTcmsLayoutRefused;
        if (layout->columns < 0 || layout->rows < 0) return kTcmsLayoutRefused;
        if (layout->channels < 1 || layout->channels > 10) return kTcmsLayoutRefused;
        for (int k = 0; k < layout->channels; ++k) {
            if (!layout->channel[k]) return kTcmsLayoutRefused;
        }
    }
    if (source_.columns != destination_.columns || source_.rows != destination_.rows) return kTcmsLayoutRefused;
    if (source_.channels != transform_.Inputs() || destination_.channels != transform_.Outputs()) {
        return kTcmsLayoutRefused;
    }
    return kTcmsOk;
}

int32_t PixelEvaluator::Run() {
    int32_t status = Check();
    if (status != kTcmsOk) return status;
    if (source_.columns == 0 || source_.rows == 0) return kTcmsOk;
    if (destination_.sampleType == kColorSample8 && CompiledPipelinesEnabled()) {
        if (const CompiledPipeline* compiled = transform_.Compiled()) return CompiledPath(*compiled);
    }
    if (TryFastPath(&status)) return status;
    return GeneralPath();
}

bool PixelEvaluator::Overlap() const {
    auto a = Extent(source_);
    auto b = Extent(destination_);
    return a.first < b.second && b.first < a.second;
}

bool PixelEvaluator::TryFastPath(int32_t* status) {
    auto in = AsDirect(source_, transform_.InputFormat(BytesOf(source_.sampleType)));
    auto out = AsDirect(destination_, transform_.OutputFormat(BytesOf(destination_.sampleType)));
    if (!in || !out || Overlap()) return false;
    cmsHTRANSFORM xf = transform_.ForFormats(in->format, out->format);
    if (!xf) {
        *status = kTcmsTransformRefused;
        return true;
    }
    const auto columns = static_cast<cmsUInt32Number>(source_.columns);
    for (ptrdiff_t row = 0; row < source_.rows; ++row) {
        cmsDoTransform(xf, in->base + row * ptrdiff_t(source_.rowStep),
                       out->base + row * ptrdiff_t(destination_.rowStep), columns);
    }
    *status = kTcmsOk;
    return true;
}

int32_t PixelEvaluator::GeneralPath() {
    const int32_t inBytes = BytesOf(source_.sampleType);
    const int32_t outBytes = BytesOf(destination_.sampleType);
    cmsHTRANSFORM xf = transform_.ForFormats(transform_.InputFormat(inBytes), transform_.OutputFormat(outBytes));
    if (!xf) return kTcmsTransformRefused;
    const size_t columns = static_cast<size_t>(source_.columns);
    const size_t nin = static_cast<size_t>(source_.channels);
    const size_t nout = static_cast<size_t>(destination_.channels);
    std::vector<uint8_t> inRow, outRow;
    try {
        inRow.resize(columns * nin * size_t(inBytes));
        outRow.resize(columns * nout * size_t(outBytes));
    } catch (const std::bad_alloc&) {
        return kTcmsOutOfMemory;
    }
    const size_t inStride = nin * size_t(inBytes);
    const size_t outStride = nout * size_t(outBytes);
    for (ptrdiff_t row = 0; row < source_.rows; ++row) {
        for (size_t k = 0; k < nin; ++k) {
            GatherChannel(source_.sampleType, source_.channel[k] + row * ptrdiff_t(source_.rowStep), source_.pixelStep,
                          columns, inRow.data() + k * size_t(inBytes), inStride);
        }
        cmsDoTransform(xf, inRow.data(), outRow.data(), static_cast<cmsUInt32Number>(columns));
        for (size_t k = 0; k < nout; ++k) {
            ScatterChannel(destination_.sampleType, outRow.data() + k * size_t(outBytes), outStride, columns,
                           destination_.channel[k] + row * ptrdiff_t(destination_.rowStep), destination_.pixelStep);
        }
    }
    return kTcmsOk;
}

// Row by row, each whole row read before any of it is written, as the general path does.
int32_t PixelEvaluator::CompiledPath(const CompiledPipeline& compiled) {
    const size_t columns = static_cast<size_t>(source_.columns);
    const size_t padded = (columns + 7) / 8 * 8;
    std::vector<float> values;
    try {
        values.assign(3 * padded, 0.0f);
    } catch (const std::bad_alloc&) {
        return kTcmsOutOfMemory;
    }
    float* const planes[3] = {values.data(), values.data() + padded, values.data() + 2 * padded};
    for (ptrdiff_t row = 0; row < source_.rows; ++row) {
        for (int k = 0; k < 3; ++k) {
            GatherValuesOf(source_.sampleType, source_.channel[k] + row * ptrdiff_t(source_.rowStep), source_.pixelStep,
                           columns, planes[k]);
        }
        compiled.Evaluate(planes, padded);
        for (int k = 0; k < 3; ++k) {
            ScatterValues8(planes[k], columns, destination_.channel[k] + row * ptrdiff_t(destination_.rowStep),
                           destination_.pixelStep);
        }
    }
    return kTcmsOk;
}

}  // namespace Platform::cms
