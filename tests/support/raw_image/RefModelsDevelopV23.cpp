// Reference model of the family-2 develop (variants A and B): the tone anchors and curves, the
// composed tone curve, the neutral gains and balance tables, and the window as one strip, cut
// into the render's strips, through the stage models, in 64-bit integers and plain doubles.
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/RefModelsDevelopShared.h"

namespace refmodels {

namespace {

constexpr uint32_t kCurveFault = 0x6F1A;
constexpr uint32_t kBadArgument = 0x410D;
constexpr int32_t kScale = 3613;
constexpr int32_t kTop = 3612;
constexpr int64_t kBalanceTop = 4092;

// The stages a type runs; a stage with mode 2 does nothing.
struct V23Modes {
    bool passThrough = false;
    int32_t output = 0;
    int32_t balance = 0;
    int32_t noise = 2;
    int32_t colour = 2;
    int32_t ramp = 2;
    bool shift = true;
    bool raw = false;
    bool tone = true;
};

uint32_t ModesOf(int32_t type, bool noiseOn, V23Modes& m) {
    m = V23Modes{};
    if (type == 0) {
        m.passThrough = true;
        m.output = 1;
        m.balance = 2;
        m.noise = 2;
        m.colour = 2;
        m.shift = false;
        m.raw = true;
        m.tone = false;
        return kOk;
    }
    if (type >= 4 && type <= 14) {
        m.output = 1;
        m.noise = noiseOn ? 1 : 2;
        m.colour = type <= 11 ? 3 : 2;
        m.ramp = type <= 11 ? 2 : 0;
        return kOk;
    }
    return kBadType;
}

// ---- tone curves ----

struct Points {
    std::vector<int64_t> x;
    std::vector<int64_t> y;
};

uint32_t Anchors(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g, int64_t x[5],
                 int64_t y[5]) {
    uint32_t status = kOk;
    if (b < a || b > c) {
        status = kCurveFault;
        b = b > c ? c - 200 : a + 200;
    }
    x[0] = a;
    x[1] = std::max(b - e, (a + b + 1) / 2);
    x[2] = b;
    x[3] = std::min(b + e, (b + c + 1) / 2);
    x[4] = c;
    y[0] = 0;
    y[1] = std::max(std::max<int64_t>(d - e * f, 0), (d + 2) / 4);
    y[2] = d;
    y[3] = d + std::min(e * f, (3 * (g - 1 - d) + 2) / 4);
    y[4] = g - 1;
    return status;
}

std::vector<int64_t> Sample(const Points& points, int64_t from, int64_t to, int64_t count) {
    const int64_t n = static_cast<int64_t>(points.x.size());
    std::vector<int64_t> out(static_cast<size_t>(count));
    int64_t index = 0;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t position = from + (count / 2 + i * (to - from)) / count;
        if (position < points.x[0]) {
            out[static_cast<size_t>(i)] = points.y[0];
            continue;
        }
        if (position > points.x.back()) {
            out[static_cast<size_t>(i)] = points.y.back();
            continue;
        }
        if (position > points.x[static_cast<size_t>(index + 1)]) ++index;
        index = std::min(index, n - 2);
        const int64_t x0 = points.x[static_cast<size_t>(index)], x1 = points.x[static_cast<size_t>(index + 1)];
        const int64_t y0 = points.y[static_cast<size_t>(index)], y1 = points.y[static_cast<size_t>(index + 1)];
        out[static_cast<size_t>(i)] = x1 == x0 ? y1 : y0 + ((y1 - y0) * (position - x0) + ((x1 - x0) >> 1)) / (x1 - x0);
    }
    return out;
}

int64_t Slope(int64_t xp, int64_t yp, int64_t xq, int64_t yq) {
    return ((yq - yp) * 512 + ((xq - xp) >> 1)) / (xq - xp);
}
int64_t Rise(int64_t s, int64_t dx) { return (s * dx + 256) >> 9; }

uint32_t MainCurve(int64_t black, int64_t reference, int64_t white, int64_t level, std::vector<int64_t>& out) {
    int64_t X[5], Y[5];
    if (const uint32_t status = Anchors(black, reference, white, level, 300, 1, kScale, X, Y)) return status;
    const int64_t A1 = (X[0] + X[1] + 1) / 2, A3 = (X[1] + X[2] + 1) / 2, A5 = (X[2] + X[3] + 1) / 2,
                  A7 = (X[3] + X[4] + 1) / 2;
    if (X[4] == X[2] || X[3] == X[2] || X[2] == X[0] || X[2] == X[1] || X[4] == A5 || A3 == X[0] || X[4] == X[3] ||
        X[1] == X[0])
        return kCurveFault;
    Points pts{{X[0], A1, X[1], A3, X[2], A5, X[3], A7, X[4]}, {Y[0], 0, Y[1], 0, Y[2], 0, Y[3], 0, Y[4]}};
    std::vector<int64_t>& y = pts.y;
    y[5] = (486 * (Y[2] + Rise(Slope(X[2], Y[2], X[3], Y[3]), A5 - X[2])) +
            26 * (Y[2] + Rise(Slope(X[2], Y[2], X[4], Y[4]), A5 - X[2])) + 256) >>
           9;
    y[3] = (512 * Y[2] - 486 * Rise(Slope(X[1], Y[1], X[2], Y[2]), X[2] - A3) -
            26 * Rise(Slope(X[0], Y[0], X[2], Y[2]), X[2] - A3) + 256) >>
           9;
    y[6] = (358 * Y[3] + 154 * (y[5] + Rise(Slope(A5, y[5], X[4], Y[4]), X[3] - A5)) + 256) >> 9;
    y[2] = (358 * Y[1] + 154 * (y[3] - Rise(Slope(X[0], Y[0], A3, y[3]), A3 - X[1])) + 256) >> 9;
    y[7] = Y[3] + Rise(Slope(X[3], Y[3], X[4], Y[4]), A7 - X[3]);
    y[1] = Y[1] - Rise(Slope(X[0], Y[0], X[1], Y[1]), X[1] - A1);
    if (level < reference) {
        for (size_t i = 0; i < 8; ++i) {
            const int64_t dx = pts.x[i + 1] - pts.x[i];
            if (dx == 0) return kCurveFault;
            if ((2 * (y[i + 1] - y[i]) + dx) / (2 * dx) > 10) y[i + 1] = y[i] + 10 * dx;
        }
    }
    out = Sample(pts, 0, kScale - 1, kScale);
    return kOk;
}

uint32_t ContrastCurve(int64_t level, std::vector<int64_t>& out) {
    int64_t X[5], Y[5];
    if (const uint32_t status = Anchors(0, level, kScale - 1, level, (8 * 300 + 5) / 10, 1, kScale, X, Y))
        return status;
    if (X[2] == X[1] || X[3] == X[2]) return kCurveFault;
    const int64_t A1 = (X[0] + X[1] + 1) >> 1, A5 = (X[3] + X[4] + 1) >> 1;
    const int64_t s1 = ((Y[2] - Y[1]) + ((X[2] - X[1] + 1) >> 1)) / (X[2] - X[1]);
    const int64_t s2 = ((Y[3] - Y[2]) + ((X[3] - X[2] + 1) >> 1)) / (X[3] - X[2]);
    const int64_t v = std::max(Y[1] + s1 * (A1 - X[1]), Y[0]);
    const int64_t w = std::min(Y[3] + s2 * (A5 - X[3]), Y[4]);
    Points pts{{X[0], A1, X[1], X[2], X[3], A5, X[4]},
               {Y[0], (Y[0] + 2 * v + Y[1] + 2) >> 2, Y[1], Y[2], Y[3], (Y[4] + 2 * w + Y[3] + 2) >> 2, Y[4]}};
    out = Sample(pts, 0, kScale - 1, kScale);
    return kOk;
}

// ---- balance ----

double Lookup(const std::vector<uint16_t>& table, double x) {
    if (table.empty() || !(x >= 0.0)) return 0.0;
    const auto last = static_cast<int64_t>(table.size()) - 1;
    const double whole = std::floor(x);
    if (whole >= static_cast<double>(last)) return table[static_cast<size_t>(last)];
    const auto i = static_cast<size_t>(whole);
    return table[i] + (x - whole) * (static_cast<double>(table[i + 1]) - table[i]);
}

// A matrix of (numerator, denominator) pairs whose first denominator is a power of two, applied in
// doubles and clipped.
void Apply(const std::array<int32_t, 18>& m, const double in[3], double out[3], double low, double high) {
    const double denominator = m[1];
    if (denominator <= 0 || (static_cast<int64_t>(denominator) & (static_cast<int64_t>(denominator) - 1)) != 0)
        throw std::invalid_argument("the model takes matrices over a power of two only");
    for (int i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (int j = 0; j < 3; ++j) sum += static_cast<double>(m[static_cast<size_t>(2 * (3 * i + j))]) * in[j];
        out[i] = std::clamp(sum / denominator, low, high);
    }
}

std::array<int32_t, 18> Over4096(const int32_t (&numerators)[9]) {
    std::array<int32_t, 18> m{};
    for (int i = 0; i < 9; ++i) {
        m[static_cast<size_t>(2 * i)] = numerators[i];
        m[static_cast<size_t>(2 * i + 1)] = 4096;
    }
    return m;
}

}  // namespace

uint32_t RefComposeToneCurve(const V23Params& p, std::vector<uint16_t>& curve) {
    if (p.outputTone.empty() || p.encode.empty() || p.decode.empty()) return kBadArgument;
    const int64_t reference = p.balanceMode == 5 ? p.tone.referenceOverride : p.tone.referenceLevel;
    std::vector<int64_t> main, contrast;
    if (const uint32_t status = MainCurve(p.tone.blackPoint, reference, p.tone.whitePoint, p.tone.referenceLevel, main))
        return status;
    if (const uint32_t status = ContrastCurve(p.tone.referenceLevel, contrast)) return status;
    curve.assign(common::kTableEntries, 0);
    for (int64_t k = 0; k < common::kTableEntries; ++k) {
        const int64_t encoded =
            std::min<int64_t>(p.encode[static_cast<size_t>(std::min<int64_t>(k, int64_t(p.encode.size()) - 1))], 4095);
        const int64_t m = std::clamp<int64_t>(main[static_cast<size_t>(std::min<int64_t>(encoded, kTop))], 0, kTop);
        const int64_t e = std::max<int64_t>(std::min<int64_t>(contrast[static_cast<size_t>(m)], 4095), 0);
        const int64_t d =
            e < static_cast<int64_t>(p.decode.size()) ? p.decode[static_cast<size_t>(e)] : p.decode.back();
        const int64_t index = std::min<int64_t>(std::min<int64_t>(d, 4095), int64_t(p.outputTone.size()) - 1);
        curve[static_cast<size_t>(k)] =
            static_cast<uint16_t>(std::min<int64_t>(p.outputTone[static_cast<size_t>(index)], 4095));
    }
    return kOk;
}

uint32_t RefNeutralGains(const V23Params& p, double gains[3]) {
    static constexpr int32_t kOpponent[9] = {1365, 1365, 1365, -1024, 2048, -1024, -2048, 0, 2048};
    static constexpr int32_t kInverse[9] = {4096, -2730, -4096, 4096, 5461, 0, 4096, -2730, 4096};
    double v[3], w[3], u[3], t[3];
    for (int k = 0; k < 3; ++k) v[k] = Lookup(p.encode, p.whiteBalance[static_cast<size_t>(k)]);
    Apply(Over4096(kOpponent), v, w, -32768, 32767);
    w[0] = 0.0;
    Apply(Over4096(kInverse), w, u, -32768, 32767);
    for (int k = 0; k < 3; ++k) t[k] = Lookup(p.decode, u[k] + p.tone.referenceLevel);
    const double reference =
        p.decode[static_cast<size_t>(std::min<int64_t>(p.tone.referenceLevel, int64_t(p.decode.size()) - 1))];
    uint32_t status = kOk;
    for (int k = 0; k < 3; ++k) {
        if (reference > 0.0 && t[k] > 0.0)
            gains[k] = reference / t[k];
        else
            status = kCurveFault;
    }
    if (p.model == 18 && p.balanceMode != 5) {
        const std::array<uint16_t, 3>& n = p.whiteBalance;
        if (n[0] == 0 || n[1] == 0 || n[2] == 0) return kCurveFault;
        const double m = std::max({double(n[0]), double(n[1]), double(n[2])});
        for (int k = 0; k < 3; ++k) gains[k] = m / n[static_cast<size_t>(k)];
    }
    return status;
}

uint32_t RefBalanceTables(const V23Params& p, bool fromToneTable, std::array<std::vector<uint16_t>, 3>& tables) {
    double gains[3] = {};
    if (const uint32_t status = RefNeutralGains(p, gains)) return status;
    for (int k = 0; k < 3; ++k) {
        std::vector<uint16_t>& table = tables[static_cast<size_t>(k)];
        if (fromToneTable && !p.mosaicTone.empty()) {
            table.assign(common::kTableEntries, 0);
            for (size_t i = 0; i < static_cast<size_t>(common::kTableEntries); ++i)
                table[i] = p.mosaicTone[std::min(i, p.mosaicTone.size() - 1)];
            if (gains[k] != 1.0) {
                const double q = std::trunc(gains[k] * 1000000.0) / 1000000.0;
                for (uint16_t& entry : table)
                    entry = static_cast<uint16_t>(std::clamp(std::trunc(q * entry + 0.5), 0.0, double(kBalanceTop)));
            }
        } else {
            table = RefRamp(common::kTableEntries, kBalanceTop, static_cast<float>(gains[k]));
        }
    }
    return kOk;
}

DevelopResult RefDevelopV23(const V23Raster& raster, const V23Params& p, uint32_t bufferBytes, int32_t rotation) {
    const int32_t type = p.outputType;
    const int32_t formatType = type == 2 || type == 3 ? 4 : type;
    common::Format format{};
    if (!common::FormatOf(formatType, 14, format) || !common::FormatOf(type, 14, format)) return {kBadType, {}, {}};
    V23Modes modes;
    if (const uint32_t status = ModesOf(formatType, !p.noise[1].empty(), modes)) return {status, {}, {}};
    if (!common::RightAngle(rotation)) return {kBadAngle, {}, {}};
    const int32_t s = p.subSample;
    const bool interpolated = s <= 1;
    const int32_t o = interpolated && p.sharpenDivisor != 0 ? 2 : 0;
    common::StripPlan plan;
    if (const uint32_t status = common::PlanStrips(common::WindowOf(p), bufferBytes, rotation, format, plan))
        return {status, {}, {}};
    std::array<std::vector<uint16_t>, 3> balance;
    if (const uint32_t status = RefBalanceTables(p, p.variantB, balance)) return {status, {}, {}};
    std::vector<uint16_t> curve;
    if (const uint32_t status = RefComposeToneCurve(p, curve)) return {status, {}, {}};
    const std::vector<uint16_t> ramp =
        modes.ramp == 0 ? RefRamp(std::max<int32_t>(static_cast<int32_t>(p.mosaicTone2.size()), 1), 0xFFFF, 1.0)
                        : std::vector<uint16_t>{};
    std::unique_ptr<RefInterpolateC> c;
    if (p.variantB && interpolated) c = std::make_unique<RefInterpolateC>(p.thresholdH, p.thresholdV);

    const int32_t rowMargin = type != 0 ? 4 : 0;
    const int32_t columnMargin = type != 0 && s <= 1 ? 4 : 0;
    const common::Output output{type, format, rotation, p.pad, p.padFill};
    const auto render = [&](size_t k, Colours& planes, common::StripShape& shape) -> uint32_t {
        const common::Rect rect = common::StripRect(plan, k, o + rowMargin, columnMargin);
        const auto [x, y, w, h] = rect;
        const int32_t innerColumns = w - 2 * columnMargin, innerRows = h - 2 * rowMargin;
        const size_t samples = static_cast<size_t>(w) * h;
        Plane strip = common::CopyStrip(raster, rect);
        if (modes.raw) common::MapPlane(strip, p.compand, samples);
        if (modes.shift)
            for (int16_t& v : strip)
                v = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<uint16_t>(v)) << 4));
        const bool toneApplied = p.variantB ? modes.noise != 2 : modes.tone;
        if (toneApplied) common::MapPlane(strip, p.mosaicTone, samples);
        if (modes.noise != 2 && !p.noise[1].empty()) RefSigmaNoise(strip, w, h, p.noise[0], p.noise[1], p.noise[2]);
        if (p.variantB && modes.noise != 2) common::MapPlane(strip, p.mosaicTone2, samples);

        Plane& colour2 = planes.colour2;
        Plane& green = planes.green;
        Plane& colour3 = planes.colour3;
        int32_t planeWidth = w;
        const int32_t outColumns = innerColumns / s, planeRows = innerRows / s;
        const common::Band band{strip, rowMargin, w, innerRows, s, modes.passThrough, true, outColumns, planeRows};
        if (modes.passThrough && s <= 1) {
            // The three planes are the band itself: sharpening adds its detail to it three times.
            Plane passed = common::Rows(strip, w, rowMargin, innerRows);
            if (o != 0) {
                const SharpenModel model =
                    common::SharpenOf(w, innerRows, 0, p.sharpenPreset, p.sharpenDivisor, p.coring);
                if (const uint32_t status = RefSharpen(model, passed, passed, passed)) return status;
            }
            green = colour2 = colour3 = passed;
        } else if (!common::SplitBand(band, planes, planeWidth)) {
            BandModel model;
            model.raster = &strip;
            model.bandRow = rowMargin;
            model.rows = innerRows;
            model.width = w;
            model.mode = modes.output;
            const uint32_t status = c ? c->Band(model, planes) : RefInterpolateB(model, p.flatThreshold, planes);
            if (status != 0) return status;
        }

        if (o != 0 && !modes.passThrough) {
            const SharpenModel model =
                common::SharpenOf(planeWidth, planeRows, 0, p.sharpenPreset, p.sharpenDivisor, p.coring);
            if (const uint32_t status = RefSharpen(model, colour2, green, colour3)) return status;
        }
        const size_t planeSamples = static_cast<size_t>(planeWidth) * planeRows;
        if (modes.balance != 2) {
            const int64_t length = std::min<int64_t>(static_cast<int64_t>(p.mosaicTone.size()), common::kTableEntries);
            Plane* toned[3] = {&colour2, &green, &colour3};
            for (int t = 0; t < 3; ++t)
                for (size_t i = 0; i < planeSamples; ++i)
                    (*toned[t])[i] = common::Lookup(balance[static_cast<size_t>(t)], (*toned[t])[i], length);
        }
        if (modes.colour != 2) {
            ColourModel colour = common::ColourOf(modes.colour, 1, {p.colourA, p.colourB, curve, p.colourOutput},
                                                  outColumns, planeRows, planeWidth);
            colour.firstLimit = 4095;
            if (const uint32_t status = RefColourConvert(colour, colour2, green, colour3)) return status;
        }
        common::RampPlanes(modes.ramp, ramp, colour2, green, colour3, planeSamples);
        shape = {planeWidth, outColumns, planeRows - 2 * o, o};
        return 0;
    };
    return common::DeliverStrips(plan, output, render);
}

}  // namespace refmodels
