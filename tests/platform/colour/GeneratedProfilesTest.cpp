// The generated colour folder: every name the program needs, readable by lcms2 and by outside
// tools, deterministic, and colours that behave as the looks promise.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/colour/Tcms.h"
#include "tests/platform/colour/ColourFixtures.h"
#include "tests/support/common/CommandOutput.h"

namespace {

using colourtest::ColorFile;
using iccgen::Sig;

struct Expected {
    const char* file;
    const char* description;
    uint32_t deviceClass;
    bool look;
};

const std::vector<Expected>& ProgramFiles() {
    static const std::vector<Expected> files = [] {
        std::vector<Expected> v;
        static std::vector<std::string> texts;  // keeps the composed texts alive
        texts.reserve(64);
        const char* bodies[][2] = {{"TLXD2C", "D2C"}, {"TLXD1x", "D1x"}, {"TLXOB", "OB"}, {"TLXOB645", "OB645"}};
        const char* lights[] = {"Daylight", "Tungsten", "Fluorescent", "Flash"};
        static std::vector<std::string> names;
        names.reserve(64);
        for (auto& body : bodies) {
            for (const char* light : lights) {
                names.push_back(std::string(body[0]) + light + "Source.icm");
                texts.push_back(std::string("Talvo TLX ") + body[1] + " " + light + " Source");
                v.push_back({names.back().c_str(), texts.back().c_str(), Sig("scnr"), false});
            }
        }
        const char* pros[][2] = {
            {"TLXProZeta", "Pro Zeta"}, {"TLXProThetan", "Pro Thetan"}, {"TLXProThetac", "Pro Thetac"}};
        for (auto& pro : pros) {
            for (const char* light : lights) {
                names.push_back(std::string(pro[0]) + light + ".icm");
                texts.push_back(std::string("Talvo TLX ") + pro[1] + " " + light);
                v.push_back({names.back().c_str(), texts.back().c_str(), Sig("scnr"), false});
            }
            names.push_back(std::string(pro[0]) + "ToneCurve.icm");
            texts.push_back(std::string("Talvo TLX ") + pro[1] + " Tone Curve");
            v.push_back({names.back().c_str(), texts.back().c_str(), Sig("abst"), false});
        }
        const std::vector<Expected> rest = {
            {"ERIMM_PCS3.icm", "Talvo ERIMM PCS3", Sig("spac"), false},
            {"lab8_mft2.icm", "Talvo Lab Space", Sig("spac"), false},
            {"TLXProductLook.icm", "Talvo TLX Product Look", Sig("scnr"), true},
            {"TLXPortraitLook.icm", "Talvo TLX Portrait Look", Sig("scnr"), true},
            {"TLXProductLookRed.icm", "Talvo TLX Product Reduced Look", Sig("scnr"), true},
            {"TLXPortraitLookRed.icm", "Talvo TLX Portrait Reduced Look", Sig("scnr"), true},
            {"TLXWeddingLook.icm", "Talvo TLX Wedding Look", Sig("scnr"), true},
            {"TLXEventLook.icm", "Talvo TLX Event Look", Sig("scnr"), true},
            {"TLXProductGrayscale.icm", "Talvo TLX Product Grayscale Look", Sig("scnr"), true},
            {"TLXPortraitGrayscale.icm", "Talvo TLX Portrait Grayscale Look", Sig("scnr"), true},
            {"TALVO_sRGB.icm", "Talvo sRGB", Sig("mntr"), false},
            {"TLXRGB.icm", "Talvo TLX RGB", Sig("mntr"), false},
            {"ProPhotoRGB.icm", "Talvo ProPhoto RGB", Sig("spac"), false},
            {"TLXBWNormal.icm", "Talvo TLX B&W Normal", Sig("scnr"), true},
            {"TLXBWOrvel25.icm", "Talvo TLX B&W ORVEL #25", Sig("scnr"), true},
            {"TLXBWOrvel8.icm", "Talvo TLX B&W ORVEL #8", Sig("scnr"), true},
            {"TLXPortraitHiColor.icm", "Talvo TLX Portrait HiColor", Sig("scnr"), true},
            {"TLXPortraitHiColorHold.icm", "Talvo TLX Portrait HiColor Hold", Sig("scnr"), true},
            {"TLXProductHiColor.icm", "Talvo TLX Product HiColor", Sig("scnr"), true},
            {"TLXProductHiColorHold.icm", "Talvo TLX Product HiColor Hold", Sig("scnr"), true},
            {"TLXSepia1.icm", "Talvo TLX Sepia1", Sig("scnr"), true},
            {"TLXHighContrast.icm", "Talvo TLX High Contrast", Sig("link"), true},
            {"TLXSepia2.icm", "Talvo TLX Sepia2", Sig("link"), true},
        };
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    }();
    return files;
}

class GeneratedProfilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Platform::cms::Initialize(&instance_, nullptr, nullptr), 0); }
    void TearDown() override { Platform::cms::Terminate(&instance_); }
    Platform::cms::Handle instance_ = 0;
};

TEST_F(GeneratedProfilesTest, EveryFixedNameExistsWithItsHeaderTextAndTags) {
    ASSERT_EQ(ProgramFiles().size(), 54u);
    for (const Expected& e : ProgramFiles()) {
        SCOPED_TRACE(e.file);
        const std::vector<uint8_t> bytes = colourtest::ReadFile(ColorFile(e.file));
        ASSERT_GE(bytes.size(), 128u);
        EXPECT_EQ(colourtest::BigEndian32(bytes, 0), bytes.size());
        EXPECT_EQ(colourtest::BigEndian32(bytes, 4), Sig("TCMS"));
        EXPECT_EQ(colourtest::BigEndian32(bytes, 12), e.deviceClass);
        EXPECT_EQ(colourtest::BigEndian32(bytes, 48), Sig("TRVA"));
        const std::vector<uint8_t> date(bytes.begin() + 24, bytes.begin() + 36);
        EXPECT_EQ(date, (std::vector<uint8_t>{0x07, 0xD5, 0, 6, 0, 1, 0, 12, 0, 0, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 84, bytes.begin() + 100), std::vector<uint8_t>(16, 0));

        Platform::cms::Handle profile = 0;
        ASSERT_EQ(Platform::cms::LoadProfile(instance_, ColorFile(e.file).c_str(), nullptr, &profile), 0);
        SpTagRecord tag;
        ASSERT_EQ(Platform::cms::GetTag(profile, Sig("desc"), &tag), 0);
        EXPECT_STREQ(tag.value.text, e.description);
        Platform::cms::FreeTag(&tag);
        ASSERT_EQ(Platform::cms::GetTag(profile, Sig("T031"), &tag), 0);
        EXPECT_STREQ(tag.value.text, "1");
        Platform::cms::FreeTag(&tag);
        if (e.look) {
            ASSERT_EQ(Platform::cms::GetTag(profile, Sig("T011"), &tag), 0);
            EXPECT_EQ(tag.value.number, 11u);
            Platform::cms::FreeTag(&tag);
        } else {
            EXPECT_EQ(Platform::cms::GetTag(profile, Sig("T011"), &tag), kTcmsTagAbsent);
        }
        Platform::cms::FreeProfile(&profile);
    }
}

// The tags ICC.1 requires of a profile of the class, data space and content it has: every
// class a description and a copyright, every class but links a media white point, and then the
// tables or colorants of the class. Read from the tag table itself, independently of lcms2.
std::vector<std::string> MissingRequiredTags(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 132) return {"(no tag table)"};
    const uint32_t count = colourtest::BigEndian32(bytes, 128);
    std::set<uint32_t> present;
    for (uint64_t i = 0; i < count && 132 + 12 * (i + 1) <= bytes.size(); ++i) {
        present.insert(colourtest::BigEndian32(bytes, size_t(132 + 12 * i)));
    }
    const uint32_t deviceClass = colourtest::BigEndian32(bytes, 12);
    const bool gray = colourtest::BigEndian32(bytes, 16) == Sig("GRAY");
    std::vector<const char*> required = {"desc", "cprt"};
    if (deviceClass != Sig("link")) required.push_back("wtpt");
    if (deviceClass == Sig("scnr") || deviceClass == Sig("mntr")) {
        if (gray) {
            required.push_back("kTRC");
        } else if (!present.count(Sig("A2B0"))) {
            for (const char* tag : {"rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"}) required.push_back(tag);
        }
    } else if (deviceClass == Sig("prtr")) {
        if (gray) {
            required.push_back("kTRC");
        } else {
            for (const char* tag : {"A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2", "gamt"}) required.push_back(tag);
        }
    } else if (deviceClass == Sig("link")) {
        for (const char* tag : {"A2B0", "pseq"}) required.push_back(tag);
    } else if (deviceClass == Sig("spac")) {
        for (const char* tag : {"A2B0", "B2A0"}) required.push_back(tag);
    } else if (deviceClass == Sig("abst")) {
        required.push_back("A2B0");
    } else {
        return {"(unexpected class)"};
    }
    std::vector<std::string> missing;
    for (const char* tag : required) {
        if (!present.count(iccgen::Sig(*reinterpret_cast<const char(*)[5]>(tag)))) missing.push_back(tag);
    }
    return missing;
}

TEST(GeneratedProfiles, EveryProfileCarriesTheTagsItsClassRequires) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(colourtest::ColorFolder()))
        files.push_back(entry.path());
    ASSERT_GE(files.size(), 54u);
    for (const auto& file : files) {
        EXPECT_EQ(MissingRequiredTags(colourtest::ReadFile(file.string())), std::vector<std::string>{}) << file;
    }
    // The constructions that only tests build, in both versions the generator writes (the
    // Lab space is a version 2 profile only).
    using iccgen::Construction;
    auto missingIn = [](const iccgen::ProfileSpec& recipe) -> std::vector<std::string> {
        try {
            return MissingRequiredTags(iccgen::BuildProfile(recipe));
        } catch (const std::exception& e) {
            return {e.what()};
        }
    };
    for (const double version : {2.1, 4.3}) {
        for (const Construction kind :
             {Construction::kCmykOutput, Construction::kGray, Construction::kLabV4, Construction::kLabSpace,
              Construction::kTone, Construction::kLookInput, Construction::kLookLink, Construction::kMatrix}) {
            if (kind == Construction::kLabSpace && version > 4) continue;
            iccgen::ProfileSpec recipe = colourtest::KindSpec("kind.icc", kind, version);
            SCOPED_TRACE(testing::Message() << "construction " << int(kind) << ", version " << version);
            EXPECT_EQ(missingIn(recipe), std::vector<std::string>{});
            recipe.deviceClass = Sig("spac");
            if (kind == Construction::kMatrix) {
                EXPECT_EQ(missingIn(recipe), std::vector<std::string>{}) << "as a colour space";
            }
        }
    }
}

// The tables a matrix colour space carries make the conversion of its colorants and curves,
// within what the 16-bit XYZ encoding of a table can hold.
void ExpectTablesMatchTheMatrix(std::vector<uint8_t> bytes) {
    cmsHPROFILE tables = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    // The same profile with its two tables renamed, so lcms2 falls back to the matrix.
    for (uint32_t i = 0; i < colourtest::BigEndian32(bytes, 128); ++i) {
        const size_t at = 132 + 12 * size_t(i);
        const uint32_t tag = colourtest::BigEndian32(bytes, at);
        if (tag == Sig("A2B0") || tag == Sig("B2A0")) bytes[at] = 'x';
    }
    cmsHPROFILE matrix = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    ASSERT_TRUE(tables && matrix && lab);
    const struct {
        cmsHPROFILE from, to;
        cmsUInt32Number inFormat, outFormat;
    } directions[] = {{tables, lab, TYPE_RGB_DBL, TYPE_Lab_DBL},
                      {matrix, lab, TYPE_RGB_DBL, TYPE_Lab_DBL},
                      {lab, tables, TYPE_Lab_DBL, TYPE_RGB_DBL},
                      {lab, matrix, TYPE_Lab_DBL, TYPE_RGB_DBL}};
    cmsHTRANSFORM xf[4];
    for (int k = 0; k < 4; ++k) {
        xf[k] =
            cmsCreateTransform(directions[k].from, directions[k].inFormat, directions[k].to, directions[k].outFormat,
                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(xf[k], nullptr);
    }
    for (int r = 0; r <= 4; ++r) {
        for (int g = 0; g <= 4; ++g) {
            for (int b = 0; b <= 4; ++b) {
                const double rgb[3] = {r / 4.0, g / 4.0, b / 4.0};
                cmsCIELab viaTables, viaMatrix;
                cmsDoTransform(xf[0], rgb, &viaTables, 1);
                cmsDoTransform(xf[1], rgb, &viaMatrix, 1);
                EXPECT_LT(cmsDeltaE(&viaTables, &viaMatrix), 0.1) << r << g << b;
                double backTables[3], backMatrix[3];
                cmsDoTransform(xf[2], &viaMatrix, backTables, 1);
                cmsDoTransform(xf[3], &viaMatrix, backMatrix, 1);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(backTables[k], backMatrix[k], 2e-3) << r << g << b;
            }
        }
    }
    for (cmsHTRANSFORM t : xf) cmsDeleteTransform(t);
    for (cmsHPROFILE h : {tables, matrix, lab}) cmsCloseProfile(h);
}

TEST(GeneratedProfiles, ColourSpaceTablesMatchTheirMatrix) {
    {
        SCOPED_TRACE("ProPhotoRGB.icm");
        ExpectTablesMatchTheMatrix(colourtest::ReadFile(ColorFile("ProPhotoRGB.icm")));
    }
    {
        SCOPED_TRACE("version 4");
        iccgen::ProfileSpec recipe =
            colourtest::MatrixSpec("v4.icc", "Version 4 space", iccgen::WideGamutMatrix(), Sig("spac"));
        recipe.version = 4.3;
        ExpectTablesMatchTheMatrix(iccgen::BuildProfile(recipe));
    }
}

TEST(GeneratedProfiles, GenerationIsDeterministic) {
    for (const iccgen::ProfileSpec& recipe : iccgen::ProgramTree()) {
        SCOPED_TRACE(recipe.fileName);
        std::vector<uint8_t> again = iccgen::BuildProfile(recipe);
        EXPECT_EQ(again, colourtest::ReadFile(ColorFile(recipe.fileName)));
    }
}

// The colour engine's look aliases name profiles by their upper-cased description: every
// alias target must be the description of exactly one generated profile.
TEST_F(GeneratedProfilesTest, EveryLookAliasTargetNamesOneProfile) {
    const char* targets[] = {
        "TALVO TLX PRODUCT LOOK",
        "TALVO TLX PORTRAIT LOOK",
        "TALVO TLX PORTRAIT REDUCED LOOK",
        "TALVO TLX PRODUCT REDUCED LOOK",
        "TALVO TLX PRODUCT GRAYSCALE LOOK",
        "TALVO TLX PORTRAIT GRAYSCALE LOOK",
        "TALVO TLX B&W NORMAL",
        "TALVO TLX B&W ORVEL #25",
        "TALVO TLX B&W ORVEL #8",
        "TALVO TLX HIGH CONTRAST",
        "TALVO TLX PORTRAIT HICOLOR",
        "TALVO TLX PORTRAIT HICOLOR HOLD",
        "TALVO TLX PRODUCT HICOLOR",
        "TALVO TLX PRODUCT HICOLOR HOLD",
        "TALVO TLX SEPIA1",
        "TALVO TLX SEPIA2",
        "TALVO PROPHOTO RGB",
    };
    std::map<std::string, int> described;
    for (const iccgen::ProfileSpec& recipe : iccgen::ProgramTree()) {
        Platform::cms::Handle profile = 0;
        ASSERT_EQ(Platform::cms::LoadProfile(instance_, ColorFile(recipe.fileName).c_str(), nullptr, &profile), 0)
            << recipe.fileName;
        SpTagRecord tag;
        ASSERT_EQ(Platform::cms::GetTag(profile, Sig("desc"), &tag), 0) << recipe.fileName;
        std::string upper = tag.value.text;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        ++described[upper];
        Platform::cms::FreeTag(&tag);
        Platform::cms::FreeProfile(&profile);
    }
    for (const char* target : targets) EXPECT_EQ(described[target], 1) << target;
}

// Lab of 8-bit RGB samples through one input profile, computed by lcms2 directly.
std::vector<cmsCIELab> LabThrough(const std::string& file, const std::vector<uint8_t>& rgb) {
    cmsHPROFILE in = cmsOpenProfileFromFile(file.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM xf = cmsCreateTransform(in, TYPE_RGB_8, lab, TYPE_Lab_DBL, 0, cmsFLAGS_NOCACHE);
    std::vector<cmsCIELab> out(rgb.size() / 3);
    if (xf) cmsDoTransform(xf, rgb.data(), out.data(), cmsUInt32Number(out.size()));
    if (xf) cmsDeleteTransform(xf);
    cmsCloseProfile(lab);
    if (in) cmsCloseProfile(in);
    return out;
}

std::vector<uint8_t> Grid(int step) {
    std::vector<uint8_t> rgb;
    for (int r = 0; r < 256; r += step)
        for (int g = 0; g < 256; g += step)
            for (int b = 0; b < 256; b += step) rgb.insert(rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    return rgb;
}

std::vector<uint8_t> GreyRamp() {
    std::vector<uint8_t> rgb;
    for (int v = 0; v < 256; v += 5) rgb.insert(rgb.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
    return rgb;
}

TEST(GeneratedProfiles, GrayscaleLooksHaveNoColourAndNeutralsStayNeutral) {
    const char* grayscale[] = {"TLXProductGrayscale.icm", "TLXPortraitGrayscale.icm", "TLXBWNormal.icm",
                               "TLXBWOrvel25.icm", "TLXBWOrvel8.icm"};
    for (const char* file : grayscale) {
        SCOPED_TRACE(file);
        for (const cmsCIELab& lab : LabThrough(ColorFile(file), Grid(51))) {
            ASSERT_LT(std::fabs(lab.a), 0.5);
            ASSERT_LT(std::fabs(lab.b), 0.5);
        }
    }
    const char* colourLooks[] = {"TLXProductLook.icm",       "TLXPortraitLook.icm",        "TLXProductLookRed.icm",
                                 "TLXPortraitLookRed.icm",   "TLXWeddingLook.icm",         "TLXEventLook.icm",
                                 "TLXPortraitHiColor.icm",   "TLXPortraitHiColorHold.icm", "TLXProductHiColor.icm",
                                 "TLXProductHiColorHold.icm"};
    for (const char* file : colourLooks) {
        SCOPED_TRACE(file);
        std::vector<cmsCIELab> ramp = LabThrough(ColorFile(file), GreyRamp());
        ASSERT_FALSE(ramp.empty());
        for (size_t i = 0; i < ramp.size(); ++i) {
            ASSERT_LT(std::fabs(ramp[i].a), 0.5) << i;
            ASSERT_LT(std::fabs(ramp[i].b), 0.5) << i;
            if (i > 0) {
                ASSERT_GE(ramp[i].L, ramp[i - 1].L) << i;
            }
        }
    }
    // The link look outputs wide-gamut RGB: read it back through that space.
    cmsHPROFILE link = cmsOpenProfileFromFile(ColorFile("TLXHighContrast.icm").c_str(), "r");
    cmsHPROFILE wide = cmsOpenProfileFromFile(ColorFile("ProPhotoRGB.icm").c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE chain[] = {link, wide, lab};
    cmsHTRANSFORM xf = cmsCreateMultiprofileTransform(chain, 3, TYPE_RGB_8, TYPE_Lab_DBL, 0, cmsFLAGS_NOCACHE);
    ASSERT_NE(xf, nullptr);
    std::vector<uint8_t> grey = GreyRamp();
    std::vector<cmsCIELab> out(grey.size() / 3);
    cmsDoTransform(xf, grey.data(), out.data(), cmsUInt32Number(out.size()));
    for (const cmsCIELab& v : out) {
        EXPECT_LT(std::fabs(v.a), 0.5);
        EXPECT_LT(std::fabs(v.b), 0.5);
    }
    cmsDeleteTransform(xf);
    for (cmsHPROFILE p : chain) cmsCloseProfile(p);
}

TEST(GeneratedProfiles, ToneCurvesAreMonotonicAndKeepNeutrals) {
    for (const char* file : {"TLXProZetaToneCurve.icm", "TLXProThetanToneCurve.icm", "TLXProThetacToneCurve.icm"}) {
        SCOPED_TRACE(file);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHPROFILE tone = cmsOpenProfileFromFile(ColorFile(file).c_str(), "r");
        cmsHPROFILE chain[] = {lab, tone, lab};
        cmsHTRANSFORM xf = cmsCreateMultiprofileTransform(chain, 3, TYPE_Lab_DBL, TYPE_Lab_DBL, 0, cmsFLAGS_NOCACHE);
        ASSERT_NE(xf, nullptr);
        double previous = -1.0;
        for (int i = 0; i <= 100; ++i) {
            cmsCIELab in{double(i), 0.0, 0.0}, out;
            cmsDoTransform(xf, &in, &out, 1);
            EXPECT_GE(out.L, previous - 1e-6) << i;
            EXPECT_LT(std::fabs(out.a) + std::fabs(out.b), 0.5) << i;
            previous = out.L;
        }
        cmsCIELab dark{25.0, 0, 0}, out;
        cmsDoTransform(xf, &dark, &out, 1);
        EXPECT_LT(out.L, 25.0);  // an S-curve darkens the shadows
        cmsDeleteTransform(xf);
        cmsCloseProfile(tone);
        cmsCloseProfile(lab);
    }
}

std::string RunCommand(const std::string& command) { return testsupport::CommandOutput(command); }

TEST(GeneratedProfilesOutside, ExiftoolReadsTheHeaderFieldsAndDescription) {
    struct Case {
        const char* file;
        const char* fields;  // class, data, PCS, CMM, manufacturer, description
    };
    const Case cases[] = {
        {"TLXProductLook.icm", "scnr\nRGB\nLab\nTCMS\nTRVA\nTalvo TLX Product Look\n"},
        {"TLXSepia2.icm", "link\nRGB\nRGB\nTCMS\nTRVA\nTalvo TLX Sepia2\n"},
        {"lab8_mft2.icm", "spac\nLab\nLab\nTCMS\nTRVA\nTalvo Lab Space\n"},
        {"TALVO_sRGB.icm", "mntr\nRGB\nXYZ\nTCMS\nTRVA\nTalvo sRGB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string out = RunCommand(
            "exiftool -n -s -s -s -ProfileClass -ColorSpaceData -ProfileConnectionSpace "
            "-ProfileCMMType -DeviceManufacturer -ProfileDescription '" +
            ColorFile(c.file) + "'");
        std::string trimmed;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            trimmed += line + "\n";
        }
        EXPECT_EQ(trimmed, c.fields);
    }
}

// lcms2's own command-line tool opens every file of the generated folder in the direction of
// its class and turns a sample into numbers.
TEST(GeneratedProfilesOutside, TransiccRunsEveryGeneratedFile) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(colourtest::ColorFolder())) {
        files.push_back(entry.path().string());
    }
    ASSERT_GE(files.size(), 44u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = colourtest::ReadFile(file);
        ASSERT_GE(bytes.size(), 128u);
        const bool link = colourtest::BigEndian32(bytes, 12) == iccgen::Sig("link");
        const std::string profile = (link ? "-l '" : "-i '") + file + (link ? "'" : "' -o '*Lab'");
        const std::string out = RunCommand("echo '50 10 20' | transicc -n " + profile + " 2>&1; echo status=$?");
        EXPECT_NE(out.find("status=0"), std::string::npos) << out;
        int values = 0;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            double a, b, c;
            if (std::sscanf(line.c_str(), "%lf %lf %lf", &a, &b, &c) == 3) ++values;
        }
        EXPECT_GE(values, 1) << out;
    }
}

TEST_F(GeneratedProfilesTest, TransiccAndTheLayerAgreeOnSrgbColours) {
    const std::vector<std::array<int, 3>> samples = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},  {0, 255, 0},
                                                     {0, 0, 255}, {128, 64, 200},  {17, 200, 99}};
    colourtest::ScratchFolder folder;
    std::string input;
    for (auto& s : samples)
        input += std::to_string(s[0]) + " " + std::to_string(s[1]) + " " + std::to_string(s[2]) + "\n";
    colourtest::WriteFile(folder.File("in.txt"), std::vector<uint8_t>(input.begin(), input.end()));
    std::string out = RunCommand("transicc -n -i '" + ColorFile("TALVO_sRGB.icm") + "' -o '*Lab' < '" +
                                 folder.File("in.txt") + "' 2>/dev/null");
    std::vector<cmsCIELab> theirs;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        cmsCIELab lab;
        if (std::sscanf(line.c_str(), "%lf %lf %lf", &lab.L, &lab.a, &lab.b) == 3) theirs.push_back(lab);
    }
    ASSERT_EQ(theirs.size(), samples.size()) << out;

    Platform::cms::Handle profile = 0, step = 0;
    ASSERT_EQ(Platform::cms::LoadProfile(instance_, ColorFile("TALVO_sRGB.icm").c_str(), nullptr, &profile), 0);
    ASSERT_EQ(Platform::cms::GetTransform(profile, 0, 1, &step), 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        uint8_t rgb[3] = {uint8_t(samples[i][0]), uint8_t(samples[i][1]), uint8_t(samples[i][2])};
        uint16_t xyz[3];
        ColorPixelLayout in{kColorSample8, 1, 1, 3, 3, 3, {rgb, rgb + 1, rgb + 2}};
        ColorPixelLayout outLayout{kColorSample16,
                                   1,
                                   1,
                                   6,
                                   6,
                                   3,
                                   {reinterpret_cast<uint8_t*>(xyz), reinterpret_cast<uint8_t*>(xyz + 1),
                                    reinterpret_cast<uint8_t*>(xyz + 2)}};
        ASSERT_EQ(Platform::cms::Evaluate(step, &in, &outLayout, nullptr, nullptr), 0);
        cmsCIEXYZ XYZ;
        cmsXYZEncoded2Float(&XYZ, xyz);
        cmsCIELab ours;
        cmsXYZ2Lab(cmsD50_XYZ(), &ours, &XYZ);
        EXPECT_NEAR(ours.L, theirs[i].L, 0.4) << i;
        EXPECT_NEAR(ours.a, theirs[i].a, 0.4) << i;
        EXPECT_NEAR(ours.b, theirs[i].b, 0.4) << i;
    }
    Platform::cms::FreeTransform(&step);
    Platform::cms::FreeProfile(&profile);
}

}  // namespace
