// The kernel of a compiled pipeline over eight pixels at a time. Each kernel source includes it
// inside a namespace of its own, after defining Gather (float table lookups), so that the two
// instruction sets never share an inline function. Only IEEE single-precision operations in a
// fixed order, no fused multiply-add: every instruction set gives the same bits. It calls no
// inline function of a library header (std::cbrt(float) is one): the AVX2 source would emit its
// own copy of it, and the linker could keep that copy for the whole program, which then stops
// on a processor without AVX2.
// Needs: <cstring>, <cstdint>, "platform/colour/PipelineStage.h", the vector types F8 (8 floats)
// and I8 (8 int32_t), and F8 Gather(const float* base, I8 index).

inline F8 Splat(float v) { return F8{v, v, v, v, v, v, v, v}; }
inline I8 SplatI(int32_t v) { return I8{v, v, v, v, v, v, v, v}; }
// Vector casts between types of one size keep the bits.
inline F8 AsFloat(I8 v) { return (F8)v; }
inline I8 AsInt(F8 v) { return (I8)v; }
inline F8 Select(I8 mask, F8 a, F8 b) { return AsFloat((mask & AsInt(a)) | (~mask & AsInt(b))); }
inline I8 SelectI(I8 mask, I8 a, I8 b) { return (mask & a) | (~mask & b); }
inline F8 Min(F8 a, F8 b) { return Select(a < b, a, b); }
inline F8 Max(F8 a, F8 b) { return Select(a > b, a, b); }
inline I8 MinI(I8 a, I8 b) { return SelectI(a < b, a, b); }
// Held to [lo, hi]; NaN becomes lo.
inline F8 Clamp(F8 v, float lo, float hi) {
    v = Select(v > Splat(lo), v, Splat(lo));
    return Select(v < Splat(hi), v, Splat(hi));
}
inline I8 Truncate(F8 v) { return __builtin_convertvector(v, I8); }
inline F8 ToFloat(I8 v) { return __builtin_convertvector(v, F8); }

// Any lane not set.
inline bool AnyClear(I8 mask) {
    int32_t all = -1;
    for (int lane = 0; lane < 8; ++lane) all &= mask[lane];
    return all == 0;
}

// lcms2's 16-bit code of a value (half up, saturated).
inline I8 Quantise(F8 v) { return Truncate(Clamp(v * Splat(65535.0f) + Splat(0.5f), 0.0f, 65535.0f)); }

inline F8 TabulatedCurve(F8 v, const float* table, float scale, int32_t lastCell) {
    const F8 position = ToFloat(Quantise(v)) * Splat(scale);
    const I8 cell = MinI(Truncate(position), SplatI(lastCell));
    const F8 rest = position - ToFloat(cell);
    const F8 low = Gather(table, cell);
    const F8 high = Gather(table + 1, cell);
    return low + rest * (high - low);
}

// Between two table entries the float's mantissa runs linearly: interpolation in the value.
inline F8 SmoothCurve(F8 v, const float* table, const cmsToneCurve* formula) {
    const I8 inside = (v >= Splat(1.0f / 16777216.0f)) & (v < Splat(256.0f));
    const F8 safe = Select(inside, v, Splat(1.0f));
    const I8 offset = AsInt(safe) - SplatI(int32_t(kSmoothLowBits));
    const I8 cell = offset >> kSmoothShift;
    const F8 rest = ToFloat(offset & SplatI((1 << kSmoothShift) - 1)) * Splat(1.0f / float(1 << kSmoothShift));
    const F8 low = Gather(table, cell);
    const F8 high = Gather(table + 1, cell);
    F8 out = low + rest * (high - low);
    if (AnyClear(inside)) {
        for (int lane = 0; lane < 8; ++lane) {
            if (!inside[lane]) out[lane] = cmsEvalToneCurveFloat(formula, v[lane]);
        }
    }
    return out;
}

inline void Curves(const CompiledPipeline::Stage& s, F8 c[3]) {
    for (int k = 0; k < 3; ++k) {
        switch (s.curve[k]) {
            case CurveKind::kPass:
                break;
            case CurveKind::kQuantise:
                c[k] = ToFloat(Quantise(c[k])) * Splat(1.0f / 65535.0f);
                break;
            case CurveKind::kTabulated:
                c[k] = TabulatedCurve(c[k], s.table[k], s.entriesScale[k], s.lastCell[k]);
                break;
            case CurveKind::kSmooth:
                c[k] = SmoothCurve(c[k], s.table[k], s.formula[k]);
                break;
        }
    }
}

inline void Matrix(const CompiledPipeline::Stage& s, F8 c[3]) {
    F8 out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = c[0] * Splat(s.matrix[3 * i]) + c[1] * Splat(s.matrix[3 * i + 1]) + c[2] * Splat(s.matrix[3 * i + 2]) +
                 Splat(s.offset[i]);
    }
    for (int i = 0; i < 3; ++i) c[i] = out[i];
}

// Tetrahedral interpolation as lcms2 does it on its 16-bit grids: the inputs quantised to 16
// bits, the cell split along its main diagonal, the vertices walked from the corner in the
// order of the fractions.
inline void Table3D(const CompiledPipeline::Stage& s, F8 c[3]) {
    F8 rest[3];
    I8 base = SplatI(0);
    I8 step[3];
    for (int k = 0; k < 3; ++k) {
        const F8 position = ToFloat(Quantise(c[k])) * Splat(float(s.domain[k]) / 65535.0f);
        const I8 cell = MinI(Truncate(position), SplatI(s.domain[k] - 1));
        rest[k] = position - ToFloat(cell);
        base += cell * SplatI(s.stride[k]);
        step[k] = SplatI(s.stride[k]);
    }
    const F8 rx = rest[0], ry = rest[1], rz = rest[2];
    const I8 xFirst = (rx >= ry) & (rx >= rz);
    const I8 yFirst = ~xFirst & (ry >= rz);
    const I8 largestStep = SelectI(xFirst, step[0], SelectI(yFirst, step[1], step[2]));
    const I8 zLast = (rz <= rx) & (rz <= ry);
    const I8 yLast = ~zLast & (ry <= rx);
    const I8 smallestStep = SelectI(zLast, step[2], SelectI(yLast, step[1], step[0]));
    const F8 largest = Max(rx, Max(ry, rz));
    const F8 smallest = Min(rx, Min(ry, rz));
    const F8 middle = Max(Min(rx, ry), Min(Max(rx, ry), rz));
    const I8 v0 = base;
    const I8 v1 = base + largestStep;
    const I8 v3 = base + step[0] + step[1] + step[2];
    const I8 v2 = v3 - smallestStep;
    for (int k = 0; k < 3; ++k) {
        const float* nodes = s.nodes + k;
        const F8 n0 = Gather(nodes, v0), n1 = Gather(nodes, v1), n2 = Gather(nodes, v2), n3 = Gather(nodes, v3);
        c[k] = n0 + (n1 - n0) * largest + (n2 - n1) * middle + (n3 - n2) * smallest;
    }
}

// A grid of two points a side: its eight corners picked by the order of the fractions.
inline void UnitTable3D(const CompiledPipeline::Stage& s, F8 c[3]) {
    F8 r[3];
    for (int k = 0; k < 3; ++k) r[k] = ToFloat(Quantise(c[k])) * Splat(1.0f / 65535.0f);
    const F8 rx = r[0], ry = r[1], rz = r[2];
    const I8 xFirst = (rx >= ry) & (rx >= rz);
    const I8 yFirst = ~xFirst & (ry >= rz);
    const I8 zLast = (rz <= rx) & (rz <= ry);
    const I8 yLast = ~zLast & (ry <= rx);
    const F8 largest = Max(rx, Max(ry, rz));
    const F8 smallest = Min(rx, Min(ry, rz));
    const F8 middle = Max(Min(rx, ry), Min(Max(rx, ry), rz));
    for (int k = 0; k < 3; ++k) {
        const F8 n0 = Splat(s.corners[0][k]);
        const F8 n1 =
            Select(xFirst, Splat(s.corners[1][k]), Select(yFirst, Splat(s.corners[2][k]), Splat(s.corners[4][k])));
        const F8 n2 =
            Select(zLast, Splat(s.corners[3][k]), Select(yLast, Splat(s.corners[5][k]), Splat(s.corners[6][k])));
        const F8 n3 = Splat(s.corners[7][k]);
        c[k] = n0 + (n1 - n0) * largest + (n2 - n1) * middle + (n3 - n2) * smallest;
    }
}

// t^(1/3) from the table for t in [2^-7, 4), the library's cube root elsewhere.
inline F8 CubeRoot(F8 t, const float* table) {
    const I8 inside = (t >= Splat(1.0f / 128.0f)) & (t < Splat(4.0f));
    const F8 safe = Select(inside, t, Splat(1.0f));
    const I8 offset = AsInt(safe) - SplatI(int32_t(kCubeRootLowBits));
    const I8 cell = offset >> kSmoothShift;
    const F8 rest = ToFloat(offset & SplatI((1 << kSmoothShift) - 1)) * Splat(1.0f / float(1 << kSmoothShift));
    const F8 low = Gather(table, cell);
    const F8 high = Gather(table + 1, cell);
    F8 out = low + rest * (high - low);
    if (AnyClear(inside)) {
        for (int lane = 0; lane < 8; ++lane) {
            if (!inside[lane]) out[lane] = cbrtf(t[lane]);
        }
    }
    return out;
}

inline F8 LabF(F8 t, const float* cubeRoots) {
    const float limit = (24.0f / 116.0f) * (24.0f / 116.0f) * (24.0f / 116.0f);
    const F8 linear = t * Splat(841.0f / 108.0f) + Splat(16.0f / 116.0f);
    const I8 small = t <= Splat(limit);
    return Select(small, linear, CubeRoot(Select(small, Splat(1.0f), t), cubeRoots));
}

inline F8 LabFInverse(F8 t) {
    const F8 linear = (t - Splat(16.0f / 116.0f)) * Splat(108.0f / 841.0f);
    return Select(t <= Splat(24.0f / 116.0f), linear, t * t * t);
}

inline void XyzToLab(const CompiledPipeline::Stage& s, F8 c[3]) {
    F8 f[3];
    for (int k = 0; k < 3; ++k) f[k] = LabF(c[k] * Splat(kMaxEncodableXyz / kD50[k]), s.table[0]);
    const F8 l = Splat(116.0f) * f[1] - Splat(16.0f);
    const F8 a = Splat(500.0f) * (f[0] - f[1]);
    const F8 b = Splat(200.0f) * (f[1] - f[2]);
    c[0] = l * Splat(1.0f / 100.0f);
    c[1] = (a + Splat(128.0f)) * Splat(1.0f / 255.0f);
    c[2] = (b + Splat(128.0f)) * Splat(1.0f / 255.0f);
}

inline void LabToXyz(F8 c[3]) {
    const F8 l = c[0] * Splat(100.0f);
    const F8 a = c[1] * Splat(255.0f) - Splat(128.0f);
    const F8 b = c[2] * Splat(255.0f) - Splat(128.0f);
    const F8 fy = (l + Splat(16.0f)) * Splat(1.0f / 116.0f);
    const F8 fx = fy + Splat(0.002f) * a;
    const F8 fz = fy - Splat(0.005f) * b;
    const F8 f[3] = {fx, fy, fz};
    for (int k = 0; k < 3; ++k) c[k] = LabFInverse(f[k]) * Splat(kD50[k] / kMaxEncodableXyz);
}

inline void RunStages(const CompiledPipeline::Stage* stages, size_t count, float* const planes[3], size_t pixels) {
    for (size_t at = 0; at < pixels; at += 8) {
        F8 c[3];
        for (int k = 0; k < 3; ++k) std::memcpy(&c[k], planes[k] + at, sizeof(F8));
        for (size_t i = 0; i < count; ++i) {
            const CompiledPipeline::Stage& s = stages[i];
            switch (s.kind) {
                case StageKind::kCurves:
                    Curves(s, c);
                    break;
                case StageKind::kMatrix:
                    Matrix(s, c);
                    break;
                case StageKind::kTable3D:
                    Table3D(s, c);
                    break;
                case StageKind::kUnitTable3D:
                    UnitTable3D(s, c);
                    break;
                case StageKind::kXyzToLab:
                    XyzToLab(s, c);
                    break;
                case StageKind::kLabToXyz:
                    LabToXyz(c);
                    break;
            }
        }
        for (int k = 0; k < 3; ++k) std::memcpy(planes[k] + at, &c[k], sizeof(F8));
    }
}
