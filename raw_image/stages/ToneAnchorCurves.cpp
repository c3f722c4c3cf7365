#include "raw_image/stages/ToneAnchorCurves.h"

#include <algorithm>
#include <memory>
#include <new>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int64_t kSteepest = 10;

struct Point {
    int64_t x;
    int64_t y;
};

// A slope with 9 fraction bits, the division truncating.
int64_t Slope(Point p, Point q) { return ((q.y - p.y) * 512 + ((q.x - p.x) >> 1)) / (q.x - p.x); }

// The rise of a slope over dx, rounded by 256 and shifted back.
int64_t Rise(int64_t slope, int64_t dx) { return (slope * dx + 256) >> 9; }

}  // namespace

SdkStatus PlaceToneAnchors(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                           ToneAnchors& anchors)
{
    SdkStatus status = sdk_status::kOk;
    if (b < a || b > c) {
        status = sdk_status::kCurveFault;
        b = b > c ? c - 200 : a + 200;
    }
    anchors.x[0] = a;
    anchors.x[1] = std::max(b - e, (a + b + 1) / 2);
    anchors.x[2] = b;
    anchors.x[3] = std::min(b + e, (b + c + 1) / 2);
    anchors.x[4] = c;
    anchors.y[0] = 0;
    anchors.y[1] = std::max(std::max(d - e * f, 0), (d + 2) / 4);
    anchors.y[2] = d;
    anchors.y[3] = d + std::min(e * f, (3 * (g - 1 - d) + 2) / 4);
    anchors.y[4] = g - 1;
    return status;
}

SdkStatus BuildToneCurve(int32_t black, int32_t reference, int32_t white, int32_t level, int32_t spread,
                         int32_t strength, int32_t count, int32_t* out)
{
    ToneAnchors anchors;
    if (const SdkStatus status = PlaceToneAnchors(black, reference, white, level, spread, strength, count, anchors))
        return status;
    const int64_t X0 = anchors.x[0], X1 = anchors.x[1], X2 = anchors.x[2], X3 = anchors.x[3], X4 = anchors.x[4];
    const int64_t Y0 = anchors.y[0], Y1 = anchors.y[1], Y2 = anchors.y[2], Y3 = anchors.y[3], Y4 = anchors.y[4];
    const int64_t A1 = (X0 + X1 + 1) / 2, A3 = (X1 + X2 + 1) / 2, A5 = (X2 + X3 + 1) / 2, A7 = (X3 + X4 + 1) / 2;
    if (X4 == X2 || X3 == X2 || X2 == X0 || X2 == X1 || X4 == A5 || A3 == X0 || X4 == X3 || X1 == X0)
        return sdk_status::kCurveFault;
    int64_t x[9] = {X0, A1, X1, A3, X2, A5, X3, A7, X4};
    int64_t y[9] = {Y0, 0, Y1, 0, Y2, 0, Y3, 0, Y4};
    y[5] = (486 * (Y2 + Rise(Slope({X2, Y2}, {X3, Y3}), A5 - X2)) +
            26 * (Y2 + Rise(Slope({X2, Y2}, {X4, Y4}), A5 - X2)) + 256) >>
           9;
    y[3] = (512 * Y2 - 486 * Rise(Slope({X1, Y1}, {X2, Y2}), X2 - A3) - 26 * Rise(Slope({X0, Y0}, {X2, Y2}), X2 - A3) +
            256) >>
           9;
    y[6] = (358 * Y3 + 154 * (y[5] + Rise(Slope({A5, y[5]}, {X4, Y4}), X3 - A5)) + 256) >> 9;
    y[2] = (358 * Y1 + 154 * (y[3] - Rise(Slope({X0, Y0}, {A3, y[3]}), A3 - X1)) + 256) >> 9;
    y[7] = Y3 + Rise(Slope({X3, Y3}, {X4, Y4}), A7 - X3);
    y[1] = Y1 - Rise(Slope({X0, Y0}, {X1, Y1}), X1 - A1);
    if (level < reference) {
        for (int i = 0; i < 8; ++i) {
            const int64_t dx = x[i + 1] - x[i];
            if (dx == 0) return sdk_status::kCurveFault;
            if ((2 * (y[i + 1] - y[i]) + dx) / (2 * dx) > kSteepest) y[i + 1] = y[i] + kSteepest * dx;
        }
    }
    int32_t xs[9], ys[9];
    for (int i = 0; i < 9; ++i) {
        xs[i] = static_cast<int32_t>(x[i]);
        ys[i] = static_cast<int32_t>(y[i]);
    }
    return SampleCurve(xs, ys, 9, 0, count - 1, count, out);
}

SdkStatus BuildContrastCurve(int32_t level, int32_t spread, int32_t strength, int32_t count, int32_t* out)
{
    ToneAnchors anchors;
    if (const SdkStatus status =
            PlaceToneAnchors(0, level, count - 1, level, (8 * spread + 5) / 10, strength, count, anchors))
        return status;
    const int32_t X0 = anchors.x[0], X1 = anchors.x[1], X2 = anchors.x[2], X3 = anchors.x[3], X4 = anchors.x[4];
    const int32_t Y0 = anchors.y[0], Y1 = anchors.y[1], Y2 = anchors.y[2], Y3 = anchors.y[3], Y4 = anchors.y[4];
    if (X2 == X1 || X3 == X2) return sdk_status::kCurveFault;
    const int32_t A1 = (X0 + X1 + 1) >> 1, A5 = (X3 + X4 + 1) >> 1;
    const int32_t s1 = ((Y2 - Y1) + ((X2 - X1 + 1) >> 1)) / (X2 - X1);
    const int32_t s2 = ((Y3 - Y2) + ((X3 - X2 + 1) >> 1)) / (X3 - X2);
    int32_t v = Y1 + s1 * (A1 - X1);
    if (strength >= 1 && v < Y0) v = Y0;
    int32_t w = Y3 + s2 * (A5 - X3);
    if (strength >= 1 && w > Y4) w = Y4;
    const int32_t xs[7] = {X0, A1, X1, X2, X3, A5, X4};
    const int32_t ys[7] = {Y0, (Y0 + 2 * v + Y1 + 2) >> 2, Y1, Y2, Y3, (Y4 + 2 * w + Y3 + 2) >> 2, Y4};
    return SampleCurve(xs, ys, 7, 0, count - 1, count, out);
}

SdkStatus SampleCurve(const int32_t* xs, const int32_t* ys, int32_t n, int32_t from, int32_t to, int32_t count,
                      int32_t* out)
{
    if (to < from || count <= 0 || n < 2) return sdk_status::kCurveFault;
    std::unique_ptr<int32_t[]> positions(new (std::nothrow) int32_t[static_cast<size_t>(count)]);
    if (!positions) return sdk_status::kNoMemory;
    for (int32_t i = 0; i < count; ++i)
        positions[static_cast<size_t>(i)] =
            static_cast<int32_t>(from + (int64_t{count / 2} + int64_t{i} * (to - from)) / count);
    EvaluateCurve(xs, ys, n, positions.get(), out, count);
    return sdk_status::kOk;
}

void EvaluateCurve(const int32_t* xs, const int32_t* ys, int32_t n, const int32_t* positions, int32_t* out,
                   int32_t count)
{
    int32_t index = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int64_t p = positions[k];
        if (p < xs[0]) {
            out[k] = ys[0];
            continue;
        }
        if (p > xs[n - 1]) {
            out[k] = ys[n - 1];
            continue;
        }
        if (p > xs[index + 1]) ++index;
        index = std::min(index, n - 2);
        const int64_t x0 = xs[index], x1 = xs[index + 1], y0 = ys[index], y1 = ys[index + 1];
        // Coincident points have no slope between them: the later one holds.
        out[k] = x1 == x0 ? static_cast<int32_t>(y1)
                          : static_cast<int32_t>(y0 + ((y1 - y0) * (p - x0) + ((x1 - x0) >> 1)) / (x1 - x0));
    }
}

}  // namespace TethrixSdk
