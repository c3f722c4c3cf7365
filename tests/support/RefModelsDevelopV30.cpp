// Reference model of the V30 develop: each strip as the render plans it, its window read with
// zeros outside the raster, linearised, offset and gained in 64-bit integers with the pads left
// alone, filtered, its defective columns rebuilt, balanced, interpolated, chroma-filtered,
// sharpened and converted by the stage models.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/support/RefModels.h"

namespace refmodels {

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kBadType = 0x4113;
constexpr uint32_t kBadAngle = 0x4308;
constexpr uint32_t kNoStrip = 0x6F04;
constexpr uint32_t kZeroNeutral = 0x6F14;
constexpr uint32_t kZeroScale = 0x6603;
constexpr int32_t kCeiling = 4095;
constexpr int32_t kRampEntries = 4096;
constexpr int32_t kChromaMargin = 10;

int32_t Log2(int64_t value)
{
    int32_t bits = 0;
    while ((int64_t{1} << (bits + 1)) <= value)
        ++bits;
    return bits;
}

int16_t Fit(int64_t value)
{
    if (value < -32768 || value > 32767) throw RefOverflow("V30 sample");
    return static_cast<int16_t>(value);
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

struct Modes {
    bool passThrough = false;
    int32_t interpolation = 0;
    int32_t colour = 2;
    int32_t colourFlag = 1;
    bool balance = true;
    int32_t ramp = 2;
};

uint32_t ModesOf(int32_t type, bool mosaic, int32_t option, Modes& m)
{
    m = Modes{};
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

uint32_t PlanStrips(const V30Params& p, uint32_t bufferBytes, bool upright, const Format& f, int32_t& size,
                    std::vector<int32_t>& strips)
{
    const int32_t s = p.subSample;
    const int32_t rows = p.windowHeight / s * s, columns = p.windowWidth / s * s;
    const int64_t line = int64_t(upright ? columns : rows) / s * f.bytes * f.channels + p.pad;
    if (line <= 0 || rows <= 0 || columns <= 0) return kNoStrip;
    int64_t n = int64_t{bufferBytes} / line * s;
    n -= n % 2;
    const int64_t total = upright ? rows : columns;
    if (s > 1) {
        while (n > 0 && n % s != 0)
            n -= 2;
        if (n < s) return kNoStrip;
    } else {
        while (n > 0 && total % n != 0 && total % n < 6)
            n -= 2;
        if (n < 6) return kNoStrip;
    }
    size = static_cast<int32_t>(n);
    for (int64_t done = 0; done < total; done += n)
        strips.push_back(static_cast<int32_t>(std::min(n, total - done)));
    return kOk;
}

// How far a strip's window lies outside the raster on each side.
struct Pads {
    int64_t top = 0, bottom = 0, left = 0, right = 0;
};

std::vector<int64_t> CopyWindow(const V21Raster& r, int64_t x, int64_t y, int64_t w, int64_t h, Pads& pads)
{
    pads.top = std::clamp<int64_t>(-y, 0, h);
    pads.bottom = std::clamp<int64_t>(y + h - r.height, 0, h - pads.top);
    pads.left = std::clamp<int64_t>(-x, 0, w);
    pads.right = std::clamp<int64_t>(x + w - r.width, 0, w - pads.left);
    std::vector<int64_t> window(static_cast<size_t>(w * h), 0);
    for (int64_t row = pads.top; row < h - pads.bottom; ++row)
        for (int64_t c = pads.left; c < w - pads.right; ++c)
            window[static_cast<size_t>(row * w + c)] = static_cast<int16_t>(r.samples[static_cast<size_t>((y + row) * r.width + x + c)]);
    return window;
}

int64_t At(const std::vector<int64_t>& table, int64_t index)
{
    return table[static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(table.size()) - 1))];
}

// Linear table, offsets and gains of one strip: the window in 32-bit values, back to 12 bits.
void Calibrate(const V30Params& p, std::vector<int64_t>& s, int64_t x, int64_t y, int64_t w, int64_t h,
               const Pads& pads, int64_t rasterWidth)
{
    const auto length = static_cast<int64_t>(p.linear.size());
    std::vector<int64_t> wide(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const int64_t stored = static_cast<uint16_t>(static_cast<int16_t>(s[i]));
        wide[i] = stored >= length ? p.linearLimit : std::min<int64_t>(p.linear[static_cast<size_t>(stored)], p.linearLimit);
    }
    const bool offsets = !p.rowOffsets.empty() && length > 0;
    if (offsets) {
        const std::vector<int64_t> rowsOff(p.rowOffsets.begin(), p.rowOffsets.end());
        const std::vector<int64_t> columnsOff(p.columnOffsets.begin(), p.columnOffsets.end());
        for (int64_t r = pads.top; r < h - pads.bottom; ++r)
            for (int64_t c = pads.left; c < w - pads.right; ++c) {
                int64_t& v = wide[static_cast<size_t>(r * w + c)];
                v = std::clamp<int64_t>(v + At(rowsOff, y + r) + (columnsOff.empty() ? 0 : At(columnsOff, x + c)), 0,
                                        std::max(p.linearLimit, 0));
            }
    }
    const int32_t u = Log2(p.precisionScale);
    const int64_t mapLength = static_cast<int64_t>(p.gains.size() / 4);
    const int64_t bw = p.gainBlockWidth, bh = p.gainBlockHeight;
    const int64_t rx = x + pads.left, ry = y + pads.top;
    // Blocks are walked in 2 x 2 cells from the first sample inside the raster: the block index
    // moves on each time the phase passes the block's width.
    std::vector<int64_t> blockStep;
    if (mapLength > 0) {
        int64_t step = 0, phase = rx % bw;
        for (int64_t dc = 0; dc < w; dc += 2) {
            blockStep.push_back(step);
            phase += 2;
            if (phase > bw - 1) phase = 0, ++step;
        }
    }
    const int64_t perRow = mapLength > 0 ? (rasterWidth + bw - 1) / bw : 0;
    for (int64_t r = pads.top; r < h - pads.bottom; ++r) {
        for (int64_t c = pads.left; c < w - pads.right; ++c) {
            const size_t i = static_cast<size_t>(r * w + c);
            if (mapLength == 0) {
                s[i] = std::min<int64_t>(wide[i] >> u, kCeiling);
                continue;
            }
            const int64_t dr = r - pads.top, dc = c - pads.left;
            const int64_t index = (ry + dr / 2 * 2) / bh * perRow + rx / bw + blockStep[static_cast<size_t>(dc / 2)];
            const int map = dr % 2 == 0 ? (dc % 2 == 0 ? 1 : 0) : (dc % 2 == 0 ? 2 : 3);
            const int64_t gain = p.gains[static_cast<size_t>(map * mapLength + std::clamp<int64_t>(index, 0, mapLength - 1))];
            s[i] = std::min<int64_t>((gain * wide[i] + (int64_t{1} << (u + 6))) >> (u + 7), kCeiling);
        }
    }
}

uint32_t BalanceTables(const V30Params& p, std::array<std::vector<uint16_t>, 3>& tables)
{
    double mapped[3];
    for (int k = 0; k < 3; ++k) {
        int64_t v = p.whiteBalance[k];
        if (v == 0) return kZeroNeutral;
        if (!p.neutralCurve.empty())
            v = p.neutralCurve[static_cast<size_t>(std::clamp<int64_t>(v, 0, int64_t(p.neutralCurve.size()) - 1))];
        if (v == 0) return kZeroNeutral;
        mapped[k] = static_cast<float>(v);
    }
    const float m = static_cast<float>(std::max({mapped[0], mapped[1], mapped[2]}));
    const int32_t levels = static_cast<int32_t>(p.toneTable.size());
    const int32_t entries = std::clamp(p.balanceMax + 1, 1, kRampEntries);
    for (int k = 0; k < 3; ++k)
        tables[k] = RefRamp(entries, std::clamp(levels - 1, 0, 0xFFFF), m / static_cast<float>(mapped[k]));
    return kOk;
}

Plane Rows(const Plane& plane, int32_t width, int32_t first, int32_t count)
{
    return Plane(plane.begin() + static_cast<ptrdiff_t>(first) * width,
                 plane.begin() + static_cast<ptrdiff_t>(first + count) * width);
}

void PutRows(Plane& plane, int32_t width, int32_t first, const Plane& rows)
{
    std::copy(rows.begin(), rows.end(), plane.begin() + static_cast<ptrdiff_t>(first) * width);
}

// ---- defects, written from the sample offsets p[k] of the rules ----

struct Neighbourhood {
    Plane* strip;
    int64_t at;
    int64_t w;
    int64_t mirror;
    int64_t p(int64_t across, int64_t down) const { return (*strip)[static_cast<size_t>(at + down * w + mirror * across)]; }
    void set(int64_t v) const { (*strip)[static_cast<size_t>(at)] = static_cast<int16_t>(std::clamp<int64_t>(v, 0, 32767)); }
};

void Single(const Neighbourhood& n, const std::array<int32_t, 5>& lim)
{
    auto p = [&](int64_t a, int64_t d) { return n.p(a, d); };
    const int64_t L = (3 * (p(-1, 1) + p(-1, -1) + 1) - p(-1, 2) - p(-1, -2) + 2 * p(-1, 0)) / 6;
    const int64_t R = (3 * (p(1, -1) + p(1, 1) + 1) - p(1, 2) - p(1, -2) + 2 * p(1, 0)) / 6;
    const int64_t dr = std::llabs(p(-2, 2) - p(-1, 1)) + std::llabs(p(1, 1) - p(2, 0)) + std::llabs(p(-1, 1) - p(1, -1)) +
                       std::llabs(p(-2, 0) - p(-1, -1)) + std::llabs(p(1, -1) - p(2, -2));
    const int64_t dh = std::llabs(L - R) + std::llabs(p(-2, 0) - L) + std::llabs(R - p(2, 0)) +
                       std::llabs(p(-1, 1) - p(1, 1)) + std::llabs(p(-1, -1) - p(1, -1));
    const int64_t df = std::llabs(p(1, 1) - p(2, 2)) + std::llabs(p(-2, 0) - p(-1, 1)) + std::llabs(p(-1, -1) - p(1, 1)) +
                       std::llabs(p(1, -1) - p(2, 0)) + std::llabs(p(-2, -2) - p(-1, -1));
    if (std::max({dr, dh, df}) < lim[0]) return n.set((p(-2, 0) + p(2, 0)) / 2);
    if (dh < dr && dh < df) {
        const int64_t v = std::llabs(2 * p(1, 0) - p(1, 2) - p(1, -2)) + std::llabs(2 * p(-1, 0) - p(-1, 2) - p(-1, -2)) +
                          std::llabs(p(1, -1) - p(1, 1)) + std::llabs(p(-1, -1) - p(-1, 1));
        if (v <= lim[1]) return n.set((L + R) / 2);
        if (v > lim[2]) return n.set((p(-2, 0) + p(2, 0)) / 2);
        return n.set((21 * L + 21 * R - 5 * p(-2, 0) - 5 * p(2, 0) + 16) / 32);
    }
    if (dr < df) return n.set((21 * p(-1, 1) + 21 * p(1, -1) - 5 * p(2, -2) - 5 * p(-2, 2) + 16) / 32);
    n.set((21 * p(-1, -1) + 21 * p(1, 1) - 5 * p(-2, -2) - 5 * p(2, 2) + 16) / 32);
}

void Pair(const Neighbourhood& n, const std::array<int32_t, 5>& lim)
{
    auto p = [&](int64_t a, int64_t d) { return n.p(a, d); };
    const int64_t ga = std::llabs(p(-2, 2) - p(-3, 1)) + std::llabs(p(2, 0) - p(1, -1)) + std::llabs(p(1, 1) - p(-2, -2));
    const int64_t gb = std::llabs(p(1, 1) - p(-3, 1)) + std::llabs(p(1, -1) - p(-3, -1)) + std::llabs(p(2, 0) - p(-2, 0));
    const int64_t gc = std::llabs(p(-2, -2) - p(-3, -1)) + std::llabs(p(2, 0) - p(1, 1)) + std::llabs(p(1, -1) - p(-2, 2));
    if (std::max({ga, gb, gc}) < lim[3]) return n.set((p(-2, 0) + p(2, 0)) / 2);
    if (std::min(ga, gc) <= gb) {
        if (ga < gc) return n.set((p(-2, -2) + 2 * p(1, 1) + 1) / 3);
        return n.set((p(-2, 2) + 2 * p(1, -1) + 1) / 3);
    }
    if (std::llabs(p(-3, -1) - p(-3, 1) - p(1, 1) + p(1, -1)) > lim[4]) return n.set((p(-2, 0) + p(2, 0)) / 2);
    n.set((p(-2, 2) + p(-2, -2) + 2 * p(1, -1) + 2 * p(1, 1) + 2) / 6);
}

void ColourSite(const Neighbourhood& n)
{
    auto p = [&](int64_t a, int64_t d) { return n.p(a, d); };
    const int64_t g = p(0, -1) + p(0, 1) + p(-1, 0) + p(1, 0);
    const int64_t eh = static_cast<int16_t>((g - p(2, 1) - p(-2, 1) - p(2, -1) - p(-2, -1)) / 2);
    const int64_t er = static_cast<int16_t>((g - p(1, -2) - p(-1, 2) - p(-2, 1) - p(2, -1)) / 2);
    const int64_t ef = static_cast<int16_t>((g - p(-1, -2) - p(1, 2) - p(2, 1) - p(-2, -1)) / 2);
    if (std::llabs(eh) < std::min(std::llabs(er), std::llabs(ef))) return n.set((p(-2, 0) + p(2, 0) + eh) / 2);
    if (std::llabs(er) < std::llabs(ef)) return n.set((p(2, -2) + p(-2, 2) + er) / 2);
    n.set((p(-2, -2) + p(2, 2) + ef) / 2);
}

bool Takes(const V30Defect& d, int32_t levelLimit) { return d.kind == 1 && d.level <= levelLimit; }

}  // namespace

void RefCorrectColumnDefects(Plane& strip, int32_t width, int32_t rows, int32_t firstColumn, bool mosaic,
                             const std::vector<V30Defect>& defects, int32_t levelLimit,
                             const std::array<int32_t, 5>& limits)
{
    const int64_t w = width;
    auto partner = [&](const V30Defect& d, int64_t& side) {
        for (const V30Defect& other : defects) {
            if (!Takes(other, levelLimit)) continue;
            if (other.column + 1 == d.column) return side = 0, true;
            if (other.column == d.column + 1) return side = 1, true;
        }
        return false;
    };
    for (const V30Defect& d : defects) {
        if (!Takes(d, levelLimit)) continue;
        const int64_t c = int64_t{d.column} - firstColumn;
        int64_t side = -1;
        const bool pair = partner(d, side);
        // Every read must lie in the row: two columns either side, three towards a partner.
        const int64_t reachLeft = pair && side == 0 ? 3 : 2, reachRight = pair && side == 1 ? 3 : 2;
        if (c - reachLeft < 0 || c + reachRight > w - 1) continue;
        if (!mosaic) {
            for (int64_t r = 2; r <= rows - 3; ++r)
                Single({&strip, r * w + c, w, 1}, limits);
            continue;
        }
        for (int64_t r = c % 2 == 0 ? 2 : 3; r + 2 <= rows - 1; r += 2) {
            if (pair)
                Pair({&strip, r * w + c, w, side == 0 ? 1 : -1}, limits);
            else
                Single({&strip, r * w + c, w, 1}, limits);
        }
    }
    if (!mosaic) return;
    for (const V30Defect& d : defects) {
        if (!Takes(d, levelLimit)) continue;
        const int64_t c = int64_t{d.column} - firstColumn;
        if (c < 2 || c > w - 3) continue;
        for (int64_t r = c % 2 == 1 ? 2 : 3; r + 2 <= rows - 1; r += 2)
            ColourSite({&strip, r * w + c, w, 1});
    }
}

DevelopResult RefDevelopV30(const V21Raster& raster, const V30Params& p, uint32_t bufferBytes, int32_t rotation)
{
    const int32_t type = p.outputType;
    const int32_t formatType = p.mosaic && (type == 2 || type == 3) ? 4 : type;
    Format format{};
    if (!FormatOf(formatType, format) || !FormatOf(type, format)) return {kBadType, {}, {}};
    Modes modes;
    if (const uint32_t status = ModesOf(formatType, p.mosaic, p.developOption, modes)) return {status, {}, {}};
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return {kBadAngle, {}, {}};
    const int32_t s = p.subSample;
    const bool interpolated = s <= 1 && p.mosaic && !modes.passThrough;
    const int32_t sharpenMode = p.sharpenAmount == 0 ? 1 : interpolated ? 0 : (!p.mosaic && s == 1) ? 2 : 1;
    const int32_t c0 = sharpenMode == 1 ? 0 : 2;
    const bool chroma = interpolated && p.chroma;
    const int32_t c2 = chroma ? kChromaMargin : 0;

    const bool upright = rotation == 0 || rotation == 180;
    int32_t size = 0;
    std::vector<int32_t> strips;
    if (const uint32_t status = PlanStrips(p, bufferBytes, upright, format, size, strips)) return {status, {}, {}};
    std::array<std::vector<uint16_t>, 3> balance;
    if (modes.balance) {
        if (const uint32_t status = BalanceTables(p, balance)) return {status, {}, {}};
    }
    std::vector<uint16_t> ramp;
    if (modes.ramp != 2) {
        if (p.outputScale == 0.0f) return {kZeroScale, {}, {}};
        ramp = RefRamp(kRampEntries, 0xFFFF, p.outputScale);
    }

    const int32_t rowMargin = type != 0 ? 4 : 0;
    const int32_t columnMargin = type != 0 && s <= 1 && p.mosaic ? 4 : 0;
    const int32_t mr = rowMargin + c0 + c2, mc = columnMargin + c0 + c2;
    const int32_t rows = p.windowHeight / s * s, columns = p.windowWidth / s * s;
    DevelopResult result;
    for (size_t delivered = 0; delivered < strips.size(); ++delivered) {
        const size_t k = rotation == 180 || rotation == 270 ? strips.size() - 1 - delivered : delivered;
        const int32_t along = strips[k];
        int32_t x = 0, y = 0, w = 0, h = 0;
        if (upright) {
            x = p.windowX - mc;
            w = columns + 2 * mc;
            y = p.windowY + static_cast<int32_t>(k) * size - mr;
            h = along + 2 * mr;
        } else {
            y = p.windowY - mr;
            h = rows + 2 * mr;
            x = p.windowX + static_cast<int32_t>(k) * size - mc;
            w = along + 2 * mc;
        }
        const int32_t innerColumns = w - 2 * mc, innerRows = h - 2 * mr;
        const int32_t bandRows = innerRows + 2 * (c0 + c2);
        Pads pads;
        std::vector<int64_t> wide = CopyWindow(raster, x, y, w, h, pads);
        Calibrate(p, wide, x, y, w, h, pads, raster.width);
        Plane strip(wide.size());
        for (size_t i = 0; i < wide.size(); ++i)
            strip[i] = Fit(wide[i]);
        if (!p.noise[1].empty()) RefSigmaNoise(strip, w, h, p.noise[0], p.noise[1], p.noise[2]);
        if (p.defectsEnabled && !p.defects.empty() && s == 1)
            RefCorrectColumnDefects(strip, w, h, x, p.mosaic, p.defects, p.defectLevelLimit, p.defectLimits);
        if (modes.balance) {
            const auto length = static_cast<int64_t>(balance[0].size());
            for (int32_t r = 0; r < h; ++r)
                for (int32_t c = 0; c < w; ++c) {
                    const int table = (r + c) % 2 == 0 ? 1 : (r % 2 == 0 ? 0 : 2);
                    int16_t& v = strip[static_cast<size_t>(r) * w + c];
                    v = static_cast<int16_t>(balance[table][static_cast<size_t>(std::clamp<int64_t>(v, 0, length - 1))]);
                }
        }

        Plane colour2, green, colour3;
        const Plane band = Rows(strip, w, rowMargin, bandRows);
        int32_t planeWidth = w;
        const int32_t outColumns = innerColumns / s, outRows = innerRows / s;
        if (modes.passThrough && s > 1) {
            green.assign(static_cast<size_t>(outColumns) * outRows, 0);
            for (int32_t i = 0; i < outRows; ++i)
                for (int32_t j = 0; j < outColumns; ++j)
                    green[static_cast<size_t>(i) * outColumns + j] =
                        band[static_cast<size_t>(i / 2 * 2 * s + i % 2) * w + j / 2 * 2 * s + j % 2];
            colour2 = colour3 = green;
            planeWidth = outColumns;
        } else if (modes.passThrough || (!p.mosaic && s == 1)) {
            green = colour2 = colour3 = band;
        } else if (!p.mosaic) {
            green = RefDecimate(band, w, bandRows, s / 2);
            colour2 = colour3 = green;
            planeWidth = outColumns;
        } else if (s > 1) {
            Colours quad;
            RefQuadSplit(band, w, bandRows, s / 2, quad);
            green = quad.green, colour2 = quad.colour2, colour3 = quad.colour3;
            planeWidth = outColumns;
        } else {
            BandModel model;
            model.raster = &strip;
            model.bandRow = rowMargin;
            model.rows = bandRows;
            model.width = w;
            model.mode = modes.interpolation;
            Colours out;
            const uint32_t status =
                p.flatThreshold != 0 ? RefInterpolateB(model, p.flatThreshold, out) : RefInterpolateA(model, out);
            if (status != 0) return {status, {}, {}};
            green = out.green, colour2 = out.colour2, colour3 = out.colour3;
        }
        if (chroma) {
            ChromaModel model;
            model.weightScale = p.chromaWeightScale;
            model.transform = p.chromaTransform;
            if (const uint32_t status = RefChromaFilter(model, colour2, green, colour3, w, bandRows)) return {status, {}, {}};
        }
        if (sharpenMode != 1) {
            SharpenModel model;
            model.width = planeWidth;
            model.height = innerRows + 2 * c0;
            model.mode = sharpenMode;
            model.preset = p.sharpenPreset;
            model.divisor = p.sharpenAmount;
            model.gain = p.coring[0], model.start = p.coring[1], model.knee = p.coring[2];
            model.limit = p.coring[3], model.end = p.coring[4];
            model.maximum = kCeiling;
            Plane a = Rows(colour2, planeWidth, c2, model.height), b = Rows(green, planeWidth, c2, model.height),
                  c = Rows(colour3, planeWidth, c2, model.height);
            if (const uint32_t status = RefSharpen(model, a, b, c)) return {status, {}, {}};
            PutRows(colour2, planeWidth, c2, a), PutRows(green, planeWidth, c2, b), PutRows(colour3, planeWidth, c2, c);
            // Single-plane data is one plane under three names.
            if (sharpenMode == 2) colour2 = colour3 = green;
        }
        if (modes.ramp != 2) {
            for (Plane* plane : {&colour2, &green, &colour3}) {
                if (modes.ramp == 1 && plane != &green) continue;
                for (int16_t& v : *plane)
                    v = static_cast<int16_t>(ramp[static_cast<size_t>(std::clamp<int64_t>(v, 0, kRampEntries - 1))]);
            }
        }
        const int32_t skip = c0 + c2;
        Plane c2Rows = Rows(colour2, planeWidth, skip, outRows), gRows = Rows(green, planeWidth, skip, outRows),
              c3Rows = Rows(colour3, planeWidth, skip, outRows);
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
            colour.rows = outRows;
            colour.left = colour.right = (planeWidth - outColumns) / 2;
            if (const uint32_t status = RefColourConvert(colour, c2Rows, gRows, c3Rows)) return {status, {}, {}};
        }
        WriterModel writer;
        writer.type = type;
        writer.bytesPerSample = format.bytes;
        writer.channels = format.channels;
        writer.rotation = rotation;
        writer.pad = p.pad;
        writer.columns = outColumns;
        writer.rows = outRows;
        writer.left = writer.right = (planeWidth - outColumns) / 2;
        std::vector<uint8_t> bytes(RefStripBytes(writer), p.padFill);
        if (const uint32_t status = RefWriteStrip(writer, c2Rows, gRows, c3Rows, nullptr, bytes)) return {status, {}, {}};
        result.stripBytes.push_back(static_cast<uint32_t>(bytes.size()));
        result.image.insert(result.image.end(), bytes.begin(), bytes.end());
    }
    return result;
}

}  // namespace refmodels
