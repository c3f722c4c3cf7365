#include "camera_images/export/Thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/File.h"
#include "foundation/OrxErrp.h"
#include "imaging/PTErrorCodes.h"

namespace PictavelCore {
namespace {

constexpr uint64_t kMaxBlock = std::numeric_limits<uint32_t>::max();

struct ModelLimit {
    const char* text;
    int32_t size;
    int32_t budget;
};

// Searched in this order; the first text found anywhere in the model text decides.
constexpr ModelLimit kModelLimits[] = {
    {"OmniBack", 255, 35000}, {"Pro Zeta", 375, 35000}, {"Pro Theta", 375, 35000},
    {"TLXD2", 304, 15000},    {"TLXD1X", 288, 15000},   {"QRS2C", 288, 15000},
};

int64_t WidthOf(const PTRect& r) { return int64_t(r.right) - r.left + 1; }
int64_t HeightOf(const PTRect& r) { return int64_t(r.bottom) - r.top + 1; }

[[noreturn]] void ThrowNoFit() { ThrowOrxError("Thumbnail::ForceRectToThumbnailLimits", 2202, "Thumbnail"); }

}  // namespace

Thumbnail::Thumbnail() = default;

Thumbnail::~Thumbnail() { Thumbnail::Free(); }

void Thumbnail::Create(uint32_t size) {
    if (IsAllocated() && GetSize() != size) ExportImageArray::Free();
    ExportImageArray::Create(size);
    if (void* data = GetData()) std::memset(data, 0, size);
}

void Thumbnail::Free() {
    columnTable_.Free();
    keptRow_.Free();
    ExportImageArray::Free();
}

void Thumbnail::SetPurgeLevel(int32_t level) {
    ExportImageArray::SetPurgeLevel(level);
    columnTable_.SetPurgeLevel(level);
    keptRow_.SetPurgeLevel(level);
}

int32_t Thumbnail::SetLimitsForModel(const std::string& model) {
    for (const ModelLimit& limit : kModelLimits) {
        if (model.find(limit.text) == std::string::npos) continue;
        maxWidth_ = maxHeight_ = limit.size;
        byteBudget_ = limit.budget;
        return limit.size;
    }
    return -1;
}

void Thumbnail::SetMaxSize(const PTRect& rect) {
    maxWidth_ = int32_t(std::clamp<int64_t>(WidthOf(rect), 0, std::numeric_limits<int32_t>::max()));
    maxHeight_ = int32_t(std::clamp<int64_t>(HeightOf(rect), 0, std::numeric_limits<int32_t>::max()));
}

int32_t Thumbnail::GetByteBudget() {
    if (mode_ == kExif) byteBudget_ = kExifByteBudget;
    return byteBudget_;
}

double Thumbnail::ForceRectToThumbnailLimits(PTRect& rect, int32_t bytesPerPixel, int32_t byteLimit) {
    const int64_t w = WidthOf(rect);
    const int64_t h = HeightOf(rect);
    if (w <= 0 || h <= 0 || maxWidth_ <= 0 || maxHeight_ <= 0) ThrowNoFit();
    const auto bytesOf = [bytesPerPixel](int64_t width, int64_t height) { return width * height * bytesPerPixel; };
    const bool over = byteLimit != -1 && bytesOf(w, h) > byteLimit;
    if (w <= maxWidth_ && h <= maxHeight_ && !over) return 1.0;

    const double wr = double(w) / maxWidth_;
    const double hr = double(h) / maxHeight_;
    double scale = 0;
    if (mode_ == kExif) {
        if (wr > hr) {
            scale = wr;
            innerWidth_ = kExifWidth;
            xOffset_ = 0;
            // A picture far wider than high keeps one row of itself between the bars.
            innerHeight_ = std::max(1, int32_t(std::trunc(double(h) / wr)));
            yOffset_ = (kExifHeight - innerHeight_) / 2;
        } else if (wr < hr) {
            scale = hr;
            innerHeight_ = kExifHeight;
            yOffset_ = 0;
            innerWidth_ = std::max(1, int32_t(std::trunc(double(w) / hr)));
            xOffset_ = (kExifWidth - innerWidth_) / 2;
        } else {
            scale = wr;
            innerWidth_ = kExifWidth;
            innerHeight_ = kExifHeight;
            xOffset_ = yOffset_ = 0;
        }
        rect = PTRect(rect.left, rect.top, rect.left + kExifWidth - 1, rect.top + kExifHeight - 1);
        return scale;
    }

    int64_t fittedWidth = 0, fittedHeight = 0;
    if (wr > hr) {
        scale = wr;
        fittedWidth = maxWidth_;
        fittedHeight = int64_t(std::trunc(double(h) / wr));
    } else {
        scale = hr;
        fittedHeight = maxHeight_;
        fittedWidth = int64_t(std::trunc(double(w) / hr));
    }
    if (byteLimit != -1 && bytesOf(fittedWidth, fittedHeight) > byteLimit) {
        int step = 0;
        for (; step < 50 && bytesOf(fittedWidth, fittedHeight) > byteLimit; ++step) {
            scale *= 1.01;
            fittedHeight = int64_t(std::trunc(double(h) / scale));
            fittedWidth = int64_t(std::trunc(double(w) / scale));
        }
        if (bytesOf(fittedWidth, fittedHeight) > byteLimit) ThrowNoFit();
    }
    // An extreme aspect ratio fits into less than one row or column: it keeps one.
    fittedWidth = std::max<int64_t>(fittedWidth, 1);
    fittedHeight = std::max<int64_t>(fittedHeight, 1);
    rect = PTRect(rect.left, rect.top, int32_t(rect.left + fittedWidth - 1), int32_t(rect.top + fittedHeight - 1));
    innerWidth_ = int32_t(fittedWidth);
    innerHeight_ = int32_t(fittedHeight);
    return scale;
}

void Thumbnail::Setup(const PTRect& source, int32_t sourceSamples, int32_t sourceBytes, int32_t mode,
                      int32_t resampling, int32_t byteLimit) {
    if (sourceSamples < 1 || sourceSamples > 4 || sourceBytes < 1 || sourceBytes > 2) throw kPTThumbnailResampling;
    mode_ = mode;
    resampling_ = resampling;
    if (mode != kFitWithinBytes) byteLimit = -1;
    if (mode == kExif) {
        maxWidth_ = kExifWidth;
        maxHeight_ = kExifHeight;
    }
    SetRect(PTRect(0, 0, maxWidth_ - 1, maxHeight_ - 1));
    SetPixelType(sourceSamples == 3 ? kRGB : kGray);
    SetSamplesPerPixel(sourceSamples);
    SetBytesPerSample(1);
    sourceSamples_ = sourceSamples;
    sourceBytes_ = sourceBytes;
    sourceRect_ = source;
    outputRows_ = sourceRows_ = 0;
    finished_ = false;
    xOffset_ = yOffset_ = 0;

    const int64_t sourceWidth = WidthOf(source);
    const int64_t sourceHeight = HeightOf(source);
    int64_t w = sourceWidth, h = sourceHeight;
    scale_ = 1.0;
    if (resampling == kCopy) {
        if (w > maxWidth_ || h > maxHeight_ || w <= 0 || h <= 0) throw kPTThumbnailResampling;
    } else {
        PTRect fitted(0, 0, int32_t(sourceWidth - 1), int32_t(sourceHeight - 1));
        if (sourceWidth <= 0 || sourceHeight <= 0) ThrowNoFit();
        scale_ = ForceRectToThumbnailLimits(fitted, sourceSamples, byteLimit);
        w = WidthOf(fitted);
        h = HeightOf(fitted);
        if (scale_ == 1.0 && (resampling == kBilinear || resampling == kBlockAverage)) resampling_ = kCopy;
    }
    w = std::max<int64_t>(w, 1);
    h = std::max<int64_t>(h, 1);
    // Rows are taken at the picture's scale, except where all its rows make less than one row
    // of the thumbnail: then they make that one row.
    rowScale_ = double(sourceHeight) / scale_ < 1.0 ? double(sourceHeight) : scale_;
    if (resampling_ == kCopy) {
        innerWidth_ = int32_t(w);
        innerHeight_ = int32_t(h);
    }

    SetRect(PTRect(0, 0, int32_t(w - 1), int32_t(h - 1)));
    const int64_t stride = int64_t(sourceSamples) * w;
    SetRowStride(int32_t(stride));
    const uint64_t size = uint64_t(stride) * uint64_t(h);
    if (!IsAllocated() || GetSize() < size)
        Create(uint32_t(size));
    else
        // Kept pixels of an earlier picture would show in the letterbox bars.
        std::memset(GetData(), 0, GetSize());

    writeOffset_ = 0;
    if (resampling_ == kCopy) return;

    sourceRowBytes_ = uint64_t(sourceWidth) * uint64_t(sourceSamples) * uint64_t(sourceBytes);
    if (sourceRowBytes_ + 8 > kMaxBlock) throw kPTThumbnailResampling;
    BuildColumnTable(int32_t(std::max(w, h)));
    if (mode_ == kExif) writeOffset_ = uint64_t(yOffset_) * uint64_t(stride);
    keptRow_.Free();
    keptRow_.Create(uint32_t(sourceRowBytes_ + 8));
    std::memset(keptRow_.GetData(), 0, size_t(sourceRowBytes_ + 8));
    // Freed and recreated blocks come back purgeable: give them the thumbnail's own level.
    columnTable_.SetPurgeLevel(GetPurgeLevel());
    keptRow_.SetPurgeLevel(GetPurgeLevel());
    nextSampleRow_ = halfStep_ = int32_t(std::trunc(rowScale_ * 0.5));
}

void Thumbnail::BuildColumnTable(int32_t entries) {
    columnTable_.Free();
    columnTable_.Create(uint32_t(entries) * sizeof(Column));
    auto* columns = static_cast<Column*>(columnTable_.GetData());
    const uint32_t byteOffset = sourceBytes_ == 2 ? 1 : 0;
    const uint64_t pixelBytes = uint64_t(sourceBytes_) * uint64_t(sourceSamples_);
    // The columns stay inside the source row (its last pixel at most).
    const uint64_t lastPixel = byteOffset + pixelBytes * uint64_t(std::max<int64_t>(WidthOf(sourceRect_) - 1, 0));
    for (int32_t i = 0; i < entries; ++i) {
        const double position = scale_ * i;
        const int64_t p = int64_t(std::trunc(position));
        const int32_t f = int32_t(std::trunc((position - double(p)) * 16));
        const uint64_t offset = std::min<uint64_t>(byteOffset + pixelBytes * uint64_t(p), lastPixel);
        columns[i] = {uint32_t(offset), 16 - f, f};
    }
}

const Thumbnail::Column* Thumbnail::Columns() { return static_cast<const Column*>(columnTable_.GetData()); }

void Thumbnail::Keep(const uint8_t* row) {
    if (uint8_t* kept = Kept()) std::memcpy(kept, row, size_t(sourceRowBytes_));
}

uint32_t Thumbnail::Right(uint32_t q, uint32_t distance) const {
    const uint64_t pixelBytes = uint64_t(sourceBytes_) * uint64_t(sourceSamples_);
    const uint64_t limit = sourceRowBytes_ >= pixelBytes ? sourceRowBytes_ - pixelBytes : 0;
    const uint64_t byteOffset = sourceBytes_ == 2 ? 1 : 0;
    return uint32_t(std::min<uint64_t>(uint64_t(q) + distance, limit + byteOffset));
}

// A letter-boxed picture ends at its inner height: a row more would cover the bottom bar.
bool Thumbnail::OutputRowFits() const {
    const uint64_t stride = uint64_t(std::max(GetRowStride(), 0));
    const int64_t rows = mode_ == kExif ? std::min<int64_t>(innerHeight_, Height()) : Height();
    return outputRows_ < rows && const_cast<Thumbnail*>(this)->GetData() && writeOffset_ + stride <= GetSize();
}

bool Thumbnail::EndsRowPair(const uint8_t* row, uint32_t& distance) {
    if (!OutputRowFits() || !Kept() || !Columns()) return false;
    const int32_t n = ++sourceRows_;
    const int32_t c = std::max(1, int32_t(std::trunc(rowScale_ / 2)));
    distance = uint32_t(c) * uint32_t(sourceSamples_) * uint32_t(sourceBytes_);
    if (n == 1 || n == nextSampleRow_) Keep(row);
    return n == nextSampleRow_ + c;
}

uint8_t* Thumbnail::OutputRowStart() {
    uint8_t* out = static_cast<uint8_t*>(GetData()) + writeOffset_;
    if (mode_ == kExif) out += int64_t(xOffset_) * sourceSamples_;
    return out;
}

int32_t Thumbnail::OutputRowWidth() const { return std::min<int32_t>(innerWidth_, int32_t(Width())); }

void Thumbnail::AddRow(const uint8_t* row) {
    if (!row) return;
    switch (resampling_) {
        case kBilinear:
            AddRowBilinear(row);
            break;
        case kCopy:
            AddRowCopy(row);
            break;
        case kBlockAverage:
            AddRowBlockAverage(row);
            break;
        default:
            throw kPTThumbnailResampling;
    }
}

template <typename Blend>
void Thumbnail::WriteOutputRow(const uint8_t* row, uint32_t distance, Blend blend) {
    const uint8_t* k = Kept();
    const Column* columns = Columns();
    uint8_t* out = OutputRowStart();
    const int32_t width = OutputRowWidth();
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t q = columns[i].offset;
        const uint32_t r = Right(q, distance);
        for (int32_t s = 0; s < sourceSamples_; ++s) {
            const uint32_t at = uint32_t(s * sourceBytes_);
            *out++ = blend(k, row, q + at, r + at, columns[i].rightWeight);
        }
    }
}

void Thumbnail::AddRowBlockAverage(const uint8_t* row) {
    uint32_t d = 0;
    if (!EndsRowPair(row, d)) return;

    WriteOutputRow(row, d, [](const uint8_t* k, const uint8_t* n, uint32_t q, uint32_t r, int32_t) {
        return uint8_t((k[q] + k[r] + n[q] + n[r]) / 4);
    });
    writeOffset_ += uint64_t(GetRowStride());
    ++outputRows_;
    nextSampleRow_ = int32_t(std::trunc(outputRows_ * rowScale_)) + halfStep_;
    Keep(row);
}

void Thumbnail::AddRowBilinear(const uint8_t* row) {
    uint32_t d = 0;
    if (!EndsRowPair(row, d)) return;

    double whole = 0;
    const int32_t g = int32_t(std::trunc(std::modf(sourceRows_ / rowScale_, &whole) * 16));
    WriteOutputRow(row, d, [g](const uint8_t* k, const uint8_t* n, uint32_t q, uint32_t r, int32_t f) {
        const int32_t below = n[r] * f + n[q] * (16 - f);
        const int32_t above = k[r] * f + k[q] * (16 - f);
        return uint8_t((below * g + above * (16 - g)) / 256);
    });
    writeOffset_ += uint64_t(GetRowStride());
    ++outputRows_;
    nextSampleRow_ = outputRows_ * int32_t(std::trunc(rowScale_)) + halfStep_;
    Keep(row);
}

void Thumbnail::AddRowCopy(const uint8_t* row) {
    if (outputRows_ >= Height() || !GetData()) return;
    const uint64_t stride = uint64_t(std::max(GetRowStride(), 0));
    const uint64_t at = uint64_t(outputRows_) * stride;
    if (at + stride > GetSize()) return;
    uint8_t* out = static_cast<uint8_t*>(GetData()) + at;
    if (sourceBytes_ == 2) {
        // The high byte of each host-order (little-endian) 16-bit sample.
        for (uint64_t i = 0; i < stride; ++i) out[i] = row[2 * i + 1];
    } else {
        std::memcpy(out, row, size_t(stride));
    }
    ++outputRows_;
}

void Thumbnail::Finish() {
    columnTable_.Free();
    keptRow_.Free();
    finished_ = true;
}

void Thumbnail::LoadFromFile(File& file, int64_t offset) {
    const int32_t samples = GetSamplesPerPixel();
    if (GetRect().IsEmpty() || Width() < 1 || Height() < 1 || samples < 1 || offset < 0 ||
        offset > std::numeric_limits<int32_t>::max())
        throw kPTThumbnailLoad;
    SetBytesPerSample(1);
    if (samples == 3) SetPixelType(kRGB);
    const uint64_t stride = uint64_t(samples) * uint64_t(Width());
    const uint64_t size = stride * uint64_t(Height());
    if (stride > uint64_t(std::numeric_limits<int32_t>::max()) || size > kMaxBlock) throw kPTThumbnailLoad;
    SetRowStride(int32_t(stride));
    Create(uint32_t(size));
    try {
        file.Seek(int32_t(offset), 0);
        file.Read(GetData(), 1, size_t(size));
    } catch (const OrxErrp&) {
        Free();
        throw kPTThumbnailLoad;
    }
}

void Thumbnail::ExpandGrayToRGB() {
    if (GetSamplesPerPixel() != 1 || !GetData()) return;
    const int32_t bytes = GetBytesPerSample();
    const int64_t w = Width(), h = Height();
    const int64_t oldStride = GetRowStride();
    const auto* oldData = static_cast<const uint8_t*>(GetData());
    const std::vector<uint8_t> old(oldData, oldData + GetSize());

    SetPixelType(kRGB);
    const int64_t stride = 3 * w * bytes;
    SetRowStride(int32_t(stride));
    Create(uint32_t(stride * h));
    auto* out = static_cast<uint8_t*>(GetData());
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            const uint64_t from = uint64_t(y * oldStride + x * bytes);
            if (from + uint64_t(bytes) > old.size()) continue;
            uint8_t* to = out + y * stride + x * 3 * bytes;
            for (int32_t copy = 0; copy < 3; ++copy) std::memcpy(to + copy * bytes, &old[from], size_t(bytes));
        }
    }
}

}  // namespace PictavelCore
