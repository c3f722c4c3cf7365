#include "sdk_base/source/SdkDriverSettings.h"

#include <algorithm>
#include <initializer_list>

namespace TethrixSdk {

namespace {

void SetMatrix(int16_t* target, std::initializer_list<int16_t> values) {
    std::copy(values.begin(), values.end(), target);
}

void SetGammas(double (*gammas)[2], double first, double second) {
    for (int k = 0; k < 4; ++k) {
        gammas[k][0] = first;
        gammas[k][1] = second;
    }
}

void SetRows(int16_t (*rows)[3], std::initializer_list<std::initializer_list<int16_t>> values) {
    int r = 0;
    for (const auto& row : values) std::copy(row.begin(), row.end(), rows[r++]);
}

void SetPairs(int16_t (*pairs)[2], std::initializer_list<std::initializer_list<int16_t>> values) {
    int r = 0;
    for (const auto& pair : values) std::copy(pair.begin(), pair.end(), pairs[r++]);
}

}  // namespace

void SdkDriverSettings::SetBuiltInConstants() {
    SetMatrix(m3HiSatMatrix, {15, 12, 5, 6, 29, -3, -12, -1, 45});
    SetMatrix(m3LoSatMatrix, {13, 13, 6, 7, 29, -4, -19, 2, 49});
    SetMatrix(m3RgbMatrix, {90, -41, -17, -33, 64, 1, 3, -9, 38});
    SetGammas(m3Gammas, 1.8, 1.35);
    SetRows(m3Illuminants, {{135, 235, 80}, {154, 179, 64}, {134, 229, 63}, {130, 232, 82}, {240, 240, 240}});
    SetPairs(m3Points, {{25, 19}, {1, 1}, {0, 0}, {1995, 2277}, {8700, 4095}});

    SetMatrix(m5HiSatMatrix, {16, 12, 4, 5, 36, -9, -29, -7, 68});
    SetMatrix(m5LoSatMatrix, {14, 13, 5, 5, 33, -6, -26, 1, 57});
    SetMatrix(m5RgbMatrix, {90, -41, -17, -33, 64, 1, 3, -9, 38});
    SetGammas(m5Gammas, 1.8, 1.35);
    SetRows(m5Illuminants, {{147, 235, 99}, {183, 199, 88}, {152, 239, 86}, {112, 187, 81}, {240, 240, 240}});
    SetPairs(m5Points, {{25, 19}, {1, 1}, {0, 0}, {1995, 2277}, {8700, 4095}});

    SetMatrix(m6HiSatMatrix, {16, 12, 4, 4, 36, -8, -28, -7, 67});
    SetMatrix(m6LoSatMatrix, {15, 12, 5, 6, 33, -7, -27, -6, 65});
    SetMatrix(m6RgbMatrix, {90, -41, -17, -33, 64, 1, 3, -9, 38});
    SetGammas(m6Gammas, 1.8, 1.8);
    SetRows(m6Illuminants, {{145, 233, 97}, {205, 250, 97}, {141, 211, 79}, {155, 250, 105}, {240, 240, 240}});
    SetPairs(m6Points, {{25, 13}, {1, 1}, {0, 0}, {1122, 1768}, {8700, 4095}});
}

}  // namespace TethrixSdk
