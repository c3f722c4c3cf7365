#pragma once
// The simulated bodies' colour temperature model. Under light of temperature K the camera
// records white as (R, G, B) = ((5500 / K)^0.8, 1, (K / 5500)^0.9), so developing for K
// multiplies red by (K / 5500)^0.8 and blue by (5500 / K)^0.9. Temperatures run from 2000 K to
// 12000 K.
#include <array>
#include <cstdint>

namespace qlnxsim {

class SimKelvin {
public:
    static constexpr int32_t kLowest = 2000;
    static constexpr int32_t kHighest = 12000;
    static constexpr int32_t kStep = 10;

    // The gains of red, green and blue that neutralise light of `kelvin` (clamped to the range).
    static std::array<double, 3> Gains(int32_t kelvin);
    // The temperature, in steps of 10 K, whose gains make the mean colour most neutral.
    static int32_t Estimate(double meanRed, double meanGreen, double meanBlue);
};

}  // namespace qlnxsim
