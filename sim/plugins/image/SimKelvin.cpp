#include "sim/plugins/image/SimKelvin.h"

#include <algorithm>
#include <cmath>

namespace qlnxsim {
namespace {

constexpr double kNeutral = 5500.0;

}  // namespace

std::array<double, 3> SimKelvin::Gains(int32_t kelvin) {
    const double k = std::clamp(kelvin, kLowest, kHighest);
    return {std::pow(k / kNeutral, 0.8), 1.0, std::pow(kNeutral / k, 0.9)};
}

int32_t SimKelvin::Estimate(double meanRed, double meanGreen, double meanBlue) {
    int32_t best = kLowest;
    double bestError = INFINITY;
    for (int32_t k = kLowest; k <= kHighest; k += kStep) {
        const auto gains = Gains(k);
        const double red = std::log(meanRed * gains[0] / meanGreen);
        const double blue = std::log(meanBlue * gains[2] / meanGreen);
        const double error = red * red + blue * blue;
        if (error < bestError) {
            bestError = error;
            best = k;
        }
    }
    return best;
}

}  // namespace qlnxsim
