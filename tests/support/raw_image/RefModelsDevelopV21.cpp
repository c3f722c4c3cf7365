// Reference model of the V21 develop: the window as one strip, cut into the render's strips, read
// from the raster with its margins, calibrated, balanced, interpolated, sharpened and converted by the stage
// models, in 64-bit integers.
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/RefModelsDevelopShared.h"

namespace refmodels {

namespace {

int16_t Wrap16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

int16_t Saturate16(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767)); }

uint32_t BuildBalance(const V21Params& p, std::array<std::vector<uint16_t>, 3>& tables) {
    const auto linearised = [&p](int64_t v) {
        if (!p.linearise) return v;
        return int64_t{p.compand[std::clamp<int64_t>(std::min<int64_t>(v, 32767), 0, int64_t(p.compand.size()) - 1)]};
    };
    return common::NeutralRamps(p.whiteBalance, linearised, common::kTableEntries,
                                static_cast<int32_t>(p.toneTable.size()), tables);
}

// The gain maps walked in 2 x 2 cells from raster column x and row y, as the gain stage walks
// them: one gain per block, the column phase restarting at 0 when it passes the block.
void ApplyGains(const V21Params& p, Plane& plane, int32_t width, int32_t rows, int32_t x, int32_t y, int32_t maximum,
                int32_t scale, int32_t rasterWidth) {
    const int32_t bw = p.gainBlockWidth, bh = p.gainBlockHeight;
    const int64_t length = static_cast<int64_t>(p.gains.size() / 4);
    const int32_t u = common::Log2(scale);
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
void Calibrate(const V21Params& p, Plane& strip, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cutTop,
               int32_t rasterWidth) {
    const auto last = static_cast<int64_t>(p.compand.size()) - 1;
    for (int16_t& v : strip) v = static_cast<int16_t>(p.compand[std::clamp<int64_t>(v, 0, last)]);
    if (!p.noise[1].empty()) RefSigmaNoise(strip, w, h, p.noise[0], p.noise[1], p.noise[2]);
    const bool offsets = !p.rowOffsets.empty() && !p.compand.empty();
    const int32_t scale = offsets ? p.precisionScale : 1;
    const int32_t shift = common::Log2(scale);
    for (int16_t& v : strip) v = Wrap16(int64_t{static_cast<uint16_t>(v)} << shift);

    const int64_t top = p.compand.empty() ? 0 : p.compand.back();
    const int32_t rows = h - 2 * cutTop;
    if (rows <= 0) return;
    Plane body(strip.begin() + static_cast<ptrdiff_t>(cutTop) * w,
               strip.begin() + static_cast<ptrdiff_t>(cutTop + rows) * w);
    if (offsets) {
        const int64_t maximum = std::max<int64_t>(Wrap16(top * scale), 0);
        const auto rowCount = static_cast<int64_t>(p.rowOffsets.size());
        const auto columnCount = static_cast<int64_t>(p.columnOffsets.size());
        for (int32_t r = 0; r < rows; ++r) {
            const int64_t rowOffset =
                p.rowOffsets[static_cast<size_t>(std::clamp<int64_t>(int64_t{y} + cutTop + r, 0, rowCount - 1))];
            for (int32_t c = 0; c < w; ++c) {
                const int64_t columnOffset =
                    columnCount == 0
                        ? 0
                        : p.columnOffsets[static_cast<size_t>(std::clamp<int64_t>(int64_t{x} + c, 0, columnCount - 1))];
                int16_t& v = body[static_cast<size_t>(r) * w + c];
                v = static_cast<int16_t>(std::clamp<int64_t>(Wrap16(v + rowOffset + columnOffset), 0, maximum));
            }
        }
    }
    if (!p.gains.empty()) {
        ApplyGains(p, body, w, rows, x, y + cutTop, static_cast<int32_t>(top), scale, rasterWidth);
    } else if (scale == 8) {
        for (int16_t& v : body) v = Saturate16(std::min<int64_t>((int64_t{v} + 1) / 8, top));
    } else {
        for (int16_t& v : body)
            v = static_cast<int16_t>(std::clamp<int64_t>(int64_t{v} >> shift, -32768, std::max<int64_t>(top, 0)));
    }
    std::copy(body.begin(), body.end(), strip.begin() + static_cast<ptrdiff_t>(cutTop) * w);
}

}  // namespace

DevelopResult RefDevelopV21(const V21Raster& raster, const V21Params& p, uint32_t bufferBytes, int32_t rotation) {
    common::RenderSetup setup;
    const auto build = [&p](std::array<std::vector<uint16_t>, 3>& tables) { return BuildBalance(p, tables); };
    if (const uint32_t status = common::SetUpRender(p, bufferBytes, rotation, build, setup)) return {status, {}, {}};
    const common::StageModes& modes = setup.modes;
    const int32_t type = p.outputType;
    const int32_t s = p.subSample;
    // Raw output is the calibrated mosaic, never sharpened.
    const bool interpolated = s <= 1 && p.mosaic && !modes.passThrough;
    const bool sharpen = interpolated && p.sharpen;
    const int32_t o = sharpen ? 2 : 0;
    const int64_t top = p.compand.empty() ? 0 : p.compand.back();
    const int64_t balanceLength = std::clamp<int64_t>(top + 1, 1, common::kTableEntries);

    const int32_t rowMargin = type != 0 ? 4 : 0;
    const int32_t columnMargin = type != 0 && s <= 1 && p.mosaic ? 4 : 0;
    const common::Output output{type, setup.format, rotation, p.pad, p.padFill};
    const auto render = [&](size_t k, Colours& planes, common::StripShape& shape) -> uint32_t {
        const common::Rect rect = common::StripRect(setup.plan, k, o + rowMargin, columnMargin);
        const auto [x, y, w, h] = rect;
        const int32_t innerColumns = w - 2 * columnMargin, innerRows = h - 2 * rowMargin;
        Plane strip = common::CopyStrip(raster, rect);
        const int32_t cutTop = static_cast<int32_t>(std::clamp<int64_t>(-int64_t{y}, 0, h));
        Calibrate(p, strip, x, y, w, h, cutTop, static_cast<int32_t>(raster.width));
        if (modes.balance) common::BalanceMosaic(strip, w, h, setup.balance, balanceLength);

        int32_t planeWidth = w;
        const int32_t outColumns = innerColumns / s, planeRows = innerRows / s;
        const common::Band band{strip, rowMargin, w, innerRows, s, modes.passThrough, p.mosaic, outColumns, planeRows};
        if (const uint32_t status = common::BandPlanes(band, modes.interpolation, p.flatThreshold, planes, planeWidth))
            return status;
        Plane& colour2 = planes.colour2;
        Plane& green = planes.green;
        Plane& colour3 = planes.colour3;
        if (sharpen) {
            const SharpenModel model =
                common::SharpenOf(planeWidth, planeRows, 0, p.sharpenPreset, p.sharpenDivisor, p.coring);
            if (const uint32_t status = RefSharpen(model, colour2, green, colour3)) return status;
        }
        const size_t planeSamples = static_cast<size_t>(planeWidth) * planeRows;
        common::RampPlanes(modes.ramp, setup.ramp, colour2, green, colour3, planeSamples);
        if (modes.colour != 2 && modes.colour != 5) {
            ColourModel colour =
                common::ColourOf(modes.colour, modes.colourFlag, {p.colourA, p.colourB, p.toneTable, p.outputTable},
                                 outColumns, planeRows, planeWidth);
            colour.firstLimit = static_cast<int32_t>(p.toneTable.size()) - 1;
            if (const uint32_t status = RefColourConvert(colour, colour2, green, colour3)) return status;
        }
        shape = {planeWidth, outColumns, planeRows - 2 * o, o};
        return 0;
    };
    return common::DeliverStrips(setup.plan, output, render);
}

}  // namespace refmodels
