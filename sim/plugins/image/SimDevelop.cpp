#include "sim/plugins/image/SimDevelop.h"

#include <algorithm>
#include <cmath>

#include "sim/plugins/image/SimImageAttributes.h"
#include "sim/plugins/image/SimKelvin.h"

namespace qlnxsim {
namespace {

constexpr double kOne = 65536.0;

// A triple the body cannot use (a zero or negative element) develops as no balance at all.
bool UsableBalance(const std::array<int16_t, 3>& b) { return b[0] > 0 && b[1] > 0 && b[2] > 0; }

template <class T, size_t N>
void Take(const std::vector<T>& values, std::array<T, N>& out) {
    if (values.size() >= N) std::copy_n(values.begin(), N, out.begin());
}

// Black b, middle m and white w in 8-bit input units, m mapped to half of white.
void MakeLevelsCurve(const std::array<float, 3>& levels, std::array<uint16_t, 4096>& curve) {
    const double b = levels[0], m = levels[1], w = levels[2];
    const bool usable = b >= 0.0 && b < m && m < w && w <= 255.0;
    const double gamma = usable ? std::log(0.5) / std::log((m - b) / (w - b)) : 1.0;
    for (int32_t v = 0; v <= kStoredWhite; ++v) {
        if (!usable) {
            curve[size_t(v)] = static_cast<uint16_t>(v);
            continue;
        }
        const double t = std::clamp((v * 255.0 / kStoredWhite - b) / (w - b), 0.0, 1.0);
        curve[size_t(v)] = static_cast<uint16_t>(std::lround(std::pow(t, gamma) * kStoredWhite));
    }
}

}  // namespace

SimDevelopSettings SimDevelopSettings::From(const SimImageAttributes& a) {
    SimDevelopSettings s;
    if (auto v = a.Value(1950); v && !v->Ints().empty()) s.fullRange = v->Ints()[0] != 0;
    if (auto v = a.Value(1951); v && !v->Ints().empty()) s.colour = v->Ints()[0] == 3;
    s.temperatureBody = a.Stored(321);
    s.balanceOverTemperature = a.SetSince(300, 321);
    if (auto v = a.Value(300)) Take(v->Shorts(), s.balance);
    if (auto v = a.Value(321); v && v->Shorts().size() >= 2) s.kelvin = v->Shorts()[1];
    if (auto v = a.Value(331)) Take(v->Shorts(), s.lighting);
    if (auto v = a.Value(1800); v && !v->Floats().empty()) s.exposure = v->Floats()[0];
    if (auto v = a.Value(1960); v && !v->Ints().empty()) s.levelsOn = v->Ints()[0] != 0;
    if (auto v = a.Value(1957)) Take(v->Floats(), s.levels);
    return s;
}

SimDevelop::SimDevelop(const SimDevelopSettings& s) : colour_(s.colour) {
    std::array<double, 3> gains{1.0, 1.0, 1.0};
    if (s.temperatureBody && !s.balanceOverTemperature) {
        // a temperature that is not one leaves the colours as recorded
        if (s.kelvin > 0) gains = SimKelvin::Gains(s.kelvin);
    } else if (UsableBalance(s.balance)) {
        for (size_t c = 0; c < 3; ++c) gains[c] = s.balance[c] / 1000.0;
    }
    const double exposure = std::exp2(std::clamp(static_cast<double>(s.exposure), -8.0, 8.0));
    if (s.levelsOn) {
        MakeLevelsCurve(s.levels, curve_);
    } else {
        for (int32_t v = 0; v <= kStoredWhite; ++v) curve_[size_t(v)] = static_cast<uint16_t>(v);
    }
    const int shift = s.fullRange ? 4 : 0;
    for (size_t c = 0; c < 3; ++c) {
        const double lighting = std::max(0.0, (1000.0 + s.lighting[c]) / 1000.0);
        const int64_t gain = std::llround(gains[c] * lighting * exposure * kOne);
        for (int64_t v = 0; v <= kStoredWhite; ++v) {
            const int64_t scaled = std::min<int64_t>((v * gain + 32768) >> 16, kStoredWhite);
            delivered_[c][size_t(v)] = static_cast<uint16_t>(curve_[size_t(scaled)] << shift);
        }
    }
}

void SimDevelop::Pixels(const uint16_t* in, int32_t count, uint16_t* out) const {
    auto stored = [](uint16_t v) { return size_t(v > kStoredWhite ? kStoredWhite : v); };
    if (colour_) {
        for (int32_t i = 0; i < count; ++i, in += 3, out += 3) {
            out[0] = delivered_[0][stored(in[0])];
            out[1] = delivered_[1][stored(in[1])];
            out[2] = delivered_[2][stored(in[2])];
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i, in += 3, out += 3) out[0] = out[1] = out[2] = delivered_[1][stored(in[1])];
}

}  // namespace qlnxsim
