// Reference model of the V21 develop: each strip as the render plans it, read from the raster
// with its margins, calibrated, balanced, interpolated, sharpened and converted by the stage
// models, in 64-bit integers.
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/RefModels.h"

namespace refmodels {

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kBadType = 0x4113;
constexpr uint32_t kBadAngle = 0x4308;
constexpr uint32_t kNoStrip = 0x6F04;
constexpr uint32_t kZeroNeutral = 0x6F14;
constexpr uint32_t kZeroScale = 0x6603;
constexpr int32_t kTables = 4096;

int16_t Wrap16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

int16_t Saturate16(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767)); }

int32_t Log2(int32_t value)
{
    int32_t bits = 0;
    while ((int64_t{1} << (bits + 1)) <= value)
        ++bits;
    return bits;
}

struct Format {
    int32_t bytes;
    int32_t channels;
};

bool FormatOf(int32_t type, Format& f)
{
    static const Format kTable[21] = {{2, 1}, {0, 0}, {1, 1}, {2, 1}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {1, 3}, {1, 4}, {2, 3},
                                      {2, 4}, {1, 3}, {2, 3}, {2, 3}, {1, 1}, {2, 1}, {1, 4}, {2, 4}, {1, 3}, {2, 3}};
    if (type < 0 || type > 20 || type == 1) return false;
    f = kTable[type];
    return true;
}

// What each stage does for an output type (the V21 mode table).
struct Modes {
    bool passThrough = false;
    int32_t interpolation = 0;
    bool compand = true;
    int32_t colour = 2;
    int32_t colourFlag = 1;
    bool balance = true;
    bool offsets = true;
    bool gains = true;
    int32_t ramp = 2;  // 0 all planes, 1 the second only, 2 none
};

uint32_t ModesOf(int32_t type, bool mosaic, int32_t option, Modes& m)
{
    m = Modes{};
    if (type == 0) {
        m.passThrough = true;
        m.interpolation = 1;
        m.balance = false;
        return kOk;
    }
    if ((type == 2 || type == 3) && !mosaic) {
        m.colour = 1;
        m.colourFlag = 0;
        m.balance = false;
        return kOk;
    }
    if (type >= 4 && type <= 11) {
        m.interpolation = 1;
        m.colour = 3;
        return kOk;
    }
    if (type >= 12 && type <= 14) {
        m.interpolation = 1;
        if (option == 1) {
            m.colour = 5;
        } else {
            m.colour = 2;
            m.ramp = 0;
        }
        return kOk;
    }
    if ((type == 15 || type == 16) && !mosaic) {
        m.colour = 2;
        m.colourFlag = 0;
        m.balance = false;
        m.ramp = 1;
        return kOk;
    }
    return kBadType;
}

// The delivered strips' sizes along the strip direction (rows, or columns when turned), in order of
// the window.
uint32_t PlanStrips(const V21Params& p, uint32_t bufferBytes, int32_t rotation, const Format& f, int32_t& size,
                    std::vector<int32_t>& strips)
{
    const int32_t s = p.subSample;
    const int32_t rows = p.windowHeight / s * s, columns = p.windowWidth / s * s;
    const bool upright = rotation == 0 || rotation == 180;
    const int64_t line = int64_t(upright ? columns : rows) / s * f.bytes * f.channels + p.pad;
    if (line <= 0 || rows <= 0 || columns <= 0) return kNoStrip;
    int64_t n = int64_t{bufferBytes} / line * s;
    n -= n % 2;
    if (n <= 0) return kNoStrip;
    const int64_t total = upright ? rows : columns;
    if (s > 1) {
        if (n < s) return kNoStrip;
        while (n > 0 && n % s != 0)
            n -= 2;
        if (n <= 0) return kNoStrip;
    } else {
        while (n > 0 && total % n != 0 && total % n < 6)
            n -= 2;
        if (n < 6) return kNoStrip;
    }
    size = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
    for (int64_t done = 0; done < total; done += n)
        strips.push_back(static_cast<int32_t>(std::min(n, total - done)));
    return kOk;
}

// One byte of the raster as the render holds it.
uint8_t RasterByte(const V21Raster& r, int64_t at)
{
    if (at < 0) return 0;
    const auto lead = static_cast<int64_t>(r.lead.size());
    if (at < lead) return r.lead[static_cast<size_t>(at)];
    const int64_t sample = (at - lead) / 2;
    if (sample >= static_cast<int64_t>(r.samples.size())) return 0;
    const uint16_t v = r.samples[static_cast<size_t>(sample)];
    return static_cast<uint8_t>((at - lead) % 2 == 0 ? v & 0xFF : v >> 8);
}

// The strip rectangle (x, y, w, h) of the raster: rows outside it are 0, columns take the
// neighbouring bytes.
Plane CopyStrip(const V21Raster& r, int32_t x, int32_t y, int32_t w, int32_t h)
{
    Plane strip(static_cast<size_t>(w) * h, 0);
    const auto lead = static_cast<int64_t>(r.lead.size());
    for (int32_t row = 0; row < h; ++row) {
        const int64_t rasterRow = int64_t{y} + row;
        if (rasterRow < 0 || rasterRow >= r.height) continue;
        for (int32_t c = 0; c < w; ++c) {
            const int64_t at = lead + (rasterRow * r.width + x + c) * 2;
            strip[static_cast<size_t>(row) * w + c] = static_cast<int16_t>(RasterByte(r, at) | (RasterByte(r, at + 1) << 8));
        }
    }
    return strip;
}

struct BalanceTables {
    std::array<std::vector<uint16_t>, 3> tables;
};

uint32_t BuildBalance(const V21Params& p, BalanceTables& out)
{
    double mapped[3];
    for (int k = 0; k < 3; ++k) {
        int64_t v = p.whiteBalance[k];
        if (v == 0) return kZeroNeutral;
        if (p.linearise) v = p.compand[std::clamp<int64_t>(std::min<int64_t>(v, 32767), 0, int64_t(p.compand.size()) - 1)];
        if (v == 0) return kZeroNeutral;
        mapped[k] = static_cast<float>(v);
    }
    const float m = static_cast<float>(std::max({mapped[0], mapped[1], mapped[2]}));
    const auto levels = static_cast<int32_t>(p.toneTable.size());
    const int32_t maximum = std::clamp(levels - 1, 0, 0xFFFF);
    for (int k = 0; k < 3; ++k)
        out.tables[k] = RefRamp(kTables, maximum, m / static_cast<float>(mapped[k]));
    return kOk;
}

// The gain maps walked in 2 x 2 cells from raster column x and row y, as the gain stage walks
// them: one gain per block, the column phase restarting at 0 when it passes the block.
void ApplyGains(const V21Params& p, Plane& plane, int32_t width, int32_t rows, int32_t x, int32_t y, int32_t maximum,
                int32_t scale, int32_t rasterWidth)
{
    const int32_t bw = p.gainBlockWidth, bh = p.gainBlockHeight;
    const int64_t length = static_cast<int64_t>(p.gains.size() / 4);
    const int32_t u = Log2(scale);
    const int64_t perRow = (int64_t{rasterWidth} + bw - 1) / bw;
    auto apply = [&](int32_t row, int32_t column, int32_t map, int64_t index) {
        if (row >= rows || column >= width) return;
        const int64_t gain = p.gains[static_cast<size_t>(map * length + std::clamp<int64_t>(index, 0, length - 1))];
        int16_t& sample = plane[static_cast<size_t>(row) * width + column];
        sample = Saturate16(std::min<int64_t>((gain * sample + (int64_t{1} << (u + 6))) >> (u + 7), maximum));
    };
    for (int32_t row = 0; row < rows; row += 2) {
        int64_t index = (int64_t{y} + row) / bh * perRow + x / bw;
        int32_t phase = x % bw;
        for (int32_t column = 0; column < width; column += 2) {
            apply(row, column, 1, index);
            apply(row, column + 1, 0, index);
            apply(row + 1, column, 2, index);
            apply(row + 1, column + 1, 3, index);
            phase += 2;
            if (phase > bw - 1) {
                phase = 0;
                ++index;
            }
        }
    }
}

// Compand table, noise filter, precision shift, dark offsets and gains of one strip.
void Calibrate(const V21Params& p, const Modes& modes, Plane& strip, int32_t x, int32_t y, int32_t w, int32_t h,
               int32_t cutTop, int32_t rasterWidth)
{
    const auto last = static_cast<int64_t>(p.compand.size()) - 1;
    for (int16_t& v : strip)
        v = static_cast<int16_t>(p.compand[std::clamp<int64_t>(v, 0, last)]);
    if (!p.noise[1].empty()) RefSigmaNoise(strip, w, h, p.noise[0], p.noise[1], p.noise[2]);
    const bool offsets = !p.rowOffsets.empty() && !p.compand.empty();
    const int32_t scale = offsets ? p.precisionScale : 1;
    const int32_t shift = Log2(scale);
    for (int16_t& v : strip)
        v = Wrap16(int64_t{static_cast<uint16_t>(v)} << shift);

    const int64_t top = p.compand.empty() ? 0 : p.compand.back();
    const int32_t rows = h - 2 * cutTop;
    if (rows <= 0) return;
    Plane body(strip.begin() + static_cast<ptrdiff_t>(cutTop) * w, strip.begin() + static_cast<ptrdiff_t>(cutTop + rows) * w);
    if (modes.offsets && offsets) {
        const int64_t maximum = std::max<int64_t>(Wrap16(top * scale), 0);
        const auto rowCount = static_cast<int64_t>(p.rowOffsets.size());
        const auto columnCount = static_cast<int64_t>(p.columnOffsets.size());
        for (int32_t r = 0; r < rows; ++r) {
            const int64_t rowOffset = p.rowOffsets[static_cast<size_t>(std::clamp<int64_t>(int64_t{y} + cutTop + r, 0, rowCount - 1))];
            for (int32_t c = 0; c < w; ++c) {
                const int64_t columnOffset =
                    columnCount == 0 ? 0 : p.columnOffsets[static_cast<size_t>(std::clamp<int64_t>(int64_t{x} + c, 0, columnCount - 1))];
                int16_t& v = body[static_cast<size_t>(r) * w + c];
                v = static_cast<int16_t>(std::clamp<int64_t>(Wrap16(v + rowOffset + columnOffset), 0, maximum));
            }
        }
    }
    if (modes.gains) {
        if (!p.gains.empty()) {
            ApplyGains(p, body, w, rows, x, y + cutTop, static_cast<int32_t>(top), scale, rasterWidth);
        } else if (scale == 8) {
            for (int16_t& v : body)
                v = Saturate16(std::min<int64_t>((int64_t{v} + 1) / 8, top));
        } else {
            for (int16_t& v : body)
                v = static_cast<int16_t>(std::clamp<int64_t>(int64_t{v} >> shift, -32768, std::max<int64_t>(top, 0)));
        }
    }
    std::copy(body.begin(), body.end(), strip.begin() + static_cast<ptrdiff_t>(cutTop) * w);
}

void Balance(const V21Params& p, const BalanceTables& balance, Plane& strip, int32_t w, int32_t h)
{
    const int64_t top = p.compand.empty() ? 0 : p.compand.back();
    const int64_t length = std::clamp<int64_t>(top + 1, 1, kTables);
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            // Colour 2 at (even, odd), green where row + column is even, colour 3 at (odd, even).
            const int32_t table = (r + c) % 2 == 0 ? 1 : (r % 2 == 0 ? 0 : 2);
            int16_t& v = strip[static_cast<size_t>(r) * w + c];
            v = static_cast<int16_t>(balance.tables[table][static_cast<size_t>(std::clamp<int64_t>(v, 0, length - 1))]);
        }
    }
}

Plane Rows(const Plane& plane, int32_t width, int32_t first, int32_t count)
{
    return Plane(plane.begin() + static_cast<ptrdiff_t>(first) * width,
                 plane.begin() + static_cast<ptrdiff_t>(first + count) * width);
}

}  // namespace

DevelopResult RefDevelopV21(const V21Raster& raster, const V21Params& p, uint32_t bufferBytes, int32_t rotation)
{
    const int32_t type = p.outputType;
    const int32_t formatType = p.mosaic && (type == 2 || type == 3) ? 4 : type;
    Format format{};
    if (!FormatOf(formatType, format) || !FormatOf(type, format)) return {kBadType, {}, {}};
    Modes modes;
    if (const uint32_t status = ModesOf(formatType, p.mosaic, p.developOption, modes)) return {status, {}, {}};
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return {kBadAngle, {}, {}};
    const int32_t s = p.subSample;
    // Raw output is the calibrated mosaic, never sharpened.
    const bool interpolated = s <= 1 && p.mosaic && !modes.passThrough;
    const bool sharpen = interpolated && p.sharpen;
    const int32_t o = sharpen ? 2 : 0;
    int32_t size = 0;
    std::vector<int32_t> strips;
    if (const uint32_t status = PlanStrips(p, bufferBytes, rotation, format, size, strips)) return {status, {}, {}};
    BalanceTables balance;
    if (modes.balance) {
        if (const uint32_t status = BuildBalance(p, balance)) return {status, {}, {}};
    }
    std::vector<uint16_t> ramp;
    if (modes.ramp != 2) {
        if (p.outputScale == 0.0f) return {kZeroScale, {}, {}};
        ramp = RefRamp(kTables, 0xFFFF, p.outputScale);
    }

    const int32_t rowMargin = type != 0 ? 4 : 0;
    const int32_t columnMargin = type != 0 && s <= 1 && p.mosaic ? 4 : 0;
    const int32_t rows = p.windowHeight / s * s, columns = p.windowWidth / s * s;
    const bool upright = rotation == 0 || rotation == 180;
    DevelopResult result;
    for (size_t delivered = 0; delivered < strips.size(); ++delivered) {
        const size_t k = rotation == 180 || rotation == 270 ? strips.size() - 1 - delivered : delivered;
        const int32_t along = strips[k];
        int32_t x = 0, y = 0, w = 0, h = 0;
        if (upright) {
            x = p.windowX - columnMargin;
            w = columns + 2 * columnMargin;
            y = p.windowY + static_cast<int32_t>(k) * size - o - rowMargin;
            h = along + 2 * (o + rowMargin);
        } else {
            y = p.windowY - o - rowMargin;
            h = rows + 2 * (o + rowMargin);
            x = p.windowX + static_cast<int32_t>(k) * size - columnMargin;
            w = along + 2 * columnMargin;
        }
        const int32_t innerColumns = w - 2 * columnMargin, innerRows = h - 2 * rowMargin;
        Plane strip = CopyStrip(raster, x, y, w, h);
        const int32_t cutTop = static_cast<int32_t>(std::clamp<int64_t>(-int64_t{y}, 0, h));
        Calibrate(p, modes, strip, x, y, w, h, cutTop, static_cast<int32_t>(raster.width));
        if (modes.balance) Balance(p, balance, strip, w, h);

        Plane colour2, green, colour3;
        const Plane band = Rows(strip, w, rowMargin, innerRows);
        int32_t planeWidth = w;
        const int32_t outColumns = innerColumns / s, planeRows = innerRows / s;
        if (modes.passThrough && s > 1) {
            green.assign(static_cast<size_t>(outColumns) * planeRows, 0);
            for (int32_t i = 0; i < planeRows; ++i)
                for (int32_t j = 0; j < outColumns; ++j)
                    green[static_cast<size_t>(i) * outColumns + j] =
                        band[static_cast<size_t>(i / 2 * 2 * s + i % 2) * w + j / 2 * 2 * s + j % 2];
            colour2 = colour3 = green;
            planeWidth = outColumns;
        } else if (modes.passThrough || (!p.mosaic && s == 1)) {
            green = colour2 = colour3 = band;
        } else if (!p.mosaic) {
            green = RefDecimate(band, w, innerRows, s / 2);
            colour2 = colour3 = green;
            planeWidth = outColumns;
        } else if (s > 1) {
            Colours quad;
            RefQuadSplit(band, w, innerRows, s / 2, quad);
            green = quad.green, colour2 = quad.colour2, colour3 = quad.colour3;
            planeWidth = outColumns;
        } else {
            BandModel model;
            model.raster = &strip;
            model.bandRow = rowMargin;
            model.rows = innerRows;
            model.width = w;
            model.mode = modes.interpolation;
            Colours out;
            const uint32_t status =
                p.flatThreshold != 0 ? RefInterpolateB(model, p.flatThreshold, out) : RefInterpolateA(model, out);
            if (status != 0) return {status, {}, {}};
            green = out.green, colour2 = out.colour2, colour3 = out.colour3;
        }

        if (sharpen) {
            SharpenModel model;
            model.width = planeWidth;
            model.height = planeRows;
            model.mode = 0;
            model.preset = p.sharpenPreset;
            model.divisor = p.sharpenDivisor;
            model.gain = p.coring[0], model.start = p.coring[1], model.knee = p.coring[2];
            model.limit = p.coring[3], model.end = p.coring[4];
            if (const uint32_t status = RefSharpen(model, colour2, green, colour3)) return {status, {}, {}};
        }
        if (modes.ramp != 2) {
            for (Plane* plane : {&colour2, &green, &colour3}) {
                if (modes.ramp == 1 && plane != &green) continue;
                for (size_t i = 0; i < static_cast<size_t>(planeWidth) * planeRows; ++i)
                    (*plane)[i] = static_cast<int16_t>(ramp[static_cast<size_t>(std::clamp<int64_t>((*plane)[i], 0, kTables - 1))]);
            }
        }
        if (modes.colour != 2 && modes.colour != 5) {
            ColourModel colour;
            colour.mode = modes.colour;
            colour.colorPlanes = modes.colourFlag;
            colour.firstLimit = static_cast<int32_t>(p.toneTable.size()) - 1;
            colour.matrixA = p.colourA;
            colour.matrixB = p.colourB;
            colour.channel = p.toneTable;
            colour.output = p.outputTable;
            colour.width = outColumns;
            colour.rows = planeRows;
            colour.left = colour.right = (planeWidth - outColumns) / 2;
            if (const uint32_t status = RefColourConvert(colour, colour2, green, colour3)) return {status, {}, {}};
        }

        WriterModel writer;
        writer.type = type;
        writer.bytesPerSample = format.bytes;
        writer.channels = format.channels;
        writer.rotation = rotation;
        writer.pad = p.pad;
        writer.columns = outColumns;
        writer.rows = planeRows - 2 * o;
        writer.left = writer.right = (planeWidth - outColumns) / 2;
        std::vector<uint8_t> bytes(RefStripBytes(writer), p.padFill);
        const Plane c2 = Rows(colour2, planeWidth, o, planeRows - 2 * o);
        const Plane g = Rows(green, planeWidth, o, planeRows - 2 * o);
        const Plane c3 = Rows(colour3, planeWidth, o, planeRows - 2 * o);
        if (const uint32_t status = RefWriteStrip(writer, c2, g, c3, nullptr, bytes)) return {status, {}, {}};
        result.stripBytes.push_back(static_cast<uint32_t>(bytes.size()));
        result.image.insert(result.image.end(), bytes.begin(), bytes.end());
    }
    return result;
}

}  // namespace refmodels
