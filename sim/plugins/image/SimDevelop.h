#pragma once
// How the simulated bodies develop their stored 12-bit linear camera RGB for a render:
// white-balance gains from attribute 300 (per mille), or from the temperature of 321 on a
// temperature-based body (none for a temperature of 0 or less) unless the host set 300 after
// its last 321, as it does for a balance the temperature cannot express (a click); the lighting triple of 331 as a
// further gain (per mille above 1); exposure 2^(1800); a clip at 4095; then, while 1960 is 1, the levels of 1957 (black
// point, middle grey and white point in 8-bit input units) as a curve. Monochrome bodies deliver the green channel on
// all three planes. With 1950 = 1 the samples are delivered at full range (shifted left by 4, 12-bit white becomes
// 65520), with 1950 = 0 as 12-bit values.
//
// Gains are 16.16 fixed point and every step a 4096-entry table made once per render, so the
// output is the same bit for bit in every build.
#include <algorithm>
#include <array>
#include <cstdint>

namespace qlnxsim {

// The white of the stored 12-bit samples.
inline constexpr int32_t kStoredWhite = 4095;

class SimImageAttributes;

struct SimDevelopSettings {
    bool fullRange = true;
    bool colour = true;
    bool temperatureBody = false;
    bool balanceOverTemperature = false;
    std::array<int16_t, 3> balance{1000, 1000, 1000};
    int32_t kelvin = 0;
    std::array<int16_t, 3> lighting{0, 0, 0};
    float exposure = 0.0f;
    bool levelsOn = false;
    std::array<float, 3> levels{0.0f, 0.0f, 0.0f};

    static SimDevelopSettings From(const SimImageAttributes& attributes);
};

class SimDevelop {
public:
    explicit SimDevelop(const SimDevelopSettings& settings);

    // `count` pixels of stored RGB (0..4095) into delivered samples.
    void Pixels(const uint16_t* in, int32_t count, uint16_t* out) const;
    // The levels curve alone, 12-bit in and out.
    int32_t LevelsCurve(int32_t value) const { return curve_[static_cast<size_t>(std::clamp(value, 0, 4095))]; }

private:
    bool colour_;
    std::array<uint16_t, 4096> curve_{};
    // Per channel, the delivered sample of every stored value: gain, clip, curve and shift.
    std::array<std::array<uint16_t, 4096>, 3> delivered_{};
};

}  // namespace qlnxsim
