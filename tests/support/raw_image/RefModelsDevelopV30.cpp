// Reference model of the V30 develop: the window as one strip, cut into the render's strips, read
// with zeros outside the raster, linearised, offset and gained in 64-bit integers with the pads
// left alone, filtered, its defective columns rebuilt, balanced, interpolated, chroma-filtered,
// sharpened and converted by the stage models.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/RefModelsDevelopShared.h"

namespace refmodels {

namespace {

constexpr int32_t kCeiling = 4095;
constexpr int32_t kChromaMargin = 10;

int16_t Fit(int64_t value) {
    if (value < -32768 || value > 32767) throw RefOverflow("V30 sample");
    return static_cast<int16_t>(value);
}

// How far a strip's window lies outside the raster on each side.
struct Pads {
    int64_t top = 0, bottom = 0, left = 0, right = 0;
};

std::vector<int64_t> CopyWindow(const V21Raster& r, int64_t x, int64_t y, int64_t w, int64_t h, Pads& pads) {
    pads.top = std::clamp<int64_t>(-y, 0, h);
    pads.bottom = std::clamp<int64_t>(y + h - r.height, 0, h - pads.top);
    pads.left = std::clamp<int64_t>(-x, 0, w);
    pads.right = std::clamp<int64_t>(x + w - r.width, 0, w - pads.left);
    std::vector<int64_t> window(static_cast<size_t>(w * h), 0);
    for (int64_t row = pads.top; row < h - pads.bottom; ++row)
        for (int64_t c = pads.left; c < w - pads.right; ++c)
            window[static_cast<size_t>(row * w + c)] =
                static_cast<int16_t>(r.samples[static_cast<size_t>((y + row) * r.width + x + c)]);
    return window;
}

int64_t At(const std::vector<int64_t>& table, int64_t index) {
    return table[static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(table.size()) - 1))];
}

// Linear table, offsets and gains of one strip: the window in 32-bit values, back to 12 bits.
void Calibrate(const V30Params& p, std::vector<int64_t>& s, int64_t x, int64_t y, int64_t w, int64_t h,
               const Pads& pads, int64_t rasterWidth) {
    const auto length = static_cast<int64_t>(p.linear.size());
    std::vector<int64_t> wide(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const int64_t stored = static_cast<uint16_t>(static_cast<int16_t>(s[i]));
        wide[i] =
            stored >= length ? p.linearLimit : std::min<int64_t>(p.linear[static_cast<size_t>(stored)], p.linearLimit);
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
    const int32_t u = common::Log2(p.precisionScale);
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
            const int64_t gain =
                p.gains[static_cast<size_t>(map * mapLength + std::clamp<int64_t>(index, 0, mapLength - 1))];
            s[i] = std::min<int64_t>((gain * wide[i] + (int64_t{1} << (u + 6))) >> (u + 7), kCeiling);
        }
    }
}

uint32_t BalanceTables(const V30Params& p, std::array<std::vector<uint16_t>, 3>& tables) {
    const auto throughCurve = [&p](int64_t v) {
        if (p.neutralCurve.empty()) return v;
        const int64_t last = static_cast<int64_t>(p.neutralCurve.size()) - 1;
        return int64_t{p.neutralCurve[static_cast<size_t>(std::clamp<int64_t>(v, 0, last))]};
    };
    const int32_t entries = std::clamp(p.balanceMax + 1, 1, common::kTableEntries);
    const auto levels = static_cast<int32_t>(p.toneTable.size());
    return common::NeutralRamps(p.whiteBalance, throughCurve, entries, levels, tables);
}

void PutRows(Plane& plane, int32_t width, int32_t first, const Plane& rows) {
    std::copy(rows.begin(), rows.end(), plane.begin() + static_cast<ptrdiff_t>(first) * width);
}

// ---- defects, written from the sample offsets p[k] of the rules ----

struct Neighbourhood {
    Plane* strip;
    int64_t at;
    int64_t w;
    int64_t mirror;
    int64_t p(int64_t across, int64_t down) const {
        return (*strip)[static_cast<size_t>(at + down * w + mirror * across)];
    }
    void set(int64_t v) const {
        (*strip)[static_cast<size_t>(at)] = static_cast<int16_t>(std::clamp<int64_t>(v, 0, 32767));
    }
};

void Single(const Neighbourhood& n, const std::array<int32_t, 5>& lim) {
    auto p = [&](int64_t a, int64_t d) { return n.p(a, d); };
    const int64_t L = (3 * (p(-1, 1) + p(-1, -1) + 1) - p(-1, 2) - p(-1, -2) + 2 * p(-1, 0)) / 6;
    const int64_t R = (3 * (p(1, -1) + p(1, 1) + 1) - p(1, 2) - p(1, -2) + 2 * p(1, 0)) / 6;
    const int64_t dr = std::llabs(p(-2, 2) - p(-1, 1)) + std::llabs(p(1, 1) - p(2, 0)) +
                       std::llabs(p(-1, 1) - p(1, -1)) + std::llabs(p(-2, 0) - p(-1, -1)) +
                       std::llabs(p(1, -1) - p(2, -2));
    const int64_t dh = std::llabs(L - R) + std::llabs(p(-2, 0) - L) + std::llabs(R - p(2, 0)) +
                       std::llabs(p(-1, 1) - p(1, 1)) + std::llabs(p(-1, -1) - p(1, -1));
    const int64_t df = std::llabs(p(1, 1) - p(2, 2)) + std::llabs(p(-2, 0) - p(-1, 1)) +
                       std::llabs(p(-1, -1) - p(1, 1)) + std::llabs(p(1, -1) - p(2, 0)) +
                       std::llabs(p(-2, -2) - p(-1, -1));
    if (std::max({dr, dh, df}) < lim[0]) return n.set((p(-2, 0) + p(2, 0)) / 2);
    if (dh < dr && dh < df) {
        const int64_t v = std::llabs(2 * p(1, 0) - p(1, 2) - p(1, -2)) +
                          std::llabs(2 * p(-1, 0) - p(-1, 2) - p(-1, -2)) + std::llabs(p(1, -1) - p(1, 1)) +
                          std::llabs(p(-1, -1) - p(-1, 1));
        if (v <= lim[1]) return n.set((L + R) / 2);
        if (v > lim[2]) return n.set((p(-2, 0) + p(2, 0)) / 2);
        return n.set((21 * L + 21 * R - 5 * p(-2, 0) - 5 * p(2, 0) + 16) / 32);
    }
    if (dr < df) return n.set((21 * p(-1, 1) + 21 * p(1, -1) - 5 * p(2, -2) - 5 * p(-2, 2) + 16) / 32);
    n.set((21 * p(-1, -1) + 21 * p(1, 1) - 5 * p(-2, -2) - 5 * p(2, 2) + 16) / 32);
}

void Pair(const Neighbourhood& n, const std::array<int32_t, 5>& lim) {
    auto p = [&](int64_t a, int64_t d) { return n.p(a, d); };
    const int64_t ga =
        std::llabs(p(-2, 2) - p(-3, 1)) + std::llabs(p(2, 0) - p(1, -1)) + std::llabs(p(1, 1) - p(-2, -2));
    const int64_t gb =
        std::llabs(p(1, 1) - p(-3, 1)) + std::llabs(p(1, -1) - p(-3, -1)) + std::llabs(p(2, 0) - p(-2, 0));
    const int64_t gc =
        std::llabs(p(-2, -2) - p(-3, -1)) + std::llabs(p(2, 0) - p(1, 1)) + std::llabs(p(1, -1) - p(-2, 2));
    if (std::max({ga, gb, gc}) < lim[3]) return n.set((p(-2, 0) + p(2, 0)) / 2);
    if (std::min(ga, gc) <= gb) {
        if (ga < gc) return n.set((p(-2, -2) + 2 * p(1, 1) + 1) / 3);
        return n.set((p(-2, 2) + 2 * p(1, -1) + 1) / 3);
    }
    if (std::llabs(p(-3, -1) - p(-3, 1) - p(1, 1) + p(1, -1)) > lim[4]) return n.set((p(-2, 0) + p(2, 0)) / 2);
    n.set((p(-2, 2) + p(-2, -2) + 2 * p(1, -1) + 2 * p(1, 1) + 2) / 6);
}

void ColourSite(const Neighbourhood& n) {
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
                             const std::array<int32_t, 5>& limits) {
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
            for (int64_t r = 2; r <= rows - 3; ++r) Single({&strip, r * w + c, w, 1}, limits);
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
        for (int64_t r = c % 2 == 1 ? 2 : 3; r + 2 <= rows - 1; r += 2) ColourSite({&strip, r * w + c, w, 1});
    }
}

DevelopResult RefDevelopV30(const V21Raster& raster, const V30Params& p, uint32_t bufferBytes, int32_t rotation) {
    common::RenderSetup setup;
    const auto build = [&p](std::array<std::vector<uint16_t>, 3>& tables) { return BalanceTables(p, tables); };
    if (const uint32_t status = common::SetUpRender(p, bufferBytes, rotation, build, setup)) return {status, {}, {}};
    const common::StageModes& modes = setup.modes;
    const std::array<std::vector<uint16_t>, 3>& balance = setup.balance;
    const int32_t type = p.outputType;
    const int32_t s = p.subSample;
    const bool interpolated = s <= 1 && p.mosaic && !modes.passThrough;
    const int32_t sharpenMode = p.sharpenAmount == 0 ? 1 : interpolated ? 0 : (!p.mosaic && s == 1) ? 2 : 1;
    const int32_t c0 = sharpenMode == 1 ? 0 : 2;
    const bool chroma = interpolated && p.chroma;
    const int32_t c2 = chroma ? kChromaMargin : 0;

    const int32_t rowMargin = type != 0 ? 4 : 0;
    const int32_t columnMargin = type != 0 && s <= 1 && p.mosaic ? 4 : 0;
    const int32_t mr = rowMargin + c0 + c2, mc = columnMargin + c0 + c2;
    const common::Output output{type, setup.format, rotation, p.pad, p.padFill};
    const auto render = [&](size_t k, Colours& written, common::StripShape& shape) -> uint32_t {
        const auto [x, y, w, h] = common::StripRect(setup.plan, k, mr, mc);
        const int32_t innerColumns = w - 2 * mc, innerRows = h - 2 * mr;
        const int32_t bandRows = innerRows + 2 * (c0 + c2);
        Pads pads;
        std::vector<int64_t> wide = CopyWindow(raster, x, y, w, h, pads);
        Calibrate(p, wide, x, y, w, h, pads, raster.width);
        Plane strip(wide.size());
        for (size_t i = 0; i < wide.size(); ++i) strip[i] = Fit(wide[i]);
        if (!p.noise[1].empty()) RefSigmaNoise(strip, w, h, p.noise[0], p.noise[1], p.noise[2]);
        if (p.defectsEnabled && !p.defects.empty() && s == 1)
            RefCorrectColumnDefects(strip, w, h, x, p.mosaic, p.defects, p.defectLevelLimit, p.defectLimits);
        if (modes.balance) common::BalanceMosaic(strip, w, h, balance, static_cast<int64_t>(balance[0].size()));

        Colours planes;
        int32_t planeWidth = w;
        const int32_t outColumns = innerColumns / s, outRows = innerRows / s;
        const common::Band band{strip, rowMargin, w, bandRows, s, modes.passThrough, p.mosaic, outColumns, outRows};
        if (const uint32_t status = common::BandPlanes(band, modes.interpolation, p.flatThreshold, planes, planeWidth))
            return status;
        Plane& colour2 = planes.colour2;
        Plane& green = planes.green;
        Plane& colour3 = planes.colour3;
        if (chroma) {
            ChromaModel model;
            model.weightScale = p.chromaWeightScale;
            model.transform = p.chromaTransform;
            if (const uint32_t status = RefChromaFilter(model, colour2, green, colour3, w, bandRows)) return status;
        }
        if (sharpenMode != 1) {
            const int32_t rows = innerRows + 2 * c0;
            SharpenModel model =
                common::SharpenOf(planeWidth, rows, sharpenMode, p.sharpenPreset, p.sharpenAmount, p.coring);
            model.maximum = kCeiling;
            Plane a = common::Rows(colour2, planeWidth, c2, model.height);
            Plane b = common::Rows(green, planeWidth, c2, model.height);
            Plane c = common::Rows(colour3, planeWidth, c2, model.height);
            if (const uint32_t status = RefSharpen(model, a, b, c)) return status;
            PutRows(colour2, planeWidth, c2, a), PutRows(green, planeWidth, c2, b), PutRows(colour3, planeWidth, c2, c);
            // Single-plane data is one plane under three names.
            if (sharpenMode == 2) colour2 = colour3 = green;
        }
        common::RampPlanes(modes.ramp, setup.ramp, colour2, green, colour3, SIZE_MAX);
        // The colour stage works on the written rows only.
        const int32_t skip = c0 + c2;
        written.colour2 = common::Rows(colour2, planeWidth, skip, outRows);
        written.green = common::Rows(green, planeWidth, skip, outRows);
        written.colour3 = common::Rows(colour3, planeWidth, skip, outRows);
        if (modes.colour != 2 && modes.colour != 5) {
            ColourModel colour =
                common::ColourOf(modes.colour, modes.colourFlag, {p.colourA, p.colourB, p.toneTable, p.outputTable},
                                 outColumns, outRows, planeWidth);
            colour.firstLimit = static_cast<int32_t>(p.toneTable.size()) - 1;
            if (const uint32_t status = RefColourConvert(colour, written.colour2, written.green, written.colour3))
                return status;
        }
        shape = {planeWidth, outColumns, outRows, 0};
        return 0;
    };
    return common::DeliverStrips(setup.plan, output, render);
}

}  // namespace refmodels
