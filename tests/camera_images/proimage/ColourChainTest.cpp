// The profiles a render of a camera raw image passes through: the body's light source, the
// working spaces, the look (the engine's or one the picture brought along), the tone curve and
// the output; and the transform the renderer gets for them.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/RenderBuffer.h"
#include "sim/simraw/SimChart.h"
#include "tests/camera_images/proimage/ProImageFixture.h"
#include "tests/support/common/SrgbLab.h"

namespace {

using namespace PictavelCore;
using proimagetest::Code;
using proimagetest::ProImageFixture;

const std::string& Name(FixedProfile profile) { return FixedProfileNames::Name(profile); }

// A look under `description`: an input profile of lcms2's own sRGB, or a device link from that
// space to itself.
std::vector<uint8_t> PrivateProfile(const char* description, bool link) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE profile = srgb;
    if (link) {
        cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_16, srgb, TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
        profile = cmsTransform2DeviceLink(t, 4.3, 0);
        cmsDeleteTransform(t);
        cmsCloseProfile(srgb);
    } else {
        cmsSetDeviceClass(profile, cmsSigInputClass);
    }
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// A chain as "name/direction" texts.
std::vector<std::string> Names(const std::vector<ProfileChainEntry>& chain) {
    std::vector<std::string> names;
    for (const auto& e : chain) names.push_back(e.profileName + "/" + std::to_string(e.intent));
    return names;
}

class ColourChain : public ProImageFixture {
protected:
    ColourChain() { engine_ = ColorEngine::Get(0, 1); }
    OrxRef<ProImage> OpenedWith(const std::string& preset, const proimagetest::AttributeChange& change = {}) {
        return Opened(File(preset, change, "L" + std::to_string(++files_) + ".DCR"));
    }
    ColorEngine* engine_ = nullptr;
    int files_ = 0;
};

TEST_F(ColourChain, LightSourcesByBodyAndLighting) {
    ASSERT_NE(engine_, nullptr);
    OrxRef<ProImage> d1x = OpenedWith("d1x_1824");
    EXPECT_EQ(d1x->GetLightingProfileID(0), Name(FixedProfile::kD1xDaylightSource));
    EXPECT_EQ(d1x->GetLightingProfileID(3),
              Name(static_cast<FixedProfile>(static_cast<int>(FixedProfile::kD1xDaylightSource) + 3)));
    EXPECT_EQ(Code([&] { d1x->GetLightingProfileID(4); }), 1401);
    EXPECT_EQ(Code([&] { d1x->GetLightingProfileID(-1); }), 1401);
    OrxRef<ProImage> mono = OpenedWith("d2mono_1889");
    for (const int32_t lighting : {0, 2, 6, 7})
        EXPECT_EQ(mono->GetLightingProfileID(lighting), Name(FixedProfile::kD2CDaylightSource)) << lighting;
    OrxRef<ProImage> theta = OpenedWith("theta_2050");
    EXPECT_EQ(theta->GetLightingProfileID(1), Name(FixedProfile::kProThetacTungsten));
    EXPECT_EQ(theta->GetLookProfileID("Some look"), "Some look");
    EXPECT_EQ(Code([&] { theta->GetLookProfileID(""); }), 1401);
    EXPECT_EQ(theta->GetOutputProfileID(0), Name(FixedProfile::kSrgb));
    EXPECT_EQ(Code([&] { theta->GetOutputProfileID(1); }), 1401);
}

TEST_F(ColourChain, ThePurposesTakeTheirPartsOfTheChain) {
    ASSERT_NE(engine_, nullptr);
    OrxRef<ProImage> zeta = OpenedWith("zeta_2048");
    ImageProcessParam p = zeta->GetProcessParam();
    p.outputProfileChoice = 0;
    p.outputProfileName = Name(FixedProfile::kSrgb);
    const std::string look = p.lookName;
    ASSERT_FALSE(look.empty());
    const std::string source = Name(FixedProfile::kProZetaDaylight) + "/1";
    const std::string erimm = Name(FixedProfile::kErimmPcs3) + "/2";
    const std::string tone = Name(FixedProfile::kProZetaToneCurve) + "/1";
    const std::string out = Name(FixedProfile::kSrgb) + "/2";
    const auto whole = Names(zeta->BuildRenderChain(p, 1));
    ASSERT_GE(whole.size(), 5u);
    EXPECT_EQ(whole.front(), source);
    EXPECT_EQ(whole[1], erimm);
    EXPECT_EQ(whole[2], look + "/1");
    EXPECT_EQ(whole[whole.size() - 2], tone);
    EXPECT_EQ(whole.back(), out);

    const auto toLab = Names(zeta->BuildRenderChain(p, 2));
    EXPECT_EQ(toLab.back(), Name(FixedProfile::kLab8) + "/2");
    EXPECT_EQ(std::count(toLab.begin(), toLab.end(), tone), 0);
    EXPECT_EQ(std::count(toLab.begin(), toLab.end(), out), 0);

    EXPECT_EQ(Names(zeta->BuildRenderChain(p, 3)),
              (std::vector<std::string>{Name(FixedProfile::kLab8) + "/1", tone, out}));

    ImageProcessParam noOutput = p;
    noOutput.colorMode = 3;
    auto expected = whole;
    expected.pop_back();
    EXPECT_EQ(Names(zeta->BuildRenderChain(noOutput, 1)), expected) << "only the output goes";

    ImageProcessParam linear = p;
    linear.colorMode = 1;
    EXPECT_FALSE(zeta->GetRenderTransform(linear, 0, 1));
    const OrxRef<ColorTransform> first = zeta->GetRenderTransform(p, 0, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(zeta->GetRenderTransform(p, 0, 1).Get(), first.Get()) << "kept while nothing changed";
    ImageProcessParam sharper = p;
    sharper.sharpenA = 3;
    EXPECT_EQ(zeta->GetRenderTransform(sharper, 0, 1).Get(), first.Get()) << "sharpening shapes no chain";
    EXPECT_NE(zeta->GetRenderTransform(p, 0, 2).Get(), first.Get());
}

TEST_F(ColourChain, ALookThePictureBroughtEntersWithItsOwnProfile) {
    ASSERT_NE(engine_, nullptr);
    const auto bytes = PrivateProfile("Studio private look", false);
    OrxRef<ProImage> image = OpenedWith("d1x_1824", [&](simraw::SimRawAttributes& a) { a.AddBytes(1903, bytes); });
    ImageProcessParam p = image->GetProcessParam();
    EXPECT_EQ(p.lookName, "Studio private look");
    const auto looks = image->GetLookNames();
    EXPECT_NE(std::find(looks.begin(), looks.end(), "Studio private look"), looks.end());
    EXPECT_TRUE(std::is_sorted(looks.begin(), looks.end(), ColorEngine::NameLessNoCase));
    EXPECT_EQ(image->ValidateProcessParam(p), 0);
    p.outputProfileName = Name(FixedProfile::kSrgb);
    const auto chain = image->BuildRenderChain(p, 1);
    ASSERT_GE(chain.size(), 3u);
    EXPECT_EQ(chain[2].profileName, "Studio private look");
    EXPECT_TRUE(chain[2].profile) << "the picture's own profile, not a registered one";
    EXPECT_EQ(Names(chain).back(), Name(FixedProfile::kSrgb) + "/2");
    EXPECT_TRUE(image->GetRenderTransform(p, 0, 1));

    // a device-link look ends in the wide-gamut space, which comes back even as the output
    const auto link = PrivateProfile("Studio link look", true);
    OrxRef<ProImage> linked = OpenedWith("d1x_1824", [&](simraw::SimRawAttributes& a) { a.AddBytes(1903, link); });
    ImageProcessParam q = linked->GetProcessParam();
    q.outputProfileName = Name(FixedProfile::kProPhotoRgb);
    const auto names = Names(linked->BuildRenderChain(q, 1));
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[2], "Studio link look/1");
    EXPECT_EQ(names[3], Name(FixedProfile::kProPhotoRgb) + "/1");
    EXPECT_EQ(names.back(), Name(FixedProfile::kProPhotoRgb) + "/2");
}

// The CIELab of 16-bit sRGB samples, as lcms2 sees them.
std::array<double, 3> LabOfSrgb(const uint16_t rgb[3]) { return testsupport::SrgbLab(rgb, TYPE_RGB_16); }

// The CIELab of the rendered 16-bit sRGB pixel at (x, y) of a kW x kH image.
std::array<double, 3> RenderedLab(ProImage& image, const ImageProcessParam& p, int32_t kW, int32_t kH, int32_t x,
                                  int32_t y) {
    RenderBuffer out;
    out.SetPixelType(PixelArray::kRGB);
    out.SetBytesPerSample(2);
    out.SetRect(PTRect(0, 0, kW - 1, kH - 1));
    out.SetRowStride(kW * 6);
    out.Create(uint32_t(kW * 6 * kH));
    image.Render(p, &out, false, nullptr, 1);
    uint16_t rgb[3];
    std::memcpy(rgb, static_cast<const uint8_t*>(out.GetData()) + size_t(y) * kW * 6 + size_t(x) * 6, sizeof rgb);
    return LabOfSrgb(rgb);
}

TEST_F(ColourChain, AClickOnAGreyUnderACastRendersItNeutral) {
    ASSERT_NE(engine_, nullptr);
    constexpr int32_t kW = 256, kH = 192;
    OrxRef<ProImage> image = Opened(File("d1x_1824", {}, "G.DCR", kW, kH));
    for (int32_t cast = 1; cast < simraw::SimChart::kGreyPatches; ++cast) {
        const simraw::GreyPatch g = simraw::SimChart::Grey(kW, kH, cast);
        const int32_t cx = (g.left + g.right) / 2, cy = (g.top + g.bottom) / 2;
        ImageProcessParam p = image->GetProcessParam();
        p.balanceMode = 6;
        p.clickBalance = image->CalculateClickBalance(cx, cy);
        p.outputProfileChoice = 0;
        p.outputProfileName = Name(FixedProfile::kSrgb);
        ASSERT_EQ(image->ValidateProcessParam(p), 0);
        const auto lab = RenderedLab(*image, p, kW, kH, cx, cy);
        EXPECT_LE(std::fabs(lab[1]), 1.0) << "cast " << cast << " L " << lab[0] << " b " << lab[2];
        EXPECT_LE(std::fabs(lab[2]), 1.0) << "cast " << cast << " L " << lab[0] << " a " << lab[1];
    }
}

// Each lighting's preset balance renders the chart's grey photographed under that light neutral
// through the body's light-source profile of that lighting; as shot renders the daylight grey
// neutral; and the lightings render the same colour differently, as a real body's do.
TEST_F(ColourChain, EachPresetRendersTheGreyOfItsLightNeutral) {
    ASSERT_NE(engine_, nullptr);
    constexpr uint16_t kLightingKelvin[] = {5500, 2850, 4200, 6000};
    constexpr int32_t kW = 256, kH = 192;
    for (const char* preset : {"d1x_1824", "zeta_2048"}) {
        SCOPED_TRACE(preset);
        OrxRef<ProImage> image = Opened(File(preset, {}, std::string(preset) + "G.DCR", kW, kH));
        ImageProcessParam asShot = image->GetProcessParam();
        asShot.outputProfileChoice = 0;
        asShot.outputProfileName = Name(FixedProfile::kSrgb);
        const simraw::GreyPatch daylight = simraw::SimChart::Grey(kW, kH, 0);
        const auto shot = RenderedLab(*image, asShot, kW, kH, (daylight.left + daylight.right) / 2,
                                      (daylight.top + daylight.bottom) / 2);
        EXPECT_LE(std::fabs(shot[1]), 2.0) << "as shot, b* " << shot[2];
        EXPECT_LE(std::fabs(shot[2]), 2.0) << "as shot, a* " << shot[1];

        std::vector<std::array<double, 3>> sky;
        for (int32_t lighting = 0; lighting < simraw::SimChart::kGreyPatches; ++lighting) {
            const simraw::GreyPatch g = simraw::SimChart::Grey(kW, kH, lighting);
            ImageProcessParam p = asShot;
            p.balanceMode = lighting;
            p.lightingChoice = p.lightingUsed = lighting;
            // what a temperature-based body's preset holds
            if (std::string(preset) == "zeta_2048") p.whitePoint = kLightingKelvin[lighting];
            ASSERT_EQ(image->ValidateProcessParam(p), 0);
            const auto lab = RenderedLab(*image, p, kW, kH, (g.left + g.right) / 2, (g.top + g.bottom) / 2);
            EXPECT_LE(std::fabs(lab[1]), 2.0) << "lighting " << lighting << " L " << lab[0] << " b " << lab[2];
            EXPECT_LE(std::fabs(lab[2]), 2.0) << "lighting " << lighting << " L " << lab[0] << " a " << lab[1];
            // the daylight-balanced sky patch (the second colour patch) under this lighting's profile
            ImageProcessParam sameBalance = asShot;
            sameBalance.lightingChoice = sameBalance.lightingUsed = lighting;
            sky.push_back(RenderedLab(*image, sameBalance, kW, kH, kW * 3 / 16, kH / 2 - 4));
        }
        const double shift = std::hypot(sky[0][1] - sky[1][1], sky[0][2] - sky[1][2]);
        EXPECT_GT(shift, 2.0) << "daylight and tungsten profiles render the sky alike";
    }
}

// The image of a program that opens it before anything made the colour engine: it makes the
// engine and renders through the same profiles, the body's tone curve included, as the images
// opened after it. The names stay once an engine loaded them, so this runs in a process of its
// own, where no engine was ever made.
class FirstImageOfAProgram : public ProImageFixture {
protected:
    static std::vector<uint8_t> Rendered(ProImage& image, const ImageProcessParam& p) {
        const PTRect rect = image.GetImageRect();
        RenderBuffer out;
        out.SetPixelType(PixelArray::kRGB);
        out.SetBytesPerSample(1);
        out.SetRect(rect);
        out.SetRowStride(int32_t(rect.Width()) * 3);
        out.Create(uint32_t(rect.Width() * rect.Height() * 3));
        image.Render(p, &out, false, nullptr, 1);
        const auto* data = static_cast<const uint8_t*>(out.GetData());
        return std::vector<uint8_t>(data, data + size_t(out.GetRowStride()) * size_t(rect.Height()));
    }
    // What differed between the first image and the next, or nothing.
    std::string Difference() {
        if (ColorEngine::Peek()) return "an engine was made before the first image";
        const std::string path = File("zeta_2048");
        const OrxRef<ProImage> first = Opened(path);
        const OrxRef<ProImage> next = Opened(path);
        ImageProcessParam p = first->GetProcessParam();
        p.outputProfileChoice = 0;
        p.outputProfileName = Name(FixedProfile::kSrgb);
        const std::string tone = Name(FixedProfile::kProZetaToneCurve);
        const auto chain = Names(first->BuildRenderChain(p, 1));
        if (tone.empty() || std::count(chain.begin(), chain.end(), tone + "/1") != 1)
            return "the first image's chain has no tone curve";
        if (chain != Names(next->BuildRenderChain(p, 1))) return "the chains differ";
        if (Rendered(*first, p) != Rendered(*next, p)) return "the renders differ";
        return "";
    }
};

TEST_F(FirstImageOfAProgram, RendersLikeTheImagesOpenedAfterIt) {
    // The child starts the test program afresh, whatever the tests before this one made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string difference = Difference();
            std::fprintf(stderr, "%s\n", difference.c_str());
            // The scratch folder is the child's own; nothing else of it is worth tidying.
            std::error_code ignored;
            std::filesystem::remove_all(scratch_.Path(), ignored);
            std::_Exit(difference.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
