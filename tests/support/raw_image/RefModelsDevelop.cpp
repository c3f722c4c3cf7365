// Reference models of the plain develop: tables and tone curves, the output formats, the 8-bit
// unpacking, the sensor corrections, the reduced mosaics, the colour conversion and the whole
// plain render. Whole planes in 64-bit integers; every value checked against the width the
// product keeps it in.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/RefModelsDevelopShared.h"

namespace refmodels {

namespace {

constexpr uint32_t kFileMissing = 2;

int64_t Check(int64_t value, int64_t low, int64_t high, const char* what) {
    if (value < low || value > high) throw RefOverflow(std::string(what) + " out of range: " + std::to_string(value));
    return value;
}

int64_t Floor2(int64_t value, int32_t bits) {
    const int64_t d = int64_t{1} << bits;
    return value >= 0 ? value / d : -((-value + d - 1) / d);
}

uint16_t Saturate16(double value) {
    if (!(value >= 0.0)) return 0;
    if (value >= 65535.0) return 65535;
    return static_cast<uint16_t>(value);
}

struct TonePoint {
    int64_t in, out;
    double lin, lout;
};

TonePoint Point(uint32_t packed) {
    TonePoint p{};
    p.in = static_cast<int16_t>(packed & 0xFFFF);
    p.out = static_cast<int16_t>(packed >> 16);
    p.lin = std::log10(double(p.in));
    p.lout = std::log10(double(p.out));
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tables and tone curves

std::vector<uint16_t> RefRamp(int32_t length, int32_t maximum, double scale) {
    std::vector<uint16_t> table(static_cast<size_t>(std::max(length, 0)), 0);
    if (length <= 1) return table;
    for (int32_t i = 0; i < length; ++i) {
        const double v = std::trunc(double(float(scale)) * i * maximum / double(length - 1) + 0.5);
        table[i] = static_cast<uint16_t>(std::min<double>(maximum, v));
    }
    return table;
}

std::vector<uint16_t> RefFilmCurve(int32_t length, int32_t maximum, uint32_t a, uint32_t b, uint32_t d, uint32_t e) {
    std::vector<uint16_t> table(static_cast<size_t>(length), 0);
    const TonePoint A = Point(a), B = Point(b), D = Point(d), E = Point(e);
    auto slope = [](const TonePoint& p, const TonePoint& q) { return (q.lout - p.lout) / (q.lin - p.lin); };
    const double sB = slope(B, D), sA = slope(A, D), sE = slope(A, E);
    auto put = [&](int64_t i, double exponent) {
        if (i >= 0 && i < length) table[i] = Saturate16(std::trunc(std::pow(10.0, exponent) + 0.5));
    };
    int64_t filledTo = std::max<int64_t>(B.in, 0);
    if (B.in < A.in) {
        for (int64_t i = std::max<int64_t>(B.in, 0); i < A.in; ++i) {
            const double lx = std::log10(double(i));
            put(i, ((lx - B.lin) / (A.lin - B.lin) * (sA - sB) + sB) * (lx - D.lin) + D.lout);
        }
        filledTo = A.in;
    }
    if (A.in < D.in) {
        for (int64_t i = std::max<int64_t>(A.in, 0); i < D.in; ++i)
            put(i, (std::log10(double(i)) - D.lin) * sA + D.lout);
        filledTo = D.in;
    }
    if (D.in < E.in) {
        for (int64_t i = std::max<int64_t>(D.in, 0); i < E.in; ++i) {
            const double lx = std::log10(double(i));
            put(i, ((lx - D.lin) / (E.lin - D.lin) * (sE - sA) + sA) * (lx - A.lin) + A.lout);
        }
        filledTo = E.in;
    }
    for (int64_t i = std::max<int64_t>(filledTo, 0); i < length; ++i)
        table[i] = static_cast<uint16_t>(std::clamp(maximum, 0, 65535));
    return table;
}

std::vector<uint16_t> RefGammaCurve(int32_t mode, int32_t length, int32_t requested, int32_t& built) {
    const int32_t cap = mode == 0 ? 9600 : (mode == 2 ? 6800 : 5600);
    const double k = mode == 0 ? 1.0 : 0.841;
    const double gamma = mode == 0 || mode == 2 ? 2.5 : 2.9845;
    const int32_t n = std::clamp(requested, 0, cap);
    built = n;
    auto f = [](double x) {
        if (x <= 0.00342) return x * 10.6778;
        if (x <= 0.4) return 1.0446 * std::pow(x, 0.45) - 0.0446;
        return 1.0 - 0.7298 * std::exp(-1.816 * x);
    };
    const double full = std::pow(f(3.774 * k), gamma);
    std::vector<uint16_t> table(static_cast<size_t>(length), 4095);
    for (int32_t i = 0; i < std::min(n, length); ++i) {
        if (i == 0) {
            table[0] = 0;
            continue;
        }
        const double x = i * (2.0 / n) * k * 1.887;
        const double value = std::clamp(std::pow(f(x), gamma) * 4095.0 / full, 0.0, 4095.0);
        table[i] = static_cast<uint16_t>(std::trunc(value + 0.4999));
    }
    return table;
}

std::vector<uint16_t> RefGammaTable(int32_t length, int32_t maximum, double gamma) {
    std::vector<uint16_t> table(static_cast<size_t>(length), 0);
    for (int32_t i = 0; i < length; ++i)
        table[i] = Saturate16(std::floor(maximum * std::pow(double(i) / double(length - 1), 1.0 / gamma) + 0.5));
    return table;
}

// ---------------------------------------------------------------------------------------------
// Output formats

namespace {

using common::Format;

// Type 0 writes samples of the byte count its writer is given.
bool WriterFormatOf(int32_t type, int32_t typeZeroBytes, Format& format) {
    if (!common::FormatOf(type, 20, format)) return false;
    if (type == 0) format.bytes = typeZeroBytes;
    return true;
}

// The written samples of one pixel (p: first to fourth plane), each with its byte count.
std::vector<std::pair<uint32_t, int32_t>> PixelSamples(int32_t type, int32_t bytes, const uint16_t p[4]) {
    auto hi = [](uint16_t v) { return std::pair<uint32_t, int32_t>{uint32_t(v >> 8), 1}; };
    auto w16 = [](uint16_t v) { return std::pair<uint32_t, int32_t>{v, 2}; };
    const std::pair<uint32_t, int32_t> zero8{0, 1}, zero16{0, 2};
    auto difference = [](uint16_t v) {
        const int64_t d = (int64_t{v} - 32768) / 256;  // toward zero
        return std::pair<uint32_t, int32_t>{uint32_t(uint8_t(int8_t(d))), 1};
    };
    switch (type) {
        case 0:
            return {bytes == 1 ? hi(p[1]) : w16(p[1])};
        case 2:
        case 15:
            return {hi(p[1])};
        case 3:
        case 16:
            return {w16(p[1])};
        case 4:
        case 12:
            return {hi(p[0]), hi(p[1]), hi(p[2])};
        case 5:
            return {zero8, hi(p[0]), hi(p[1]), hi(p[2])};
        case 6:
        case 13:
        case 20:
            return {w16(p[0]), w16(p[1]), w16(p[2])};
        case 7:
            return {zero16, w16(p[0]), w16(p[1]), w16(p[2])};
        case 8:
            return {hi(p[2]), hi(p[1]), hi(p[0])};
        case 9:
            return {hi(p[2]), hi(p[1]), hi(p[0]), zero8};
        case 10:
            return {w16(p[2]), w16(p[1]), w16(p[0])};
        case 11:
            return {w16(p[2]), w16(p[1]), w16(p[0]), zero16};
        case 14:
            return {w16(uint16_t(p[0] / 16)), w16(uint16_t(p[1] / 16)), w16(uint16_t(p[2] / 16))};
        case 17:
            return {hi(p[0]), hi(p[1]), hi(p[2]), hi(p[3])};
        case 18:
            return {w16(p[0]), w16(p[1]), w16(p[2]), w16(p[3])};
        case 19:
            return {hi(p[0]), difference(p[1]), difference(p[2])};
        default:
            return {};
    }
}

// Output column and row of source pixel (x, y) of a columns x rows strip, and the turned size.
void Turn(int32_t rotation, int32_t columns, int32_t rows, int32_t x, int32_t y, int32_t& ox, int32_t& oy) {
    switch (rotation) {
        case 90:
            ox = rows - 1 - y, oy = x;
            break;
        case 180:
            ox = columns - 1 - x, oy = rows - 1 - y;
            break;
        case 270:
            ox = y, oy = columns - 1 - x;
            break;
        default:
            ox = x, oy = y;
            break;
    }
}

}  // namespace

size_t RefStripBytes(const WriterModel& m) {
    const bool turned = m.rotation == 90 || m.rotation == 270;
    const size_t outRows = static_cast<size_t>(turned ? m.columns : m.rows);
    const size_t outColumns = static_cast<size_t>(turned ? m.rows : m.columns);
    return outRows * (outColumns * static_cast<size_t>(m.bytesPerSample * m.channels) + static_cast<size_t>(m.pad));
}

uint32_t RefWriteStrip(const WriterModel& m, const Plane& plane1, const Plane& plane2, const Plane& plane3,
                       const Plane* plane4, std::vector<uint8_t>& out) {
    if (!common::RightAngle(m.rotation)) return kBadAngle;
    Format format{};
    if (!WriterFormatOf(m.type, m.bytesPerSample, format)) return kBadType;
    const bool turned = m.rotation == 90 || m.rotation == 270;
    const int64_t outColumns = turned ? m.rows : m.columns;
    const int64_t pixelBytes = int64_t{m.bytesPerSample} * m.channels;
    const int64_t rowBytes = outColumns * pixelBytes + m.pad;
    const int64_t planeRow = int64_t{m.left} + m.columns + m.right;
    for (int32_t y = 0; y < m.rows; ++y) {
        for (int32_t x = 0; x < m.columns; ++x) {
            const size_t at = static_cast<size_t>(y * planeRow + m.left + x);
            const uint16_t p[4] = {uint16_t(plane1[at]), uint16_t(plane2[at]), uint16_t(plane3[at]),
                                   plane4 ? uint16_t((*plane4)[at]) : uint16_t(0)};
            int32_t ox = 0, oy = 0;
            Turn(m.rotation, m.columns, m.rows, x, y, ox, oy);
            int64_t offset = oy * rowBytes + ox * pixelBytes;
            for (const auto& [value, bytes] : PixelSamples(m.type, m.bytesPerSample, p)) {
                for (int32_t b = 0; b < bytes; ++b) out.at(static_cast<size_t>(offset + b)) = uint8_t(value >> (8 * b));
                offset += bytes;
            }
        }
    }
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// Raw 8-bit unpacking

namespace {

void DriftTable(DriftTables& tables, int32_t colour, const std::array<uint16_t, 256>& compand, int64_t level,
                int64_t gain, int64_t rows) {
    const int64_t drift = level * gain / 256;
    tables.rowStep[colour] = drift == 0 ? 0xFFFF : std::clamp<int64_t>(rows / drift, 1, 0xFFFF);
    auto& e = tables.entries[colour];
    for (int32_t code = 0; code < 256; ++code)
        e[code] = compand[code] == 0 ? 0 : std::min<int64_t>(32767, (compand[code] + level) * gain / 256);
    if (level == 0) return;
    int32_t n = 253;
    while (n >= 1 && compand[n] != 0) --n;
    if (n < 1) return;
    const int64_t h = compand[n + 1];
    const int64_t d = int64_t{compand[n + 2]} - h;
    for (int64_t k = 0; n - k >= 0 && h - d + level - k * d > 0; ++k)
        e[n - k] = std::min<int64_t>(32767, (h - d + level - k * d) * gain / 256);
}

}  // namespace

DriftTables RefBalanceTables(const std::array<uint16_t, 256>& compand, int32_t level, int32_t rows,
                             const std::array<uint16_t, 3>& neutral) {
    const int64_t v[3] = {int16_t(neutral[0]), int16_t(neutral[1]), int16_t(neutral[2])};
    const int64_t m = std::max({v[0], v[1], v[2]});
    int64_t gain[3];
    for (int c = 0; c < 3; ++c) {
        gain[c] = v[c] == 0 ? 0 : m * 256 / v[c];
        if (gain[c] <= 0) gain[c] = 256;
        if (compand[255] > 0 && compand[255] < 4095) gain[c] = gain[c] * 4095 / compand[255];
    }
    DriftTables tables;
    for (int c = 0; c < 3; ++c) DriftTable(tables, c, compand, std::min(level, 255), gain[c], rows);
    return tables;
}

DriftTables RefGreyTables(const std::array<uint16_t, 256>& compand, int32_t level, int32_t rows) {
    const int64_t gain = compand[255] >= 4095 || compand[255] == 0 ? 256 : 0xFFF00 / compand[255];
    DriftTables tables;
    DriftTable(tables, 1, compand, std::min(level, 255), gain, rows);
    return tables;
}

int64_t RefTableValue(const DriftTables& tables, int32_t colour, uint8_t code, int64_t row) {
    const int64_t step = tables.rowStep[colour];
    // The working table starts counting at the row step and loses a unit each time it passes.
    const int64_t losses = row <= step ? 0 : (row - step + step - 1) / step;
    return std::max<int64_t>(0, tables.entries[colour][code] - losses);
}

Plane RefUnpackRows(const DriftTables& tables, const std::vector<uint8_t>& codes, int32_t rowLength, int32_t firstRow,
                    int32_t rows, bool mosaic) {
    Plane out(static_cast<size_t>(rowLength) * rows, 0);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < rowLength; ++c) {
            int32_t colour = 1;
            if (mosaic && ((r + c) & 1)) colour = (r & 1) ? 2 : 0;
            const size_t at = static_cast<size_t>(r) * rowLength + c;
            out[at] = static_cast<int16_t>(
                Check(RefTableValue(tables, colour, codes[at], int64_t{firstRow} + r), 0, 65535, "unpacked sample"));
        }
    }
    return out;
}

std::array<double, 3> RefMeanCfaRect(const Plane& s, int32_t rowLength, int32_t rows, int32_t first, int32_t columns) {
    int64_t sum[3] = {};
    for (int32_t r = 0; r + 1 < rows; r += 2) {
        for (int32_t c = 0; c + 1 < columns; c += 2) {
            auto at = [&](int32_t dr, int32_t dc) {
                return int64_t{s[static_cast<size_t>(r + dr) * rowLength + first + c + dc]};
            };
            sum[1] += at(0, 0) + at(1, 1);
            sum[0] += at(0, 1);
            sum[2] += at(1, 0);
        }
    }
    const int64_t p = int64_t{rows} * columns;
    if (p / 4 == 0) return {0, 0, 0};
    return {double(sum[0]) / double(p / 4), double(sum[1]) / double(p / 2), double(sum[2]) / double(p / 4)};
}

// ---------------------------------------------------------------------------------------------
// Sensor corrections

namespace {

int64_t ShadingSurface(const std::array<int64_t, 5>& a, int64_t cx, int64_t cy) {
    const int64_t quadratic = Check(a[0] * cx * cx + a[2] * cy * cy, INT32_MIN, INT32_MAX, "shading square terms");
    return Check(Floor2(quadratic, 10) + a[1] * cx + a[3] * cy + a[4], INT32_MIN, INT32_MAX, "shading surface");
}

int16_t ShadedSample(int64_t v, int64_t surface, int32_t maximum) {
    const int64_t product = Check(v * Floor2(surface - 0x100000, 4), INT32_MIN, INT32_MAX, "shading product");
    return static_cast<int16_t>(std::clamp<int64_t>(v + Floor2(product + 0x7FFF, 16), 0, maximum));
}

}  // namespace

void RefShadeMosaic(const ShadingModel& model, Plane& samples, int32_t rowLength, int32_t x, int32_t y, int32_t rows) {
    auto surface = ShadingSurface;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < rowLength; ++c) {
            int16_t& v = samples[static_cast<size_t>(r) * rowLength + c];
            const bool green = ((r + c) & 1) == 0;
            if (green) {
                v = static_cast<int16_t>(std::min<int64_t>(v, model.maximum));
                continue;
            }
            const auto& a = (r & 1) ? model.colour3 : model.colour2;
            v = ShadedSample(v, surface(a, int64_t{x} + c, int64_t{y} + r), model.maximum);
        }
    }
}

uint8_t RefFlatFieldGain(const FlatFieldModel& model, int64_t offset) {
    const int64_t size = static_cast<int64_t>(model.file.size());
    if (offset < 0 || offset >= 0x94800 || size <= 256) return 128;
    const int64_t start = size == 0x30100 ? 3072 : 0;
    const int64_t count = std::min<int64_t>(size, 0x94800) - 256;
    if (offset < start || offset >= start + count) return 128;
    return model.file[static_cast<size_t>(256 + offset - start)];
}

void RefFlatFieldRows(const FlatFieldModel& model, Plane& samples, int32_t rowLength, int32_t x, int32_t y,
                      int32_t rows, bool mosaic) {
    for (int32_t r = 0; r < rows; ++r) {
        const int64_t row = int64_t{y} + r;
        const int64_t band = row / 32 % 2048;
        for (int32_t c = 0; c < rowLength; ++c) {
            const int64_t column = int64_t{x} + c;
            int64_t offset = 3072 * (band + 1) + column;
            if (mosaic) {
                // k: 0 green of the even row, 1 colour 3, 2 green of the odd row, 3 colour 2.
                const int32_t k = (r & 1) ? ((c & 1) ? 2 : 1) : ((c & 1) ? 3 : 0);
                offset = 6144 * (band + 1) + 2 * (column - (c & 1)) + k;
            }
            int16_t& v = samples[static_cast<size_t>(r) * rowLength + c];
            const int64_t corrected = (int64_t{RefFlatFieldGain(model, offset)} * v + 64) >> 7;
            v = static_cast<int16_t>(std::min<int64_t>(model.maximum, corrected));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reduced mosaics

void RefQuadSplit(const Plane& band, int32_t width, int32_t rows, int32_t step, Colours& out) {
    const int32_t outRows = rows / 2 / step, outColumns = width / 2 / step, d = 2 * step;
    for (Plane* p : {&out.green, &out.colour2, &out.colour3}) p->assign(static_cast<size_t>(outRows) * outColumns, 0);
    for (int32_t i = 0; i < outRows; ++i) {
        for (int32_t j = 0; j < outColumns; ++j) {
            const size_t at = static_cast<size_t>(i) * outColumns + j;
            out.green[at] = band[static_cast<size_t>(d * i) * width + d * j];
            out.colour2[at] = band[static_cast<size_t>(d * i) * width + d * j + 1];
            out.colour3[at] = band[static_cast<size_t>(d * i + 1) * width + d * j];
        }
    }
}

Plane RefDecimate(const Plane& band, int32_t width, int32_t rows, int32_t step) {
    const int32_t d = 2 * step, outRows = rows / d, outColumns = width / d;
    Plane out(static_cast<size_t>(outRows) * outColumns, 0);
    for (int32_t i = 0; i < outRows; ++i)
        for (int32_t j = 0; j < outColumns; ++j)
            out[static_cast<size_t>(i) * outColumns + j] = band[static_cast<size_t>(d * i) * width + d * j];
    return out;
}

// ---------------------------------------------------------------------------------------------
// Colour conversion

namespace {

struct FixedMatrix {
    int64_t n[9];
    int32_t bits;
};

FixedMatrix Fixed(const std::array<int32_t, 18>& pairs) {
    FixedMatrix m{};
    const int32_t denominator = pairs[1];
    if (denominator <= 0 || (denominator & (denominator - 1)) != 0)
        throw RefOverflow("the model takes power-of-two denominators only");
    m.bits = 0;
    while ((1 << m.bits) < denominator) ++m.bits;
    for (int i = 0; i < 9; ++i) m.n[i] = pairs[2 * i];
    return m;
}

}  // namespace

uint32_t RefColourConvert(const ColourModel& model, Plane& plane1, Plane& plane2, Plane& plane3) {
    const int64_t row = int64_t{model.left} + model.width + model.right;
    auto channel = [&](int64_t v) {
        return int64_t{model.channel[std::clamp<int64_t>(v, 0, int64_t(model.channel.size()) - 1)]};
    };
    auto output = [&](int64_t v) { return model.output[std::clamp<int64_t>(v, 0, int64_t(model.output.size()) - 1)]; };
    if (model.mode == 2) return kOk;
    if (model.mode != 0 && model.mode != 3) {
        for (int32_t y = 0; y < model.rows; ++y)
            for (int32_t x = 0; x < model.width; ++x) {
                int16_t& s = plane2[static_cast<size_t>(y * row + model.left + x)];
                s = static_cast<int16_t>(output(channel(s)));
            }
        return kOk;
    }
    const FixedMatrix a = Fixed(model.matrixA), b = Fixed(model.matrixB);
    const int64_t halfA = (int64_t{1} << a.bits) / 2, halfB = (int64_t{1} << b.bits) / 2;
    const int64_t outputTop = int64_t(model.output.size()) - 1;
    for (int32_t y = 0; y < model.rows; ++y) {
        for (int32_t x = 0; x < model.width; ++x) {
            const size_t at = static_cast<size_t>(y * row + model.left + x);
            const int64_t in[3] = {plane1[at], plane2[at], plane3[at]};
            int64_t o[3];
            for (int k = 0; k < 3; ++k) {
                int64_t v = 0;
                if (model.colorPlanes != 0) {
                    v = Floor2(a.n[3 * k] * in[0] + a.n[3 * k + 1] * in[1] + a.n[3 * k + 2] * in[2] + halfA, a.bits);
                } else {
                    const int64_t t = a.n[3 * k] * in[0] + a.n[3 * k + 2] * in[2];
                    v = (t >= 0 ? Floor2(t + halfA, a.bits) : -Floor2(halfA - t, a.bits)) + in[1];
                }
                o[k] = std::clamp<int64_t>(v, 0, model.firstLimit);
            }
            if (model.mode == 3) {
                for (int64_t& v : o) v = channel(v);
            } else {
                const int64_t t = channel(o[1]);
                if (o[1] != 0) {
                    o[0] = t * o[0] / o[1];
                    o[2] = t * o[2] / o[1];
                }
                o[1] = t;
            }
            int64_t r[3];
            for (int k = 0; k < 3; ++k) {
                const int64_t sum = b.n[3 * k] * o[0] + b.n[3 * k + 1] * o[1] + b.n[3 * k + 2] * o[2] + halfB;
                r[k] = std::clamp<int64_t>(Floor2(Check(sum, INT32_MIN, INT32_MAX, "second matrix sum"), b.bits), 0,
                                           outputTop);
            }
            plane1[at] = static_cast<int16_t>(output(r[0]));
            plane2[at] = static_cast<int16_t>(output(r[1]));
            plane3[at] = static_cast<int16_t>(output(r[2]));
        }
    }
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// The plain develop

namespace {

struct Modes {
    int32_t unpackMosaic = 1;  // the unpack uses three tables
    bool passThrough = false;
    int32_t interpolation = 0;
    int32_t colour = 2;
    bool ramp = false;
};

uint32_t ModesOf(int32_t type, bool mosaic, int32_t colourPath, Modes& m) {
    const int32_t formatType = mosaic && (type == 2 || type == 3) ? 4 : type;
    m = Modes{};
    m.unpackMosaic = mosaic ? 1 : 0;
    if (formatType == 0) {
        m.passThrough = true;
        m.interpolation = 1;
        return kOk;
    }
    if (formatType >= 2 && formatType <= 11) {
        if (!mosaic) {
            m.colour = 1;
        } else {
            m.colour = colourPath == 1 ? 3 : 0;
        }
        return kOk;
    }
    if (formatType >= 12 && formatType <= 14) {
        m.interpolation = 1;
        m.ramp = mosaic;
        return kOk;
    }
    return kBadType;
}

// The strip sizes the render delivers, in output rows of each strip.
uint32_t PlanOutputRows(const DevelopParams& p, uint32_t bufferBytes, int32_t rotation, const Format& format,
                        std::vector<int32_t>& stripOutputRows) {
    const int32_t s = p.subSample;
    const int32_t rows = p.windowHeight / s * s, columns = p.windowWidth / s * s;
    const bool upright = rotation == 0 || rotation == 180;
    const int64_t lineBytes = int64_t(upright ? columns : rows) / s * format.bytes * format.channels + p.pad;
    if (lineBytes <= 0) return kNoStrip;
    int64_t size = int64_t{bufferBytes} / lineBytes * s;
    size -= size % 2;
    if (size <= 0) return kNoStrip;
    const int64_t total = upright ? rows : columns;
    if (s > 1) {
        if (size < s) return kNoStrip;
        size -= size % s;
    } else {
        while (size > 0 && total % size > 0 && total % size < 6) size -= 2;
        if (size < 6) return kNoStrip;
    }
    for (int64_t done = 0; done < total; done += size)
        stripOutputRows.push_back(static_cast<int32_t>(std::min(size, total - done) / s));
    return kOk;
}

}  // namespace

DevelopResult RefDevelopBase(const DevelopRaster& mosaic, const DevelopParams& p, uint32_t bufferBytes,
                             int32_t rotation) {
    DevelopResult result;
    Format format{};
    if (!WriterFormatOf(p.outputType, 1, format)) return {kBadType, {}, {}};
    Modes modes;
    if (const uint32_t status = ModesOf(p.outputType, p.mosaic, p.colourPath, modes)) return {status, {}, {}};
    if (!common::RightAngle(rotation)) return {kBadAngle, {}, {}};
    std::vector<int32_t> stripOutputRows;
    if (const uint32_t status = PlanOutputRows(p, bufferBytes, rotation, format, stripOutputRows))
        return {status, {}, {}};

    // The window with its margins, read from the file as the raster holds it.
    const int32_t s = p.subSample;
    const int32_t rows = p.windowHeight / s * s, columns = p.windowWidth / s * s;
    const int32_t rowMargin = p.outputType != 0 ? 4 : 0;
    const int32_t columnMargin = p.outputType != 0 && s <= 1 && p.mosaic ? 4 : 0;
    const int32_t x0 = p.windowX - columnMargin, y0 = p.windowY - rowMargin;
    const int32_t width = columns + 2 * columnMargin, height = rows + 2 * rowMargin;
    const int64_t loaded = int64_t{mosaic.lead} + int64_t{mosaic.width} * mosaic.height;
    std::vector<uint8_t> codes(static_cast<size_t>(width) * height, 0);
    for (int32_t r = 0; r < height; ++r) {
        const int64_t rasterRow = int64_t{y0} + r;
        if (rasterRow < 0 || rasterRow >= mosaic.height) continue;
        for (int32_t c = 0; c < width; ++c) {
            const int64_t offset = int64_t{mosaic.lead} + rasterRow * mosaic.width + x0 + c;
            if (offset >= 0 && offset < loaded && offset < int64_t(mosaic.file.size()))
                codes[static_cast<size_t>(r) * width + c] = mosaic.file[static_cast<size_t>(offset)];
        }
    }

    const DriftTables tables = p.mosaic ? RefBalanceTables(p.compand, p.level, mosaic.height, p.whiteBalance)
                                        : RefGreyTables(p.compand, p.level, mosaic.height);
    Plane strip = RefUnpackRows(tables, codes, width, y0, height, p.mosaic);
    if (p.sensorKind == 0 || p.sensorKind == 1) {
        ShadingModel shading = p.shading;
        shading.maximum = p.maxSample;
        if (p.mosaic) RefShadeMosaic(shading, strip, width, x0, y0, height);
    } else if (p.sensorKind == 2) {
        if (p.calFile.empty()) return {kFileMissing, {}, {}};
        RefFlatFieldRows({p.calFile, p.maxSample}, strip, width, x0, y0, height, p.mosaic);
    } else {
        return {0x6F0B, {}, {}};
    }

    // The band (the window's rows) through the mosaic stage: planes colour 2, green, colour 3.
    const int32_t outColumns = columns / s, outRows = rows / s;
    Colours planes;
    int32_t planeWidth = width;
    const common::Band band{strip, rowMargin, width, rows, s, modes.passThrough, p.mosaic, outColumns, outRows};
    if (const uint32_t status = common::BandPlanes(band, modes.interpolation, 0, planes, planeWidth))
        return {status, {}, {}};
    Plane& colour2 = planes.colour2;
    Plane& green = planes.green;
    Plane& colour3 = planes.colour3;

    if (modes.ramp) common::RampPlanes(0, RefRamp(p.maxSample + 1, 0xFFFF, 1.0), colour2, green, colour3, SIZE_MAX);

    const ColourModel colour =
        common::ColourOf(modes.colour, s > 1 ? 1 : 0, {p.colourA, p.colourB, p.colourLimit, p.outputTable}, outColumns,
                         outRows, planeWidth);
    if (const uint32_t status = RefColourConvert(colour, colour2, green, colour3)) return {status, {}, {}};

    const WriterModel writer = common::WriterOf(p.outputType, format, rotation, p.pad, outColumns, outRows, planeWidth);
    result.image.assign(RefStripBytes(writer), p.padFill);
    if (const uint32_t status = RefWriteStrip(writer, colour2, green, colour3, nullptr, result.image))
        return {status, {}, {}};
    const bool upright = rotation == 0 || rotation == 180;
    const int64_t lineBytes = int64_t(upright ? outColumns : outRows) * format.bytes * format.channels + p.pad;
    for (int32_t lines : stripOutputRows) result.stripBytes.push_back(static_cast<uint32_t>(lines * lineBytes));
    if (rotation == 180 || rotation == 270) std::reverse(result.stripBytes.begin(), result.stripBytes.end());
    return result;
}

DevelopResult RefDevelopThumbnail(const std::vector<uint8_t>& stored, uint32_t planeBytes, const DevelopParams& p,
                                  int32_t rasterWidth, int32_t rasterHeight, int32_t rotation) {
    const int32_t reduction = p.sensorKind == 2 ? 16 : (p.sensorKind == 0 || p.sensorKind == 1 ? 8 : 0);
    if (reduction == 0) return {0x6F0B, {}, {}};
    const bool allowed = p.mosaic ? p.outputType >= 2 && p.outputType <= 14 : p.outputType == 2 || p.outputType == 3;
    if (!allowed) return {kBadType, {}, {}};
    Modes modes;
    ModesOf(p.outputType, p.mosaic, p.colourPath, modes);
    const int32_t rowLength = (rasterWidth + reduction - 1) / reduction;
    const int32_t lines = (rasterHeight + reduction - 1) / reduction;
    const int32_t columns = rasterWidth / reduction, rows = rasterHeight / reduction;
    const size_t count = static_cast<size_t>(rowLength) * lines;
    if (planeBytes < count) return {0x6002, {}, {}};
    if (p.sensorKind == 2 && (p.calFile.empty() || p.calFile.size() <= 256))
        return {p.calFile.empty() ? kFileMissing : 0x6002u, {}, {}};

    const DriftTables tables = p.mosaic ? RefBalanceTables(p.compand, p.level, rasterHeight, p.whiteBalance)
                                        : RefGreyTables(p.compand, p.level, rasterHeight);
    Plane planes[3] = {Plane(count), Plane(count), Plane(count)};  // colour 2, green, colour 3
    const FlatFieldModel flat{p.calFile, p.maxSample};
    for (int32_t line = 0; line < lines; ++line) {
        const int64_t unpackRow = int64_t{line} * reduction;
        const int64_t r = 4 + unpackRow;
        const int64_t band = r / 32 % 2048;
        for (int32_t k = 0; k < rowLength; ++k) {
            const size_t at = static_cast<size_t>(line) * rowLength + k;
            const int64_t c = 3 + int64_t{k} * reduction;
            if (!p.mosaic) {
                int64_t v = RefTableValue(tables, 1, stored[at], unpackRow);
                if (p.sensorKind == 2)
                    v = std::min<int64_t>(p.maxSample, (RefFlatFieldGain(flat, 3072 * (band + 1) + c) * v + 64) >> 7);
                planes[0][at] = planes[1][at] = planes[2][at] = static_cast<int16_t>(v);
                continue;
            }
            int64_t values[3];
            for (int colour = 0; colour < 3; ++colour)
                values[colour] = RefTableValue(tables, colour, stored[colour * planeBytes + at], unpackRow);
            if (p.sensorKind == 2) {
                const int64_t gains[3] = {RefFlatFieldGain(flat, 6144 * (band + 1) + 2 * (c - 1) + 3),
                                          RefFlatFieldGain(flat, 6144 * (band + 1) + 2 * (c + 1) + 0),
                                          RefFlatFieldGain(flat, 6144 * (band + 1) + 2 * (c + 1) + 1)};
                for (int colour = 0; colour < 3; ++colour)
                    values[colour] = std::min<int64_t>(p.maxSample, (gains[colour] * values[colour] + 64) >> 7);
            } else {
                values[1] = std::min<int64_t>(values[1], p.maxSample);
                values[0] = ShadedSample(values[0], ShadingSurface(p.shading.colour2, c, r), p.maxSample);
                values[2] = ShadedSample(values[2], ShadingSurface(p.shading.colour3, c, r), p.maxSample);
            }
            for (int colour = 0; colour < 3; ++colour) planes[colour][at] = static_cast<int16_t>(values[colour]);
        }
    }
    if (modes.ramp)
        common::RampPlanes(0, RefRamp(p.maxSample + 1, 0xFFFF, 1.0), planes[0], planes[1], planes[2],
                           static_cast<size_t>(rowLength) * rows);
    // Each row holds rowLength samples, the written ones first.
    ColourModel colour =
        common::ColourOf(modes.colour, 1, {p.colourA, p.colourB, p.colourLimit, p.outputTable}, columns, rows, columns);
    colour.right = rowLength - columns;
    if (const uint32_t status = RefColourConvert(colour, planes[0], planes[1], planes[2])) return {status, {}, {}};
    Format format{};
    WriterFormatOf(p.outputType, 1, format);
    WriterModel writer = common::WriterOf(p.outputType, format, rotation, p.pad, columns, rows, columns);
    writer.right = rowLength - columns;
    DevelopResult result;
    result.image.assign(RefStripBytes(writer), p.padFill);
    result.status = RefWriteStrip(writer, planes[0], planes[1], planes[2], nullptr, result.image);
    return result;
}

}  // namespace refmodels
