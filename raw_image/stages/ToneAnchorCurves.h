#pragma once
// The integer tone curves of the family-2 develop: five anchors placed around a reference on the
// tone scale, a smooth main curve through nine points and a contrast curve through seven, both
// sampled as piecewise-linear curves. Every step is integer arithmetic with truncating division
// and arithmetic shifts, so the curves are the same on every machine.
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct ToneAnchors {
    int32_t x[5] = {};
    int32_t y[5] = {};
};

// Anchors of a curve from a (black) over b (reference) to c (white) on a scale of g values, with
// the reference mapped to d and a spread e of strength f. 0x6F1A when b is not within a..c (it is
// then moved 200 inside the range and the anchors are built all the same).
SdkStatus PlaceToneAnchors(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                           ToneAnchors& anchors);

// The main curve of `count` samples (from 0 to count - 1): 0x6F1A for misplaced or coincident
// control points, 0x410C without memory for the sample positions. Where the level lies below the
// reference, no segment rises steeper than 10.
SdkStatus BuildToneCurve(int32_t black, int32_t reference, int32_t white, int32_t level, int32_t spread,
                         int32_t strength, int32_t count, int32_t* out);

// The contrast curve through (level, level) of `count` samples.
SdkStatus BuildContrastCurve(int32_t level, int32_t spread, int32_t strength, int32_t count, int32_t* out);

// Samples the curve through n points at `count` positions spread from `from` to `to`; 0x6F1A when
// the range runs backwards or count is 0.
SdkStatus SampleCurve(const int32_t* xs, const int32_t* ys, int32_t n, int32_t from, int32_t to, int32_t count,
                      int32_t* out);

// The curve's value at each position, in order (positions ascend; the segment moves on by at most
// one per position).
void EvaluateCurve(const int32_t* xs, const int32_t* ys, int32_t n, const int32_t* positions, int32_t* out,
                   int32_t count);

}  // namespace TethrixSdk
