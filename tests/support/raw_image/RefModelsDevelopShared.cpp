#include "tests/support/raw_image/RefModelsDevelopShared.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace refmodels::common {

namespace {

constexpr uint32_t kZeroNeutral = 0x6F14;
constexpr uint32_t kZeroScale = 0x6603;

uint32_t StageModesOf(int32_t type, bool mosaic, int32_t option, StageModes& m) {
    m = StageModes{};
    if (type == 0) {
        m.passThrough = true;
        m.interpolation = 1;
        m.balance = false;
    } else if ((type == 2 || type == 3) && !mosaic) {
        m.colour = 1;
        m.colourFlag = 0;
        m.balance = false;
    } else if (type >= 4 && type <= 11) {
        m.interpolation = 1;
        m.colour = 3;
    } else if (type >= 12 && type <= 14) {
        m.interpolation = 1;
        m.colour = option == 1 ? 5 : 2;
        m.ramp = option == 1 ? 2 : 0;
    } else if ((type == 15 || type == 16) && !mosaic) {
        m.colourFlag = 0;
        m.balance = false;
        m.ramp = 1;
    } else {
        return kBadType;
    }
    return kOk;
}

// One byte of a raster held as lead bytes and then 16-bit samples.
template <class Raster>
uint8_t RasterByte(const Raster& r, int64_t at) {
    if (at < 0) return 0;
    const auto lead = static_cast<int64_t>(r.lead.size());
    if (at < lead) return r.lead[static_cast<size_t>(at)];
    const int64_t sample = (at - lead) / 2;
    if (sample >= static_cast<int64_t>(r.samples.size())) return 0;
    const uint16_t v = r.samples[static_cast<size_t>(sample)];
    return static_cast<uint8_t>((at - lead) % 2 == 0 ? v & 0xFF : v >> 8);
}

template <class Raster>
Plane CopyRasterStrip(const Raster& r, const Rect& rect) {
    const int32_t w = rect.w, h = rect.h;
    Plane strip(static_cast<size_t>(w) * h, 0);
    const auto lead = static_cast<int64_t>(r.lead.size());
    for (int32_t row = 0; row < h; ++row) {
        const int64_t rasterRow = int64_t{rect.y} + row;
        if (rasterRow < 0 || rasterRow >= r.height) continue;
        for (int32_t c = 0; c < w; ++c) {
            const int64_t at = lead + (rasterRow * r.width + rect.x + c) * 2;
            strip[static_cast<size_t>(row) * w + c] =
                static_cast<int16_t>(RasterByte(r, at) | (RasterByte(r, at + 1) << 8));
        }
    }
    return strip;
}

// Every 2 x 2 cell of s x s takes its place in the written raw band.
Plane SubSampleRaw(const Band& band, const Plane& samples) {
    const int32_t s = band.subSample;
    Plane out(static_cast<size_t>(band.outColumns) * band.outRows, 0);
    for (int32_t i = 0; i < band.outRows; ++i)
        for (int32_t j = 0; j < band.outColumns; ++j)
            out[static_cast<size_t>(i) * band.outColumns + j] =
                samples[static_cast<size_t>(i / 2 * 2 * s + i % 2) * band.width + j / 2 * 2 * s + j % 2];
    return out;
}

uint32_t AppendStrip(const WriterModel& writer, const Colours& planes, int32_t planeWidth, int32_t firstRow,
                     uint8_t padFill, DevelopResult& result) {
    const Plane colour2 = Rows(planes.colour2, planeWidth, firstRow, writer.rows);
    const Plane green = Rows(planes.green, planeWidth, firstRow, writer.rows);
    const Plane colour3 = Rows(planes.colour3, planeWidth, firstRow, writer.rows);
    std::vector<uint8_t> bytes(RefStripBytes(writer), padFill);
    if (const uint32_t status = RefWriteStrip(writer, colour2, green, colour3, nullptr, bytes)) return status;
    result.stripBytes.push_back(static_cast<uint32_t>(bytes.size()));
    result.image.insert(result.image.end(), bytes.begin(), bytes.end());
    return kOk;
}

}  // namespace

bool FormatOf(int32_t type, int32_t lastType, Format& format) {
    static const Format kTable[21] = {{2, 1}, {0, 0}, {1, 1}, {2, 1}, {1, 3}, {1, 4}, {2, 3},
                                      {2, 4}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {1, 3}, {2, 3},
                                      {2, 3}, {1, 1}, {2, 1}, {1, 4}, {2, 4}, {1, 3}, {2, 3}};
    if (type < 0 || type > std::min(lastType, 20) || type == 1) return false;
    format = kTable[type];
    return true;
}

bool RightAngle(int32_t rotation) { return rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270; }

int32_t Log2(int64_t value) {
    int32_t bits = 0;
    while ((int64_t{1} << (bits + 1)) <= value) ++bits;
    return bits;
}

uint32_t StageSetup(int32_t type, bool mosaic, int32_t option, int32_t rotation, Format& format, StageModes& modes) {
    const int32_t formatType = mosaic && (type == 2 || type == 3) ? 4 : type;
    if (!FormatOf(formatType, 20, format) || !FormatOf(type, 20, format)) return kBadType;
    if (const uint32_t status = StageModesOf(formatType, mosaic, option, modes)) return status;
    return RightAngle(rotation) ? kOk : kBadAngle;
}

uint32_t PlanStrips(const Window& window, uint32_t bufferBytes, int32_t rotation, const Format& f, StripPlan& plan) {
    const bool upright = rotation == 0 || rotation == 180;
    plan.window = window;
    plan.upright = upright;
    const int32_t s = window.subSample;
    const int32_t rows = window.Rows(), columns = window.Columns();
    const int64_t line = int64_t(upright ? columns : rows) / s * f.bytes * f.channels + window.pad;
    if (line <= 0 || rows <= 0 || columns <= 0) return kNoStrip;
    int64_t n = int64_t{bufferBytes} / line * s;
    n -= n % 2;
    if (n <= 0) return kNoStrip;
    const int64_t total = upright ? rows : columns;
    if (s > 1) {
        if (n < s) return kNoStrip;
        while (n > 0 && n % s != 0) n -= 2;
        if (n <= 0) return kNoStrip;
    } else {
        while (n > 0 && total % n != 0 && total % n < 6) n -= 2;
        if (n < 6) return kNoStrip;
    }
    plan.size = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
    for (int64_t done = 0; done < total; done += n)
        plan.strips.push_back(static_cast<int32_t>(std::min(n, total - done)));
    return kOk;
}

Rect StripRect(const StripPlan& plan, size_t index, int32_t rowMargin, int32_t columnMargin) {
    const Window& window = plan.window;
    const int32_t along = plan.strips[index];
    const int32_t start = static_cast<int32_t>(index) * plan.size;
    Rect r;
    if (plan.upright) {
        r.x = window.x - columnMargin;
        r.w = window.Columns() + 2 * columnMargin;
        r.y = window.y + start - rowMargin;
        r.h = along + 2 * rowMargin;
    } else {
        r.y = window.y - rowMargin;
        r.h = window.Rows() + 2 * rowMargin;
        r.x = window.x + start - columnMargin;
        r.w = along + 2 * columnMargin;
    }
    return r;
}

Plane CopyStrip(const V21Raster& raster, const Rect& rect) { return CopyRasterStrip(raster, rect); }

Plane CopyStrip(const V23Raster& raster, const Rect& rect) { return CopyRasterStrip(raster, rect); }

Plane Rows(const Plane& plane, int32_t width, int32_t first, int32_t count) {
    return Plane(plane.begin() + static_cast<ptrdiff_t>(first) * width,
                 plane.begin() + static_cast<ptrdiff_t>(first + count) * width);
}

int16_t Lookup(const std::vector<uint16_t>& table, int64_t index, int64_t length) {
    return static_cast<int16_t>(table[static_cast<size_t>(std::clamp<int64_t>(index, 0, length - 1))]);
}

void MapPlane(Plane& plane, const std::vector<uint16_t>& table, size_t count) {
    if (table.empty()) throw std::invalid_argument("a stage table is missing");
    const auto length = static_cast<int64_t>(table.size());
    for (size_t i = 0; i < std::min(count, plane.size()); ++i) plane[i] = Lookup(table, plane[i], length);
}

void RampPlanes(int32_t mode, const std::vector<uint16_t>& ramp, Plane& plane1, Plane& plane2, Plane& plane3,
                size_t count) {
    if (mode == 2) return;
    if (mode == 0) MapPlane(plane1, ramp, count);
    MapPlane(plane2, ramp, count);
    if (mode == 0) MapPlane(plane3, ramp, count);
}

uint32_t OutputRamp(int32_t mode, float scale, std::vector<uint16_t>& ramp) {
    if (mode == 2) return kOk;
    if (scale == 0.0f) return kZeroScale;
    ramp = RefRamp(kTableEntries, 0xFFFF, scale);
    return kOk;
}

uint32_t NeutralRamps(const std::array<uint16_t, 3>& neutral, const std::function<int64_t(int64_t)>& map,
                      int32_t entries, int32_t levels, std::array<std::vector<uint16_t>, 3>& tables) {
    double mapped[3];
    for (int k = 0; k < 3; ++k) {
        int64_t v = neutral[k];
        if (v == 0) return kZeroNeutral;
        v = map(v);
        if (v == 0) return kZeroNeutral;
        mapped[k] = static_cast<float>(v);
    }
    const float m = static_cast<float>(std::max({mapped[0], mapped[1], mapped[2]}));
    const int32_t maximum = std::clamp(levels - 1, 0, 0xFFFF);
    for (int k = 0; k < 3; ++k) tables[k] = RefRamp(entries, maximum, m / static_cast<float>(mapped[k]));
    return kOk;
}

void BalanceMosaic(Plane& strip, int32_t width, int32_t rows, const std::array<std::vector<uint16_t>, 3>& tables,
                   int64_t length) {
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const int table = (r + c) % 2 == 0 ? 1 : (r % 2 == 0 ? 0 : 2);
            int16_t& v = strip[static_cast<size_t>(r) * width + c];
            v = Lookup(tables[table], v, length);
        }
    }
}

bool SplitBand(const Band& band, Colours& out, int32_t& planeWidth) {
    const int32_t s = band.subSample;
    const Plane samples = Rows(band.strip, band.width, band.firstRow, band.rows);
    if (band.passThrough && s > 1) {
        out.green = SubSampleRaw(band, samples);
        out.colour2 = out.colour3 = out.green;
        planeWidth = band.outColumns;
    } else if (band.passThrough || (!band.mosaic && s == 1)) {
        out.green = out.colour2 = out.colour3 = samples;
    } else if (!band.mosaic) {
        out.green = RefDecimate(samples, band.width, band.rows, s / 2);
        out.colour2 = out.colour3 = out.green;
        planeWidth = band.outColumns;
    } else if (s > 1) {
        RefQuadSplit(samples, band.width, band.rows, s / 2, out);
        planeWidth = band.outColumns;
    } else {
        return false;
    }
    return true;
}

uint32_t BandPlanes(const Band& band, int32_t interpolation, uint16_t flatThreshold, Colours& out,
                    int32_t& planeWidth) {
    if (SplitBand(band, out, planeWidth)) return kOk;
    BandModel model;
    model.raster = &band.strip;
    model.bandRow = band.firstRow;
    model.rows = band.rows;
    model.width = band.width;
    model.mode = interpolation;
    return flatThreshold != 0 ? RefInterpolateB(model, flatThreshold, out) : RefInterpolateA(model, out);
}

SharpenModel SharpenOf(int32_t width, int32_t height, int32_t mode, const std::array<int16_t, 28>& preset,
                       int32_t divisor, const std::array<int32_t, 5>& coring) {
    SharpenModel model;
    model.width = width;
    model.height = height;
    model.mode = mode;
    model.preset = preset;
    model.divisor = divisor;
    model.gain = coring[0], model.start = coring[1], model.knee = coring[2];
    model.limit = coring[3], model.end = coring[4];
    return model;
}

ColourModel ColourOf(int32_t mode, int32_t colorPlanes, const ColourTables& tables, int32_t columns, int32_t rows,
                     int32_t planeWidth) {
    ColourModel colour;
    colour.mode = mode;
    colour.colorPlanes = colorPlanes;
    colour.matrixA = tables.matrixA;
    colour.matrixB = tables.matrixB;
    colour.channel = tables.channel;
    colour.output = tables.output;
    colour.width = columns;
    colour.rows = rows;
    colour.left = colour.right = (planeWidth - columns) / 2;
    return colour;
}

WriterModel WriterOf(int32_t type, const Format& format, int32_t rotation, int32_t pad, int32_t columns, int32_t rows,
                     int32_t planeWidth) {
    WriterModel writer;
    writer.type = type;
    writer.bytesPerSample = format.bytes;
    writer.channels = format.channels;
    writer.rotation = rotation;
    writer.pad = pad;
    writer.columns = columns;
    writer.rows = rows;
    writer.left = writer.right = (planeWidth - columns) / 2;
    return writer;
}

DevelopResult DeliverStrips(StripPlan& plan, const Output& output, const StripRender& render) {
    // The window as one strip.
    const StripPlan strips = plan;
    const int32_t total = std::accumulate(strips.strips.begin(), strips.strips.end(), 0);
    plan.size = total;
    plan.strips = {total};
    DevelopResult whole;
    Colours planes;
    StripShape shape;
    uint32_t status = render(0, planes, shape);
    if (status == kOk) {
        const WriterModel writer = WriterOf(output.type, output.format, output.rotation, output.pad, shape.columns,
                                            shape.rows, shape.planeWidth);
        status = AppendStrip(writer, planes, shape.planeWidth, shape.firstRow, output.padFill, whole);
    }
    plan = strips;
    if (status != kOk) return {status, {}, {}};

    // Each strip is its part of it, the last first when turned by 180 or 270 degrees.
    const int32_t s = std::max(plan.window.subSample, 1);
    const size_t line = whole.image.size() / static_cast<size_t>(std::max(total / s, 1));
    const size_t count = plan.strips.size();
    const bool lastFirst = output.rotation == 180 || output.rotation == 270;
    DevelopResult result;
    result.image = std::move(whole.image);
    for (size_t delivered = 0; delivered < count; ++delivered) {
        const int32_t along = plan.strips[lastFirst ? count - 1 - delivered : delivered];
        result.stripBytes.push_back(static_cast<uint32_t>(static_cast<size_t>(along / s) * line));
    }
    return result;
}

}  // namespace refmodels::common
