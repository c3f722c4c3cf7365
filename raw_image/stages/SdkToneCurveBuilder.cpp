#include "raw_image/stages/SdkToneCurveBuilder.h"

#include <algorithm>
#include <cmath>

#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkToneCurveBuilder::Point SdkToneCurveBuilder::MakePoint(uint32_t packed)
{
    Point p;
    p.input = static_cast<int16_t>(packed & 0xFFFF);
    p.output = static_cast<int16_t>(packed >> 16);
    p.logInput = std::log10(static_cast<double>(p.input));
    p.logOutput = std::log10(static_cast<double>(p.output));
    return p;
}

double SdkToneCurveBuilder::Slope(const Point& p, const Point& q)
{
    return (q.logOutput - p.logOutput) / (q.logInput - p.logInput);
}

void SdkToneCurveBuilder::Store(int32_t index, double exponent)
{
    if (index < 0 || index >= length_) return;
    table_[index] = ClampToUint16(std::trunc(std::pow(10.0, exponent) + 0.5));
}

SdkStatus SdkToneCurveBuilder::BuildFilm()
{
    if (table_ == nullptr) return sdk_status::kNoCurveTable;
    const Point& a = linearStart_;
    const Point& b = toeStart_;
    const Point& d = linearEnd_;
    const Point& e = shoulderEnd_;
    const double slopeB = Slope(b, d);
    const double slopeA = Slope(a, d);
    const double slopeE = Slope(a, e);
    int32_t end = std::max(b.input, 0);
    for (int32_t i = 0; i < std::min(b.input, length_); ++i) table_[i] = 0;
    if (b.input < a.input) {
        for (int32_t i = std::max(b.input, 0); i < std::min(a.input, length_); ++i) {
            const double lx = std::log10(static_cast<double>(i));
            const double slope = (lx - b.logInput) / (a.logInput - b.logInput) * (slopeA - slopeB) + slopeB;
            Store(i, slope * (lx - d.logInput) + d.logOutput);
        }
        end = a.input;
    }
    if (a.input < d.input) {
        for (int32_t i = std::max(a.input, 0); i < std::min(d.input, length_); ++i) {
            const double lx = std::log10(static_cast<double>(i));
            Store(i, (lx - d.logInput) * slopeA + d.logOutput);
        }
        end = d.input;
    }
    if (d.input < e.input) {
        for (int32_t i = std::max(d.input, 0); i < std::min(e.input, length_); ++i) {
            const double lx = std::log10(static_cast<double>(i));
            const double slope = (lx - d.logInput) / (e.logInput - d.logInput) * (slopeE - slopeA) + slopeA;
            Store(i, slope * (lx - a.logInput) + a.logOutput);
        }
        end = e.input;
    }
    const uint16_t top = ClampToUint16(int64_t{maximum_});
    for (int32_t i = std::max(end, 0); i < length_; ++i) table_[i] = top;
    return sdk_status::kOk;
}

namespace {

double GammaResponse(double x)
{
    if (x <= 0.00342) return x * 10.6778;
    if (x <= 0.4) return 1.0446 * std::pow(x, 0.45) - 0.0446;
    return 1.0 - 0.7298 * std::exp(-1.816 * x);
}

}  // namespace

SdkStatus SdkToneCurveBuilder::BuildGamma(int32_t mode, uint16_t* table, int32_t length, int32_t requested,
                                          uint16_t& built)
{
    if (table == nullptr) return sdk_status::kNoCurveTable;
    int32_t cap = 5600;
    double k = 0.841;
    double gamma = 2.9845;
    if (mode == 0) {
        cap = 9600;
        k = 1.0;
        gamma = 2.5;
    } else if (mode == 2) {
        cap = 6800;
        gamma = 2.5;
    }
    const int32_t n = std::max(0, std::min(requested, cap));
    built = static_cast<uint16_t>(n);
    const double full = std::pow(GammaResponse(3.774 * k), gamma);
    const int32_t computed = std::min(n, length);
    if (computed > 0) table[0] = 0;
    for (int32_t i = 1; i < computed; ++i) {
        const double x = i * (2.0 / n) * k * 1.887;
        const double value = std::clamp(std::pow(GammaResponse(x), gamma) * 4095.0 / full, 0.0, 4095.0);
        table[i] = static_cast<uint16_t>(std::trunc(value + 0.4999));
    }
    for (int32_t i = computed; i < length; ++i) table[i] = 4095;
    return sdk_status::kOk;
}

SdkStatus SdkToneCurveBuilder::SetPoints(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
{
    linearStart_ = MakePoint(a);
    toeStart_ = MakePoint(b);
    centre_ = c;
    linearEnd_ = MakePoint(d);
    shoulderEnd_ = MakePoint(e);
    return sdk_status::kOk;
}

SdkStatus SdkToneCurveBuilder::SetTableAndPoints(uint16_t* table, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                                 uint32_t e)
{
    table_ = table;
    return SetPoints(a, b, c, d, e);
}

SdkStatus SdkToneCurveBuilder::SetCurve(uint16_t* table, int32_t length, int32_t maximum, uint32_t a, uint32_t b,
                                        uint32_t c, uint32_t d, uint32_t e)
{
    if (const SdkStatus status = SetTable(table, length, maximum)) return status;
    return SetPoints(a, b, c, d, e);
}

SdkStatus SdkToneCurveBuilder::SetTableAndPointsAndBuild(uint16_t* table, uint32_t a, uint32_t b, uint32_t c,
                                                         uint32_t d, uint32_t e)
{
    if (const SdkStatus status = SetTableAndPoints(table, a, b, c, d, e)) return status;
    return BuildFilm();
}

SdkStatus SdkToneCurveBuilder::SetCurveAndBuild(uint16_t* table, int32_t length, int32_t maximum, uint32_t a,
                                                uint32_t b, uint32_t c, uint32_t d, uint32_t e)
{
    if (const SdkStatus status = SetCurve(table, length, maximum, a, b, c, d, e)) return status;
    return BuildFilm();
}

SdkStatus BuildFilmCurve(uint16_t* table, int32_t length, int32_t maximum, uint32_t a, uint32_t b, uint32_t c,
                         uint32_t d, uint32_t e)
{
    if (table == nullptr) return sdk_status::kNoCurveTable;
    SdkToneCurveBuilder builder;
    return builder.SetCurveAndBuild(table, length, maximum, a, b, c, d, e);
}

SdkStatus BuildGammaCurve(int32_t mode, uint16_t* table, int32_t length, int32_t requested, uint16_t& built)
{
    SdkToneCurveBuilder builder;
    return builder.BuildGamma(mode, table, length, requested, built);
}

}  // namespace TethrixSdk
