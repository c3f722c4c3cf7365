#pragma once
// iccgen: writes ICC and look profiles with lcms2, deterministically (fixed date, our CMM
// signature, zero profile ID), for the program's colour folder and for tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace iccgen {

constexpr uint32_t Sig(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

enum class Construction {
    kMatrix,      // RGB matrix/shaper
    kLabSpace,    // v2 Lab/Lab with identity A2B0 and B2A0 (lut16)
    kTone,        // abstract Lab->Lab, S-curve on L*
    kLookInput,   // input RGB->Lab, 33^3 CLUT through a look operator
    kLookLink,    // device link RGB->RGB through a look operator
    kGray,        // gray, gamma curve
    kCmykOutput,  // output CMYK with A2B0 and B2A0 CLUTs
    kLabV4,       // v4 Lab identity
};

struct Chromaticity {
    double x;
    double y;
};

struct MatrixSpec {
    Chromaticity red{0.64, 0.33};
    Chromaticity green{0.30, 0.60};
    Chromaticity blue{0.15, 0.06};
    Chromaticity white{0.3127, 0.3290};
    double gamma = 2.2;  // used unless srgbCurve
    bool srgbCurve = false;
};

enum class LookOperator {
    kNeutral,
    kProduct,
    kPortrait,
    kProductReduced,
    kPortraitReduced,
    kWedding,
    kEvent,
    kProductGrayscale,
    kPortraitGrayscale,
    kBWNormal,
    kBWOrvel25,
    kBWOrvel8,
    kPortraitHiColor,
    kPortraitHiColorHold,
    kProductHiColor,
    kProductHiColorHold,
    kSepia1,
    kSepia2,
    kHighContrast,
};

struct ProfileSpec {
    std::string fileName;
    Construction construction = Construction::kMatrix;
    double version = 2.1;
    uint32_t deviceClass = 0;  // 0: the construction's own class
    std::optional<std::string> description;
    uint32_t manufacturer = Sig("TRVA");
    uint32_t cmm = Sig("TCMS");
    uint32_t headerIntent = 0;
    std::optional<uint32_t> t011;     // written as ui32
    std::optional<std::string> t031;  // written as text
    MatrixSpec matrix;
    LookOperator look = LookOperator::kNeutral;
    double toneStrength = 0.25;
};

// Matrix presets shared by the program's tree and tests.
MatrixSpec SrgbMatrix();
MatrixSpec WideGamutMatrix();  // our ProPhoto-like space: D50, gamma 1.8
MatrixSpec ErimmMatrix();      // the same primaries, linear
MatrixSpec TlxRgbMatrix();

// The ICC bytes of one profile; throws std::runtime_error when lcms2 refuses.
std::vector<uint8_t> BuildProfile(const ProfileSpec& recipe);
// Writes folder/recipe.fileName; throws std::runtime_error on failure.
void WriteProfile(const std::string& folder, const ProfileSpec& recipe);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Every profile the program needs by name, the extra looks, a gray and a monitor profile.
std::vector<ProfileSpec> ProgramTree();
void WriteProgramTree(const std::string& folder);

}  // namespace iccgen
