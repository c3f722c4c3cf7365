#include "sim/plugins/image/SimImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sim/plugins/image/SimDevelop.h"
#include "sim/plugins/image/SimKelvin.h"

namespace qlnxsim {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "SimRaw samples are read in place as host words");

constexpr int32_t kProgressRows = 64;

// The attributes a render is developed with, as LastRenderAttributes reports them.
constexpr int32_t kRenderIds[] = {1950, 1868, 1953, 1822, 1820, 1847, 1968, 300,
                                  331,  1957, 1960, 1800, 321,  1841, 1970, 1951};

struct Span {
    int64_t top = 0, left = 0, bottom = 0, right = 0;
    int64_t Rows() const { return bottom - top; }
    int64_t Columns() const { return right - left; }
};

// The rectangle inside a level of width w and height h, or false.
bool Inside(const QLNXRect* rect, uint32_t w, uint32_t h, Span& span) {
    if (!rect) {
        span = Span{0, 0, h, w};
        return true;
    }
    span = Span{rect->top, rect->left, rect->bottom, rect->right};
    return span.top >= 0 && span.left >= 0 && span.top < span.bottom && span.left < span.right && span.bottom <= h &&
           span.right <= w;
}

int32_t PlaneCount(int32_t kind) {
    switch (kind) {
        case 1:
            return 1;
        case 3:
        case 4:
            return 3;
        default:
            return 0;
    }
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buffer[3];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x", b);
        out += buffer;
    }
    return out;
}

}  // namespace

QLNXStatus SimImage::Open(const std::shared_ptr<SimImageSource>& source, std::shared_ptr<SimImage>& image) {
    simraw::SimRawInfo info;
    std::string error;
    const simraw::SimRawParser::ReadFn read = [&source](uint64_t offset, size_t length, uint8_t* out) {
        return source->ReadAt(offset, length, out);
    };
    if (!simraw::SimRawParser::Parse(read, source->Size(), info, error) || info.pixelLevels.empty())
        return QLNX_INVALID_VALUE;
    image.reset(new SimImage(source, std::move(info)));
    if (image->levels_.empty()) {
        image.reset();
        return QLNX_INVALID_VALUE;
    }
    return QLNX_OK;
}

SimImage::SimImage(std::shared_ptr<SimImageSource> source, simraw::SimRawInfo info)
    : source_(std::move(source)), info_(std::move(info)), attributes_(info_.records) {
    info_.records.clear();  // the attributes hold them now
    for (const simraw::SimRawLevel& stored : info_.pixelLevels) {
        if (stored.samples == 3) {
            levels_.push_back({LevelKind::Rgb, stored, stored.width, stored.height});
        } else if (levels_.empty() && stored.width >= 2 && stored.height >= 2) {
            // a camera keeps its sensor's data; the half-size level is developed from it
            levels_.push_back({LevelKind::Sensor, stored, stored.width, stored.height});
            levels_.push_back({LevelKind::SensorHalf, stored, stored.width / 2, stored.height / 2});
        } else {
            break;
        }
    }
}

QLNXStatus SimImage::Info(int32_t id, int32_t* type, int32_t* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    return attributes_.Info(id, type, count);
}

QLNXStatus SimImage::Get(int32_t id, int32_t* count, void* buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    return attributes_.Deliver(id, count, buffer);
}

QLNXStatus SimImage::Set(int32_t id, int32_t type, int32_t count, const void* value) {
    std::lock_guard<std::mutex> lock(mutex_);
    return attributes_.Set(id, type, count, value);
}

bool SimImage::LevelOffered(int32_t level) const {
    if (level < 0 || level >= static_cast<int32_t>(levels_.size())) return false;
    const auto offered = attributes_.Value(530);
    if (!offered) return level == 0;
    const auto list = offered->Ints();
    return std::find(list.begin(), list.end(), level) != list.end();
}

bool SimImage::ReadRow(const Level& level, int32_t row, int32_t left, int32_t columns, uint16_t* out) const {
    switch (level.kind) {
        case LevelKind::Rgb:
            return ReadStoredRgb(level.stored, row, left, columns, out);
        case LevelKind::Sensor:
            return ReadSensor(level, row, left, columns, out);
        case LevelKind::SensorHalf:
            return ReadSensorHalf(level, row, left, columns, out);
    }
    return false;
}

bool SimImage::ReadStoredRgb(const simraw::SimRawLevel& level, int32_t row, int32_t left, int32_t columns,
                             uint16_t* out) const {
    const uint64_t at = level.offset + (uint64_t(row) * level.width + uint64_t(left)) * 6;
    return source_->ReadAt(at, size_t(columns) * 6, reinterpret_cast<uint8_t*>(out));
}

bool SimImage::ReadSensorSpan(int32_t row, int32_t left, int32_t count, std::vector<uint16_t>& out) const {
    const simraw::SimRawLevel& sensor = levels_[0].stored;
    out.resize(size_t(count));
    const uint64_t at = sensor.offset + (uint64_t(row) * sensor.width + uint64_t(left)) * 2;
    return source_->ReadAt(at, size_t(count) * 2, reinterpret_cast<uint8_t*>(out.data()));
}

// Each pixel takes the colours of the 2 x 2 block it lies in: red at the block's first pixel,
// green the mean of its two greens, blue at its last. In a last column or row that has no
// block of its own the missing sites are those of the block before it.
bool SimImage::ReadSensor(const Level& level, int32_t row, int32_t left, int32_t columns, uint16_t* out) const {
    const int32_t width = int32_t(level.width);
    const int32_t height = int32_t(level.height);
    if (!level.stored.mosaic) {
        std::vector<uint16_t>& grey = evenLine_;
        if (!ReadSensorSpan(row, left, columns, grey)) return false;
        for (int32_t c = 0; c < columns; ++c, out += 3) out[0] = out[1] = out[2] = grey[size_t(c)];
        return true;
    }
    const int32_t evenRow = row & ~1;
    const int32_t oddRow = evenRow + 1 < height ? evenRow + 1 : evenRow - 1;
    const int32_t first = std::max((left & ~1) - 2, 0);
    const int32_t end = std::min(left + columns + 2, width);
    std::vector<uint16_t>& even = evenLine_;
    std::vector<uint16_t>& odd = oddLine_;
    if (!ReadSensorSpan(evenRow, first, end - first, even) || !ReadSensorSpan(oddRow, first, end - first, odd))
        return false;
    auto at = [first](const std::vector<uint16_t>& line, int32_t x) { return uint32_t(line[size_t(x - first)]); };
    for (int32_t x = left; x < left + columns; ++x, out += 3) {
        const int32_t evenColumn = x & ~1;
        const int32_t oddColumn = evenColumn + 1 < width ? evenColumn + 1 : evenColumn - 1;
        const bool lastRowAlone = evenRow + 1 >= height;
        const bool lastColumnAlone = evenColumn + 1 >= width;
        uint32_t green;
        if (lastRowAlone)
            green = at(even, oddColumn);
        else if (lastColumnAlone)
            green = at(odd, evenColumn);
        else
            green = (at(even, oddColumn) + at(odd, evenColumn) + 1) / 2;
        out[0] = uint16_t(at(even, evenColumn));
        out[1] = uint16_t(green);
        out[2] = uint16_t(at(odd, oddColumn));
    }
    return true;
}

bool SimImage::ReadSensorHalf(const Level& level, int32_t row, int32_t left, int32_t columns, uint16_t* out) const {
    std::vector<uint16_t>& even = evenLine_;
    std::vector<uint16_t>& odd = oddLine_;
    if (!ReadSensorSpan(2 * row, 2 * left, 2 * columns, even) ||
        !ReadSensorSpan(2 * row + 1, 2 * left, 2 * columns, odd))
        return false;
    for (size_t c = 0; c < size_t(columns); ++c, out += 3) {
        const uint32_t a = even[2 * c], b = even[2 * c + 1], d = odd[2 * c], e = odd[2 * c + 1];
        if (level.stored.mosaic) {
            out[0] = uint16_t(a);
            out[1] = uint16_t((b + d + 1) / 2);
            out[2] = uint16_t(e);
        } else {
            out[0] = out[1] = out[2] = uint16_t((a + b + d + e + 2) / 4);
        }
    }
    return true;
}

std::string SimImage::RenderAttributesText() const {
    std::string text;
    for (int32_t id : kRenderIds) {
        const auto v = attributes_.Value(id);
        if (!v) continue;
        text += std::to_string(id) + " " + std::to_string(v->type) + " " + std::to_string(v->count) + " " +
                Hex(v->bytes) + "\n";
    }
    return text;
}

QLNXStatus SimImage::Render(int32_t level, const QLNXRect* rect, const QLNXPlaneLayout* layout, QLNXProgressFn progress,
                            void* user, const StillThere& stillThere, std::string& used) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!LevelOffered(level) || !layout) return QLNX_INVALID_VALUE;
    const Level& stored = levels_[size_t(level)];
    Span span;
    const int32_t planes = PlaneCount(layout->kind);
    if (!Inside(rect, stored.width, stored.height, span) || planes == 0 || layout->bitsPerSample != 16 ||
        layout->rows < 0 || layout->columns < 0)
        return QLNX_INVALID_VALUE;
    const int32_t rows = static_cast<int32_t>(std::min<int64_t>(span.Rows(), layout->rows));
    const int32_t columns = static_cast<int32_t>(std::min<int64_t>(span.Columns(), layout->columns));
    const SimDevelop develop(SimDevelopSettings::From(attributes_));
    used = RenderAttributesText();

    std::vector<uint16_t> in(size_t(columns) * 3), out(size_t(columns) * 3);
    const int64_t rowStep = layout->rowStep;
    const int64_t columnStep = layout->columnStep;
    // The renderer's own blocks: three planes of one interleaved row, written in one go.
    const auto* first = static_cast<const uint8_t*>(layout->plane[0]);
    const bool interleaved =
        planes == 3 && columnStep == 6 && first && layout->plane[1] == first + 2 && layout->plane[2] == first + 4;
    for (int32_t r = 0; r < rows; ++r) {
        if (r > 0 && r % kProgressRows == 0) {
            if (progress && progress(user, rows, r) != 0) return QLNX_STOPPED;
            if (QLNXStatus s = stillThere()) return s;
        }
        if (!ReadRow(stored, static_cast<int32_t>(span.top + r), static_cast<int32_t>(span.left), columns, in.data()))
            return QLNX_TRANSFER_ERROR;
        develop.Pixels(in.data(), columns, out.data());
        if (interleaved) {
            std::memcpy(static_cast<uint8_t*>(layout->plane[0]) + r * rowStep, out.data(), out.size() * 2);
            continue;
        }
        for (int32_t p = 0; p < planes; ++p) {
            auto* base = static_cast<uint8_t*>(layout->plane[p]);
            if (!base) continue;
            base += r * rowStep;
            const uint16_t* sample = out.data() + p;
            for (int32_t c = 0; c < columns; ++c, sample += 3) std::memcpy(base + c * columnStep, sample, 2);
        }
    }
    if (progress && progress(user, rows, rows) != 0) return QLNX_STOPPED;
    return QLNX_OK;
}

QLNXStatus SimImage::BoxMeans(const QLNXRect* box, double means[3]) {
    const Level& stored = levels_[0];
    Span span;
    if (!box || !Inside(box, stored.width, stored.height, span)) return QLNX_BOX_OUTSIDE_IMAGE;
    std::vector<uint16_t> row(size_t(span.Columns()) * 3);
    double sums[3] = {0, 0, 0};
    for (int64_t y = span.top; y < span.bottom; ++y) {
        if (!ReadRow(stored, int32_t(y), int32_t(span.left), int32_t(span.Columns()), row.data()))
            return QLNX_TRANSFER_ERROR;
        for (size_t i = 0; i < row.size(); ++i) sums[i % 3] += std::min<uint16_t>(row[i], 4095);
    }
    const double pixels = double(span.Rows()) * double(span.Columns());
    for (int c = 0; c < 3; ++c) {
        means[c] = sums[c] / pixels;
        if (means[c] <= 0.0 || means[c] >= 0.98 * kStoredWhite) return QLNX_BOX_NOT_SAMPLEABLE;
    }
    return QLNX_OK;
}

QLNXStatus SimImage::SampleBalance(const QLNXRect* box, int16_t out[3], int32_t* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!out || !count || *count < 3) return QLNX_INVALID_VALUE;
    double means[3];
    if (QLNXStatus s = BoxMeans(box, means)) return s;
    auto ratio = [](double value) { return static_cast<int16_t>(std::min(std::lround(value), 32767l)); };
    out[0] = ratio(1000.0 * means[1] / means[0]);
    out[1] = 1000;
    out[2] = ratio(1000.0 * means[1] / means[2]);
    *count = 3;
    return QLNX_OK;
}

QLNXStatus SimImage::SampleKelvin(const QLNXRect* box, int32_t* kelvin) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!kelvin) return QLNX_INVALID_VALUE;
    double means[3];
    if (QLNXStatus s = BoxMeans(box, means)) return s;
    *kelvin = SimKelvin::Estimate(means[0], means[1], means[2]);
    return QLNX_OK;
}

QLNXStatus SimImage::Save(const std::function<QLNXStatus()>& beforePatch) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!source_->Writable()) return QLNX_READ_ONLY;
    const std::vector<uint8_t> table = attributes_.CommittedTable();
    if (source_->Size() + table.size() + 4 > UINT32_MAX) return QLNX_INVALID_VALUE;
    uint64_t at = 0;
    if (!source_->Append(table, at)) return QLNX_TRANSFER_ERROR;
    if (QLNXStatus s = beforePatch()) return s;
    uint8_t patch[8];
    const uint32_t values[2] = {static_cast<uint32_t>(table.size()), static_cast<uint32_t>(at)};
    std::memcpy(patch, values, sizeof patch);
    if (!source_->WriteAt(info_.tableEntryAt + 4, patch, sizeof patch)) return QLNX_TRANSFER_ERROR;
    info_.tableAt = at;
    info_.tableLength = table.size();
    attributes_.MarkCommitted();
    return QLNX_OK;
}

}  // namespace qlnxsim
