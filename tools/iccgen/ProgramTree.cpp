// The program's colour folder: every fixed profile file, the extra looks, a gray and a monitor profile.
#include <lcms2.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "tools/iccgen/IccGen.h"

namespace iccgen {
namespace {

// Appends the parts one by one (chains of operator+ trip a false -Wrestrict of g++ 12 at -O3).
std::string Join(std::initializer_list<const char*> parts) {
    std::string joined;
    for (const char* part : parts) joined.append(part);
    return joined;
}

ProfileSpec Row(std::string file, Construction kind, std::string description) {
    ProfileSpec recipe;
    recipe.fileName = std::move(file);
    recipe.construction = kind;
    recipe.description = std::move(description);
    recipe.t031.emplace(1, '1');
    return recipe;
}

// The daylight locus from 4000 K (lcms2), the Planckian locus below it.
Chromaticity WhiteOfTemperature(double kelvin) {
    cmsCIExyY white{};
    if (kelvin >= 4000.0 && cmsWhitePointFromTemp(&white, kelvin)) return {white.x, white.y};
    const double t = kelvin;
    const double x = -0.2661239e9 / (t * t * t) - 0.2343589e6 / (t * t) + 0.8776956e3 / t + 0.179910;
    const double y = t < 2222.0 ? -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683
                                : -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867;
    return {x, y};
}

// A synthetic camera RGB as characterised under one light: linear, white (the balanced neutral)
// at the light's temperature, primaries per body. The camera's filters separate colours less
// well in warm light, so its matrix there pulls the primaries further apart (and a little less
// in light bluer than daylight): the same balanced colour renders differently per lighting,
// while a balanced grey stays grey under each.
MatrixSpec CameraMatrix(int body, double kelvin) {
    const Chromaticity white = WhiteOfTemperature(kelvin);
    constexpr Chromaticity kCentre{0.3127, 0.3290};
    const double spread = 1.0 + 0.12 * (5500.0 / kelvin - 1.0);
    const double twist = 0.02 * (5500.0 / kelvin - 1.0);  // radians, turning the hues
    auto place = [&](double x, double y) {
        const double dx = (x - kCentre.x) * spread;
        const double dy = (y - kCentre.y) * spread;
        return Chromaticity{kCentre.x + dx * std::cos(twist) - dy * std::sin(twist),
                            kCentre.y + dx * std::sin(twist) + dy * std::cos(twist)};
    };
    MatrixSpec m;
    double d = 0.004 * body;
    m.red = place(0.680 - d, 0.310 + d / 2);
    m.green = place(0.220 + d / 2, 0.720 - d);
    m.blue = place(0.130 + d / 4, 0.050 + d / 4);
    m.white = white;
    m.gamma = 1.0;
    return m;
}

struct Lighting {
    const char* name;
    double kelvin;
};
constexpr Lighting kLightings[] = {{"Daylight", 5500}, {"Tungsten", 2850}, {"Fluorescent", 4200}, {"Flash", 6000}};

void AddLightSources(std::vector<ProfileSpec>& tree) {
    struct Body {
        const char* file;
        const char* text;
    };
    const Body bodies[] = {{"TLXD2C", "D2C"}, {"TLXD1x", "D1x"}, {"TLXOB", "OB"}, {"TLXOB645", "OB645"}};
    int index = 0;
    for (const Body& body : bodies) {
        for (const Lighting& light : kLightings) {
            ProfileSpec recipe = Row(Join({body.file, light.name, "Source.icm"}), Construction::kMatrix,
                                     Join({"Talvo TLX ", body.text, " ", light.name, " Source"}));
            recipe.deviceClass = Sig("scnr");
            recipe.matrix = CameraMatrix(index, light.kelvin);
            tree.push_back(recipe);
        }
        ++index;
    }
}

void AddProBodies(std::vector<ProfileSpec>& tree) {
    struct Body {
        const char* file;
        const char* text;
        double strength;
    };
    const Body bodies[] = {
        {"TLXProZeta", "Pro Zeta", 0.20}, {"TLXProThetan", "Pro Thetan", 0.25}, {"TLXProThetac", "Pro Thetac", 0.30}};
    int index = 4;
    for (const Body& body : bodies) {
        for (const Lighting& light : kLightings) {
            ProfileSpec recipe = Row(Join({body.file, light.name, ".icm"}), Construction::kMatrix,
                                     Join({"Talvo TLX ", body.text, " ", light.name}));
            recipe.deviceClass = Sig("scnr");
            recipe.matrix = CameraMatrix(index, light.kelvin);
            tree.push_back(recipe);
        }
        ProfileSpec tone = Row(Join({body.file, "ToneCurve.icm"}), Construction::kTone,
                               Join({"Talvo TLX ", body.text, " Tone Curve"}));
        tone.version = 4.3;
        tone.toneStrength = body.strength;
        tree.push_back(tone);
        ++index;
    }
}

ProfileSpec Look(std::string file, Construction kind, std::string description, LookOperator look) {
    ProfileSpec recipe = Row(std::move(file), kind, std::move(description));
    recipe.version = 4.3;
    recipe.look = look;
    recipe.t011 = 11;
    return recipe;
}

ProfileSpec Matrix(std::string file, uint32_t deviceClass, std::string description, MatrixSpec matrix) {
    ProfileSpec recipe = Row(std::move(file), Construction::kMatrix, std::move(description));
    recipe.deviceClass = deviceClass;
    recipe.matrix = matrix;
    return recipe;
}

}  // namespace

std::vector<ProfileSpec> ProgramTree() {
    using C = Construction;
    using L = LookOperator;
    std::vector<ProfileSpec> tree;
    AddLightSources(tree);
    AddProBodies(tree);
    tree.push_back(Matrix("ERIMM_PCS3.icm", Sig("spac"), "Talvo ERIMM PCS3", ErimmMatrix()));
    tree.push_back(Row("lab8_mft2.icm", C::kLabSpace, "Talvo Lab Space"));
    tree.push_back(Look("TLXProductLook.icm", C::kLookInput, "Talvo TLX Product Look", L::kProduct));
    tree.push_back(Look("TLXPortraitLook.icm", C::kLookInput, "Talvo TLX Portrait Look", L::kPortrait));
    tree.push_back(Look("TLXProductLookRed.icm", C::kLookInput, "Talvo TLX Product Reduced Look", L::kProductReduced));
    tree.push_back(
        Look("TLXPortraitLookRed.icm", C::kLookInput, "Talvo TLX Portrait Reduced Look", L::kPortraitReduced));
    tree.push_back(Look("TLXWeddingLook.icm", C::kLookInput, "Talvo TLX Wedding Look", L::kWedding));
    tree.push_back(Look("TLXEventLook.icm", C::kLookInput, "Talvo TLX Event Look", L::kEvent));
    tree.push_back(
        Look("TLXProductGrayscale.icm", C::kLookInput, "Talvo TLX Product Grayscale Look", L::kProductGrayscale));
    tree.push_back(
        Look("TLXPortraitGrayscale.icm", C::kLookInput, "Talvo TLX Portrait Grayscale Look", L::kPortraitGrayscale));
    tree.push_back(Matrix("TALVO_sRGB.icm", Sig("mntr"), "Talvo sRGB", SrgbMatrix()));
    tree.push_back(Matrix("TLXRGB.icm", Sig("mntr"), "Talvo TLX RGB", TlxRgbMatrix()));
    tree.push_back(Matrix("ProPhotoRGB.icm", Sig("spac"), "Talvo ProPhoto RGB", WideGamutMatrix()));

    tree.push_back(Look("TLXBWNormal.icm", C::kLookInput, "Talvo TLX B&W Normal", L::kBWNormal));
    tree.push_back(Look("TLXBWOrvel25.icm", C::kLookInput, "Talvo TLX B&W ORVEL #25", L::kBWOrvel25));
    tree.push_back(Look("TLXBWOrvel8.icm", C::kLookInput, "Talvo TLX B&W ORVEL #8", L::kBWOrvel8));
    tree.push_back(Look("TLXPortraitHiColor.icm", C::kLookInput, "Talvo TLX Portrait HiColor", L::kPortraitHiColor));
    tree.push_back(
        Look("TLXPortraitHiColorHold.icm", C::kLookInput, "Talvo TLX Portrait HiColor Hold", L::kPortraitHiColorHold));
    tree.push_back(Look("TLXProductHiColor.icm", C::kLookInput, "Talvo TLX Product HiColor", L::kProductHiColor));
    tree.push_back(
        Look("TLXProductHiColorHold.icm", C::kLookInput, "Talvo TLX Product HiColor Hold", L::kProductHiColorHold));
    tree.push_back(Look("TLXSepia1.icm", C::kLookInput, "Talvo TLX Sepia1", L::kSepia1));
    tree.push_back(Look("TLXHighContrast.icm", C::kLookLink, "Talvo TLX High Contrast", L::kHighContrast));
    tree.push_back(Look("TLXSepia2.icm", C::kLookLink, "Talvo TLX Sepia2", L::kSepia2));

    ProfileSpec gray = Row("TalvoGray.icm", C::kGray, "Talvo Gray");
    gray.deviceClass = Sig("mntr");
    tree.push_back(gray);
    MatrixSpec monitor = SrgbMatrix();
    monitor.srgbCurve = false;
    monitor.red = {0.6450, 0.3350};
    tree.push_back(Matrix("TalvoMonitor.icm", Sig("mntr"), "Talvo Monitor", monitor));
    return tree;
}

void WriteProgramTree(const std::string& folder) {
    for (const ProfileSpec& recipe : ProgramTree()) WriteProfile(folder, recipe);
}

}  // namespace iccgen
