#pragma once
// The processing constants of the three raw-image families (profile keys M3, M5, M6), laid
// out flat so that the image layer can read them by index as 16-bit values or as doubles.
// Each family block: high-saturation, low-saturation and RGB matrices (fixed point, 32 = 1),
// the gamma pairs MONO, COLOR, IRMONO, OTHERS, the illuminant triples DAY, TUNG, FLUOR, FLASH,
// NONE and the point pairs TSTRTXY, TSTOPXY, CCENTER, SSTRTXY, SSTOPXY.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace TethrixSdk {

struct SdkDriverSettings {
    static constexpr int kFamilies = 3;
    static constexpr int kKeysPerFamily = 17;
    static constexpr int kGivenFlags = 1 + kFamilies * kKeysPerFamily;  // VERSION first

    int16_t m3HiSatMatrix[9];
    int16_t m3LoSatMatrix[9];
    int16_t m3RgbMatrix[9];
    double m3Gammas[4][2];
    int16_t m3Illuminants[5][3];
    int16_t m3Points[5][2];

    int16_t m5HiSatMatrix[9];
    int16_t m5LoSatMatrix[9];
    int16_t m5RgbMatrix[9];
    double m5Gammas[4][2];
    int16_t m5Illuminants[5][3];
    int16_t m5Points[5][2];

    int16_t m6HiSatMatrix[9];
    int16_t m6LoSatMatrix[9];
    int16_t m6RgbMatrix[9];
    double m6Gammas[4][2];
    int16_t m6Illuminants[5][3];
    int16_t m6Points[5][2];

    uint32_t reserved;
    uint32_t profileLength;
    uint32_t given[kGivenFlags];  // VERSION, then each family's keys in key-table order
    uint32_t openFlags;
    const char* profileText;  // only while the profile is parsed; never owned

    // Sets the constants of the three families to the built-in values, which hold wherever the
    // profile file gives none; the fields after them stay as they are.
    void SetBuiltInConstants();

    // The record read as an array of 16-bit values or of doubles (the image layer's view).
    int16_t Int16At(size_t index) const { return Read<int16_t>(index); }
    double DoubleAt(size_t index) const { return Read<double>(index); }

private:
    template <typename T>
    T Read(size_t index) const {
        T value{};
        if ((index + 1) * sizeof(T) <= offsetof(SdkDriverSettings, reserved))
            std::memcpy(&value, reinterpret_cast<const unsigned char*>(this) + index * sizeof(T), sizeof(T));
        return value;
    }
};

// Offsets the image layer's index map depends on.
static_assert(sizeof(SdkDriverSettings) == 736);
static_assert(offsetof(SdkDriverSettings, m3LoSatMatrix) == 18 && offsetof(SdkDriverSettings, m3RgbMatrix) == 36);
static_assert(offsetof(SdkDriverSettings, m3Gammas) == 56 && offsetof(SdkDriverSettings, m3Illuminants) == 120);
static_assert(offsetof(SdkDriverSettings, m3Points) == 150 && offsetof(SdkDriverSettings, m5HiSatMatrix) == 170);
static_assert(offsetof(SdkDriverSettings, m5Gammas) == 224 && offsetof(SdkDriverSettings, m5Illuminants) == 288);
static_assert(offsetof(SdkDriverSettings, m5Points) == 318 && offsetof(SdkDriverSettings, m6HiSatMatrix) == 338);
static_assert(offsetof(SdkDriverSettings, m6Gammas) == 392 && offsetof(SdkDriverSettings, m6Illuminants) == 456);
static_assert(offsetof(SdkDriverSettings, m6Points) == 486 && offsetof(SdkDriverSettings, reserved) == 508);
static_assert(offsetof(SdkDriverSettings, profileLength) == 512 && offsetof(SdkDriverSettings, given) == 516);
static_assert(offsetof(SdkDriverSettings, openFlags) == 724 && offsetof(SdkDriverSettings, profileText) == 728);

}  // namespace TethrixSdk
