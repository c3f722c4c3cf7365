// What a camera raw image makes of the settings each kind of body stores: the own, at-capture,
// automatic and custom sets, the lists and ranges the preview offers, and the texts; and how
// missing or refused settings fall back or fail with the step that needed them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/OrxErrp.h"
#include "imaging/FixedProfileNames.h"
#include "tests/camera_images/proimage/ProImageFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::Code;
using proimagetest::ProImageFixture;
using Ints = std::vector<int32_t>;

// The back's pictures go through the back's own driver, the others through the fourth
// generation's, which reads every kind of picture.
class ParameterSets : public ProImageFixture {
protected:
    ParameterSets() { ProImage::OpenOmniBackDriver(); }
    ~ParameterSets() override { ProImage::CloseOmniBackDriver(); }

    OrxRef<ProImage> OpenedWith(const std::string& preset, const proimagetest::AttributeChange& change = {}) {
        const std::string path = File(preset, change, "X" + std::to_string(++files_) + ".DCR");
        if (preset != "omniback_16384") return Opened(path);
        OrxRef<ProImage> image(new ProImage(FilePathSpec(path), ProImage::kOmniBack));
        EXPECT_EQ(image->Open(), 0) << path;
        return image;
    }
    // The failure of reading the settings again while the plug-in refuses `id`: code and origin.
    std::pair<int32_t, std::string> Failure(const std::string& preset, int32_t id) {
        OrxRef<ProImage> image = OpenedWith(preset);
        EXPECT_EQ(sim.Fault("QLNXGetAttributeValue:" + std::to_string(id) + "=113"), 0);
        std::pair<int32_t, std::string> failure{0, ""};
        try {
            image->ReloadAttributes();
        } catch (const OrxErrp& error) {
            failure = {error->GetCode(), error->GetOrigin()};
        }
        sim.ClearFaults();
        return failure;
    }
    int files_ = 0;
};

struct PresetCase {
    const char* preset;
    Ints balanceModes;
    Ints lightings;
    Ints settingValues;
    Ints colorModes;
    // own set
    int32_t balanceMode;
    int32_t lightingChoice;
    int32_t lightingUsed;
    // at-capture, automatic and custom balance modes and lighting choices
    int32_t captureBalanceMode;
    int32_t captureLighting;
    int32_t captureColorMode;
    int32_t autoBalanceMode;
    int32_t autoLighting;
    int32_t customBalanceMode;
    int32_t customLighting;
    bool optionFlag;
};

const PresetCase kPresets[] = {
    // the camera balance is the preset of lighting 0 (daylight); 1841 keeps the lighting the body chose
    {"d1x_1824", {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 5, 4}, {}, {2, 0, 1}, 0, 0, 0, 2, 3, 0, 5, 1, 4, 2, true},
    // monochrome: balance mode 7 with lighting 6; only the at-capture step adds lighting 4
    {"d2mono_1889", {}, {4}, {0, 1, 2, 3}, {2, 1}, 7, 6, 6, 7, 6, 2, 7, 6, 0, 0, false},
    // temperature-based: the stored mode 0 (1857); the automatic exposure lies outside the range
    {"zeta_2048", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 5, 4}, {4, 5, 6, 7}, {2, 0, 1}, 0, 0, 0, 0, 0, 0, 5, 1, 4, 2, false},
    // the mode comes from 1840 when 1857 holds -1; 1840 = 5 still adds lighting 4
    {"theta_2050",
     {0, 1, 2, 3, 4, 5},
     {0, 1, 2, 3, 5, 4},
     {4, 5, 6, 7},
     {2, 0, 1},
     5,
     0,
     0,
     5,
     0,
     0,
     5,
     1,
     4,
     2,
     false},
    // no custom or automatic balance; a camera balance of none of the presets is a click balance
    {"omniback_16384", {0, 1, 2, 3, 5, 6}, {0, 1, 2, 3, 4}, {}, {2, 0, 1}, 6, 0, 0, 2, 0, 0, 7, 6, 0, 0, false},
    // without the automatic triple there is no automatic balance
    {"reader", {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}, {}, {2, 0, 1}, 0, 0, 0, 2, 3, 0, 7, 6, 4, 2, false},
};

TEST_F(ParameterSets, EachBodyGetsItsSetsListsAndFlags) {
    for (const PresetCase& c : kPresets) {
        SCOPED_TRACE(c.preset);
        OrxRef<ProImage> image = OpenedWith(c.preset);
        EXPECT_EQ(image->GetBalanceModes(), c.balanceModes);
        EXPECT_EQ(image->GetAvailableLightings(), c.lightings);
        EXPECT_EQ(image->GetSettingValues(), c.settingValues);
        EXPECT_EQ(image->GetColorModes(), c.colorModes);
        const ImageProcessParam& own = image->GetProcessParam();
        EXPECT_EQ(own.balanceMode, c.balanceMode);
        EXPECT_EQ(own.lightingChoice, c.lightingChoice);
        EXPECT_EQ(own.lightingUsed, c.lightingUsed);
        const ImageProcessParam capture = image->GetCameraProcessParam();
        EXPECT_EQ(capture.balanceMode, c.captureBalanceMode);
        EXPECT_EQ(capture.lightingChoice, c.captureLighting);
        const ImageProcessParam autoSet = image->GetAutoProcessParam();
        EXPECT_EQ(autoSet.balanceMode, c.autoBalanceMode);
        EXPECT_EQ(autoSet.lightingChoice, c.autoLighting);
        const ImageProcessParam custom = image->GetCustomProcessParam();
        EXPECT_EQ(custom.balanceMode, 4) << "the custom view always says custom";
        EXPECT_EQ(custom.lightingChoice, c.customLighting);
        EXPECT_EQ(image->GetOptionFlag(), c.optionFlag);
        EXPECT_EQ(image->IsColor(), std::string(c.preset) != "d2mono_1889");
        EXPECT_EQ(image->ValidateProcessParam(own), 0) << "the camera's own settings are acceptable";
        EXPECT_EQ(image->ValidateProcessParam(capture), 0);
    }
}

TEST_F(ParameterSets, BalancesAndWhitePointsOfTheBodies) {
    {
        OrxRef<ProImage> d1x = OpenedWith("d1x_1824");
        EXPECT_EQ(d1x->GetAutoProcessParam().autoBalance, (Image::Triple16{985, 1000, 1012}));
        EXPECT_EQ(d1x->GetAutoProcessParam().realSetting, 0.3f);
        EXPECT_EQ(d1x->GetCustomProcessParam().customBalance, (Image::Triple16{897, 1000, 1130}));
        EXPECT_EQ(d1x->GetProcessParam().whitePoint, 0);
        EXPECT_FALSE(d1x->HasWhitePoint());
    }
    {
        OrxRef<ProImage> back = OpenedWith("omniback_16384");
        EXPECT_EQ(back->GetProcessParam().clickBalance, (Image::Triple16{1020, 1000, 985}));
        EXPECT_EQ(back->GetCustomProcessParam().customBalance, (Image::Triple16{0, 0, 0}));
        EXPECT_EQ(back->GetCameraModel(), "OmniBack");
        EXPECT_EQ(back->GetCameraSettingsText(), "") << "the back writes no settings text";
    }
    {
        OrxRef<ProImage> zeta = OpenedWith("zeta_2048");
        EXPECT_TRUE(zeta->HasWhitePoint());
        // white points: the presets are the ranges' values, the automatic one range 5's
        EXPECT_EQ(zeta->GetAutoProcessParam().autoBalance, (Image::Triple16{0, 5400, 0}));
        EXPECT_EQ(zeta->GetAutoProcessParam().whitePoint, 5400);
        EXPECT_EQ(zeta->GetAutoProcessParam().realSetting, 0.0f) << "2.5 lies outside -2..2";
        EXPECT_EQ(zeta->GetCameraProcessParam().whitePoint, 5000) << "329, inside range 0";
        ImageProcessParam hot = zeta->GetProcessParam();
        hot.whitePoint = 9000;
        EXPECT_EQ(zeta->ClampWhitePoint(hot), 6500) << "held in range 0 of its lighting";
        hot.balanceMode = 5;
        hot.whitePoint = 1000;
        EXPECT_EQ(zeta->ClampWhitePoint(hot), 2000) << "range 5 for the automatic mode";
        uint16_t low = 0, value = 0, high = 0;
        zeta->GetWhitePointRange(6, low, value, high);
        EXPECT_EQ((std::array<uint16_t, 3>{low, value, high}), (std::array<uint16_t, 3>{3500, 5500, 7500}))
            << "range 6 stored as zeros follows the camera temperature";
        zeta->GetWhitePointRange(9, low, value, high);
        EXPECT_EQ(value, 5500) << "any other type is range 0";
        EXPECT_EQ(zeta->GetCameraModel(), "TLX Pro Zeta");
        EXPECT_EQ(zeta->GetProcessParam().settingValue, 5);
        EXPECT_EQ(zeta->GetProcessParam().percentB, 35);
        EXPECT_EQ(zeta->GetCameraProcessParam().percentB, 45) << "the fourth entry of 1955, quantised";
        EXPECT_EQ(zeta->GetCameraProcessParam().percentC, 50) << "the fourth entry of 1969";
        EXPECT_EQ(zeta->GetPercentBValues(), (Ints{15, 25, 35, 45, 55}));
        EXPECT_TRUE(zeta->HasAuxFlag());
    }
    {
        OrxRef<ProImage> theta = OpenedWith("theta_2050");
        EXPECT_EQ(theta->GetCameraProcessParam().percentB, 5) << "no 1955: 0, quantised as step 1 of value 5";
        EXPECT_EQ(theta->GetCameraProcessParam().percentC, 0) << "1969 has only three entries";
        EXPECT_EQ(theta->GetPercentCValues(), (Ints{0, 50, 100}));
        EXPECT_EQ(theta->GetCameraModel(), "TLX Pro Theta/c");
        EXPECT_FALSE(theta->HasAuxFlag());
    }
}

TEST_F(ParameterSets, EdgeCasesOfTheStoredSettings) {
    {
        // 1820 absent: no setting flags, 1821 not read, 1822 still read
        OrxRef<ProImage> image = OpenedWith("d2mono_1889", [](simraw::SimRawAttributes& a) {
            a.Remove(1820);
            a.Remove(1821);
            a.Remove(1822);
            a.AddInt32(1822, 3);
        });
        EXPECT_EQ(image->GetSettingValues(), Ints{});
        EXPECT_EQ(image->GetProcessParam().settingValue, 0) << "3 is not offered: the monochrome body's 0";
    }
    {
        // 1841 absent: lighting 0 and no keeping; the matched preset's lighting is taken (a
        // camera balance of the fluorescent preset)
        OrxRef<ProImage> image = OpenedWith("d1x_1824", [](simraw::SimRawAttributes& a) {
            a.Remove(1841);
            a.AddInt16s(300, 17, {806, 1000, 1275});
        });
        EXPECT_EQ(image->GetProcessParam().balanceMode, 2);
        EXPECT_EQ(image->GetProcessParam().lightingUsed, 2);
        EXPECT_EQ(image->GetProcessParam().lightingChoice, 0);
    }
    {
        // 1840 = 7 keeps the at-capture balance mode and adds no lighting 4
        OrxRef<ProImage> image = OpenedWith("d1x_1824", [](simraw::SimRawAttributes& a) {
            a.Remove(1840);
            a.AddInt32(1840, 7);
        });
        EXPECT_EQ(image->GetAvailableLightings(), (Ints{0, 1, 2, 3, 5}));
        EXPECT_EQ(image->GetCameraProcessParam().balanceMode, 0)
            << "the mode of the own set it was copied from, before the own balance was decided";
    }
    {
        // an empty crop record is the whole image
        OrxRef<ProImage> image = OpenedWith("d1x_1824", [](simraw::SimRawAttributes& a) {
            a.Remove(1923);
            a.AddRect(1923, 0, 0, 0, 0);
        });
        EXPECT_EQ(image->GetProcessParam().crop, PTRect(0, 0, 63, 47));
    }
    {
        // a camera balance of none of the six is a click balance
        OrxRef<ProImage> image = OpenedWith("d1x_1824", [](simraw::SimRawAttributes& a) {
            a.Remove(300);
            a.AddInt16s(300, 17, {1234, 1000, 1111});
        });
        EXPECT_EQ(image->GetProcessParam().balanceMode, 6);
        EXPECT_EQ(image->GetProcessParam().clickBalance, (Image::Triple16{1234, 1000, 1111}));
    }
}

TEST_F(ParameterSets, ARequiredSettingThatIsMissingFailsWithItsStep) {
    struct Case {
        const char* preset;
        int32_t id;
        const char* origin;
    };
    const Case cases[] = {
        {"d1x_1824", 1951, "ProImage::InitializeConstantAttributes"},
        {"d1x_1824", 1801, "ProImage::InitializeConstantAttributes"},
        {"d1x_1824", 1860, "ProImage::InitializeConstantAttributes"},
        {"zeta_2048", 326, "ProImage::InitializeConstantAttributes"},
        {"zeta_2048", 1969, "ProImage::InitializeConstantAttributes"},
        {"zeta_2048", 1956, "ProImage::InitializeConstantAttributes"},
        {"d1x_1824", 1861, "ProImage::InitializeAtCaptureProcessParameters"},
        {"d1x_1824", 1840, "ProImage::InitializeAtCaptureProcessParameters"},
        {"zeta_2048", 329, "ProImage::InitializeAtCaptureProcessParameters"},
        {"d1x_1824", 1811, "ProImage::InitializeAtCaptureProcessParameters"},
        {"d1x_1824", 1922, "ProImage::InitializeCurrentProcessParameters"},
        {"d1x_1824", 300, "ProImage::InitializeConstantAttributes"},
    };
    for (const Case& c : cases) {
        const auto [code, origin] = Failure(c.preset, c.id);
        EXPECT_EQ(code, 1701) << c.preset << " without " << c.id;
        EXPECT_EQ(origin, c.origin) << c.preset << " without " << c.id;
    }
    // only the nine model codes are known
    OrxRef<ProImage> unknown = Image(File(
        "d1x_1824",
        [](simraw::SimRawAttributes& a) {
            a.Remove(532);
            a.AddInt32(532, 1826);
        },
        "U.DCR"));
    EXPECT_EQ(unknown->Open(), 1701);
    // the automatic balance and the capture percentage may be absent, not refused
    EXPECT_EQ(Failure("d1x_1824", 1850).first, 1701);
    EXPECT_EQ(Failure("d1x_1824", 1823).first, 1701);
    EXPECT_EQ(
        OpenedWith("d1x_1824", [](simraw::SimRawAttributes& a) { a.Remove(1850); })->GetAutoProcessParam().balanceMode,
        5);
}

TEST_F(ParameterSets, SettingAChangedSetMarksTheImageAndTakesThePresetLighting) {
    OrxRef<ProImage> image = OpenedWith("d1x_1824");
    EXPECT_TRUE(image->SetProcessParam(image->GetProcessParam()));
    EXPECT_FALSE(image->IsModified()) << "an unchanged rendering changes nothing";
    ImageProcessParam p = image->GetProcessParam();
    p.balanceMode = 1;
    p.lightingUsed = 1;
    p.lightingChoice = 3;
    image->SetProcessParam(p);
    EXPECT_TRUE(image->IsModified());
    EXPECT_EQ(image->GetProcessParam().lightingChoice, 1);
    EXPECT_EQ(image->GetCameraProcessParam().balanceMode, 2) << "the at-capture view is unchanged";
}

TEST_F(ParameterSets, LooksAndGrayscale) {
    OrxRef<ProImage> d1x = OpenedWith("d1x_1824");
    const std::string portrait = d1x->GetProcessParam().lookName;
    EXPECT_FALSE(portrait.empty());
    const auto looks = d1x->GetLookNames();
    EXPECT_NE(std::find(looks.begin(), looks.end(), portrait), looks.end());
    EXPECT_NE(portrait, OpenedWith("zeta_2048")->GetProcessParam().lookName) << "look code 1 against 0";
    EXPECT_EQ(d1x->GetCameraProcessParam().lookName, portrait);

    OrxRef<ProImage> mono = OpenedWith("d2mono_1889");
    EXPECT_EQ(mono->GetProcessParam().lookName, FixedProfileNames::Name(FixedProfile::kProductGrayscale));
    const auto grey = mono->GetLookNames();
    EXPECT_NE(std::find(grey.begin(), grey.end(), mono->GetProcessParam().lookName), grey.end());
}

TEST_F(ParameterSets, WhatWasWrittenComesBackInANewImage) {
    const std::string path = File("zeta_2048", {}, "W.DCR");
    OrxRef<ProImage> image = Opened(path);
    const ImageProcessParam capture = image->GetCameraProcessParam();
    ImageProcessParam p = image->GetProcessParam();
    p.rotation = 90.0f;
    p.crop = PTRect(2, 3, 41, 30);
    p.levelsOn = true;
    p.levels = {1.04f, 2.06f, 0.0f};
    image->SetProcessParam(p);
    image->WriteAllMetaDataToFile();

    OrxRef<ProImage> again = Opened(path);
    const ImageProcessParam& own = again->GetProcessParam();
    EXPECT_EQ(own.rotation, 90.0f);
    EXPECT_EQ(own.crop, PTRect(2, 3, 41, 30));
    EXPECT_TRUE(own.levelsOn);
    EXPECT_EQ(own.levels, (ImageProcessParam::Levels{1.0f, 2.1f, 0.0f}));
    const ImageProcessParam seen = again->GetCameraProcessParam();
    EXPECT_EQ(seen.rotation, capture.rotation);
    EXPECT_EQ(seen.crop, capture.crop);
    EXPECT_EQ(seen.levels, capture.levels);
    EXPECT_EQ(seen.levelsOn, false);
    EXPECT_EQ(seen.balanceMode, capture.balanceMode);
    EXPECT_EQ(seen.whitePoint, capture.whitePoint);
    EXPECT_EQ(seen.lookName, capture.lookName);
}

TEST_F(ParameterSets, AHugeStoredLevelIsRoundedWithoutOverflow) {
    OrxRef<ProImage> image = OpenedWith("zeta_2048", [](simraw::SimRawAttributes& a) {
        a.Remove(1957);
        a.AddFloats(1957, 19, {3.0e38f, -3.0e38f, 128.04f});
        a.Remove(1960);
        a.AddInt32s(1960, 1, {1});
    });
    const ImageProcessParam& own = image->GetProcessParam();
    EXPECT_EQ(own.levels[0], 3.0e38f);
    EXPECT_EQ(own.levels[1], -3.0e38f);
    EXPECT_EQ(own.levels[2], 128.0f) << "the reference level it rounds to";
    EXPECT_NE(image->ValidateProcessParam(own), 0) << "outside the level limits";
}

TEST_F(ParameterSets, CapabilitiesAndRanges) {
    OrxRef<ProImage> zeta = OpenedWith("zeta_2048");
    OrxRef<ProImage> d1x = OpenedWith("d1x_1824");
    for (int32_t type = -1; type <= 7; ++type)
        EXPECT_EQ(zeta->IsBalanceTypeAvailable(type), type != 4 && type != 6) << "no custom or click balance: " << type;
    int32_t low = -1, high = -1;
    zeta->GetPercentARange(low, high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0, 100));
    zeta->GetLastValueRange(low, high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0, 99));
    float min = 0, max = 0;
    zeta->GetExposureRange(min, max);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(-2.0f, 2.0f));
    EXPECT_EQ(zeta->GetOutputIntents(), (Ints{0, 1}));
    EXPECT_TRUE(zeta->HasSeveralExposureEntries());
    EXPECT_FALSE(d1x->HasSeveralExposureEntries()) << "one entry in 1901";
    EXPECT_TRUE(zeta->CanSharpen());
    EXPECT_TRUE(zeta->HasRealSetting());
    EXPECT_TRUE(zeta->SupportsLightingFour());
    EXPECT_TRUE(zeta->HasLastValue());
    EXPECT_FALSE(d1x->HasLastValue());
    EXPECT_EQ(zeta->GetCameraProcessParam().lastValue, 50);
    EXPECT_EQ(zeta->GetAutoProcessParam().lastValue, 60);
    EXPECT_EQ(Failure("d1x_1824", 1850).second, "ProImage::InitializeAutoProcessParameters");
}

TEST_F(ParameterSets, MalformedSettingsFallBackOrFailTheOpen) {
    using Change = proimagetest::AttributeChange;
    struct Case {
        const char* name;
        const char* preset;
        Change change;
        int32_t open;
    };
    const Case cases[] = {
        {"a short camera balance", "d1x_1824",
         [](simraw::SimRawAttributes& a) {
             a.Remove(300);
             a.AddInt16s(300, 17, {1500, 1000});
         },
         1701},
        {"an empty lighting list", "d1x_1824",
         [](simraw::SimRawAttributes& a) {
             a.Remove(1846);
             a.AddInt32s(1846, 2, {});
         },
         1701},
        {"an empty balance-mode list", "d1x_1824",
         [](simraw::SimRawAttributes& a) {
             a.Remove(320);
             a.AddInt32s(320, 2, {});
         },
         1701},
        {"a percentage list of the wrong type", "zeta_2048",
         [](simraw::SimRawAttributes& a) {
             a.Remove(1969);
             a.AddInt32s(1969, 2, {0, 50, 100, 50});
         },
         1701},
        {"a short sharpening triple", "d1x_1824",
         [](simraw::SimRawAttributes& a) {
             a.Remove(1860);
             a.AddInt32s(1860, 8, {8, 10});
         },
         1701},
        {"a short white-point range", "zeta_2048",
         [](simraw::SimRawAttributes& a) {
             a.Remove(324);
             a.AddInt16s(324, 17, {1, 2});
         },
         1701},
        {"a preset triple missing", "d1x_1824", [](simraw::SimRawAttributes& a) { a.Remove(301); }, 0},
        // the plug-in writes the wider elements the file declares: nothing beyond the triple changes
        {"a preset triple declared wider", "d1x_1824",
         [](simraw::SimRawAttributes& a) {
             a.Remove(305);
             a.AddInt32s(305, 8, {1850, 1000, 1420});
         },
         0},
        {"a rotation declared as a rectangle", "d1x_1824",
         [](simraw::SimRawAttributes& a) {
             a.Remove(1922);
             a.AddRect(1922, 0, 0, 0, 0);
         },
         0},
        {"a short automatic triple", "d1x_1824",
         [](simraw::SimRawAttributes& a) {
             a.Remove(306);
             a.AddInt16s(306, 17, {1800});
         },
         0},
        {"a look code beyond the looks", "d1x_1824",
         [](simraw::SimRawAttributes& a) {
             a.Remove(1954);
             a.AddInt32(1954, 99);
         },
         0},
        {"a setting value beyond 7", "zeta_2048",
         [](simraw::SimRawAttributes& a) {
             a.Remove(1822);
             a.AddInt32(1822, 1000);
         },
         0},
    };
    for (const Case& c : cases) {
        OrxRef<ProImage> image = Image(File(c.preset, c.change, "B" + std::to_string(++files_) + ".DCR"));
        EXPECT_EQ(image->Open(), c.open) << c.name;
        if (c.open) continue;
        EXPECT_EQ(image->ValidateProcessParam(image->GetCameraProcessParam()), 0) << c.name;
    }
    OrxRef<ProImage> noLevels = OpenedWith("zeta_2048", [](simraw::SimRawAttributes& a) {
        a.Remove(1962);
        a.AddFloats(1962, 19, {1.0f});
    });
    EXPECT_EQ(noLevels->GetCameraProcessParam().levels, (ImageProcessParam::Levels{0.0f, 0.0f, 0.0f}))
        << "a short capture level list reads as zeros";
    OrxRef<ProImage> cold = OpenedWith("zeta_2048", [](simraw::SimRawAttributes& a) {
        a.Remove(321);
        a.AddInt16s(321, 17, {0, 1500, 0});
        a.Remove(322);
        a.AddInt16s(322, 17, {1000, 1500, 6500});
    });
    uint16_t low = 1, value = 0, high = 0;
    cold->GetWhitePointRange(6, low, value, high);
    EXPECT_EQ((std::array<uint16_t, 3>{low, value, high}), (std::array<uint16_t, 3>{0, 1500, 3500})) << "not below 0";
}

// id, type, count of each write.
using Writes = std::vector<std::array<int32_t, 3>>;

Writes WritesOf(const std::vector<qlnxsim::SimAttributeWrite>& journal, size_t from) {
    Writes writes;
    for (size_t i = from; i < journal.size(); ++i) writes.push_back({journal[i].id, journal[i].type, journal[i].count});
    return writes;
}

TEST_F(ParameterSets, EachBodyWritesItsSettingsAndRenderAttributesInTheirOrder) {
    const qlnxsim::SimPlugin back("TLXOmniBack.dll");
    struct Case {
        const char* preset;
        Writes written;  // after the mark flag (1921); the look profile's count is its size
        Writes render;
    };
    const std::array<int32_t, 3> mark{1921, 1, 1}, real{1800, 10, 1}, rotation{1922, 15, 1}, balance{300, 17, 3},
        light{1841, 2, 1}, lighting{331, 9, 3}, crop{1923, 18, 1}, mode{1857, 2, 1}, look{1903, 5, -1},
        sharpening{1860, 8, 3}, percentA{1820, 2, 1}, percentB{1847, 2, 1}, percentC{1968, 2, 1}, setting{1822, 2, 1},
        temperature{321, 17, 3}, clickRange{328, 17, 3}, last{1970, 2, 1}, levelsOn{1960, 1, 1}, levels{1957, 19, 3},
        full{1950, 1, 1}, r1868{1868, 1, 1}, r1953{1953, 2, 1};
    const Case cases[] = {
        {"d1x_1824",
         {mark, real, rotation, balance, light, lighting, crop, mode, look, sharpening},
         {full, r1868, r1953, balance, lighting, real, light}},
        {"d2mono_1889",
         {mark, percentA, setting, real, rotation, balance, crop, mode, look, sharpening},
         {full, r1868, r1953, setting, percentA, real}},
        {"theta_2050",
         {mark, percentA, percentB, percentC, setting, real, temperature, clickRange, rotation, last, light, lighting,
          levelsOn, crop, mode, look, sharpening},
         {full, r1868, r1953, setting, percentA, percentB, percentC, lighting, levels, levelsOn, real, temperature,
          light, last}},
        {"omniback_16384",
         {mark, real, rotation, balance, lighting, crop, mode, look, sharpening},
         {full, r1868, r1953, balance, lighting, real}},
        {"reader",
         {mark, real, rotation, balance, light, lighting, crop, mode, look, sharpening},
         {full, r1868, r1953, balance, lighting, real, light}},
    };
    for (const Case& c : cases) {
        const bool isBack = std::string(c.preset) == "omniback_16384";
        const qlnxsim::SimPlugin& plugin = isBack ? back : sim;
        OrxRef<ProImage> image = OpenedWith(c.preset);
        // Each reading of the journal carries every value written so far (the look profiles
        // among them): read it once per step.
        const size_t opened = plugin.AttributeJournal().size();
        image->SetParmsInImageForLinearRendering(image->GetProcessParam());
        const auto rendered = plugin.AttributeJournal();
        EXPECT_EQ(WritesOf(rendered, opened), c.render) << c.preset;
        const size_t from = rendered.size();
        image->WriteAllMetaDataToFile();
        Writes written = WritesOf(plugin.AttributeJournal(), from);
        for (auto& w : written)
            if (w[0] == 1903) w[2] = -1;
        EXPECT_EQ(written, c.written) << c.preset;
    }
}

}  // namespace
