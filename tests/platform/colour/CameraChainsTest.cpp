// The chains the camera image renders through, built from the generated colour folder: every
// lighting, every look in both forms, each purpose, with and without a tone curve and an output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/colour/Tcms.h"
#include "tests/platform/colour/ColourFixtures.h"

namespace {

using colourtest::ColorFile;

struct ChainStep {
    std::string file;
    int32_t direction;
};
using Chain = std::vector<ChainStep>;

class CameraChainsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Platform::cms::Initialize(&instance_, nullptr, nullptr), 0); }
    void TearDown() override {
        for (Platform::cms::Handle& h : handles_) Platform::cms::FreeTransform(&h);
        Platform::cms::Terminate(&instance_);
    }

    // The combined transform of the chain, or 0 with the status and the failing step.
    Platform::cms::Handle Build(const Chain& chain, int32_t* status, int32_t* failIndex) {
        std::vector<Platform::cms::Handle> steps;
        for (const ChainStep& step : chain) {
            Platform::cms::Handle profile = 0, transform = 0;
            EXPECT_EQ(Platform::cms::LoadProfile(instance_, ColorFile(step.file).c_str(), nullptr, &profile), 0)
                << step.file;
            *status = Platform::cms::GetTransform(profile, 1, step.direction, &transform);
            Platform::cms::FreeProfile(&profile);
            if (*status != 0) {
                *failIndex = int32_t(steps.size()) + 1;
                return 0;
            }
            steps.push_back(transform);
            handles_.push_back(transform);
        }
        Platform::cms::Handle combined = 0;
        *status = Platform::cms::CombineTransforms(int32_t(steps.size()), steps.data(), &combined, failIndex, nullptr,
                                                   nullptr);
        if (combined) handles_.push_back(combined);
        return combined;
    }

    // Eight RGB pixels (a grey ramp and the primaries) through the transform at 16 bits.
    std::vector<uint16_t> Run(Platform::cms::Handle transform) {
        std::vector<uint16_t> in = {0,     0, 0, 16384, 16384, 16384, 32768, 32768, 32768, 65535, 65535, 65535,
                                    65535, 0, 0, 0,     65535, 0,     0,     0,     65535, 40000, 30000, 20000};
        std::vector<uint16_t> out(in.size(), 0xABCD);
        ColorPixelLayout src{kColorSample16, 8, 1, 6, 48, 3, {}};
        ColorPixelLayout dst = src;
        for (int k = 0; k < 3; ++k) {
            src.channel[k] = reinterpret_cast<uint8_t*>(in.data() + k);
            dst.channel[k] = reinterpret_cast<uint8_t*>(out.data() + k);
        }
        EXPECT_EQ(Platform::cms::Evaluate(transform, &src, &dst, nullptr, nullptr), 0);
        return out;
    }

    Platform::cms::Handle instance_ = 0;
    std::vector<Platform::cms::Handle> handles_;
};

const char* const kLightings[] = {
    "TLXD2CDaylightSource.icm",    "TLXD2CTungstenSource.icm",    "TLXD2CFluorescentSource.icm",
    "TLXD2CFlashSource.icm",       "TLXD1xDaylightSource.icm",    "TLXD1xTungstenSource.icm",
    "TLXD1xFluorescentSource.icm", "TLXD1xFlashSource.icm",       "TLXOBDaylightSource.icm",
    "TLXOBTungstenSource.icm",     "TLXOBFluorescentSource.icm",  "TLXOBFlashSource.icm",
    "TLXOB645DaylightSource.icm",  "TLXOB645TungstenSource.icm",  "TLXOB645FluorescentSource.icm",
    "TLXOB645FlashSource.icm",     "TLXProZetaDaylight.icm",      "TLXProZetaTungsten.icm",
    "TLXProZetaFluorescent.icm",   "TLXProZetaFlash.icm",         "TLXProThetanDaylight.icm",
    "TLXProThetanTungsten.icm",    "TLXProThetanFluorescent.icm", "TLXProThetanFlash.icm",
    "TLXProThetacDaylight.icm",    "TLXProThetacTungsten.icm",    "TLXProThetacFluorescent.icm",
    "TLXProThetacFlash.icm"};

struct Look {
    const char* file;
    bool link;
};
const Look kLooks[] = {{"TLXProductLook.icm", false},
                       {"TLXPortraitLook.icm", false},
                       {"TLXProductLookRed.icm", false},
                       {"TLXPortraitLookRed.icm", false},
                       {"TLXWeddingLook.icm", false},
                       {"TLXEventLook.icm", false},
                       {"TLXProductGrayscale.icm", false},
                       {"TLXPortraitGrayscale.icm", false},
                       {"TLXBWNormal.icm", false},
                       {"TLXBWOrvel25.icm", false},
                       {"TLXBWOrvel8.icm", false},
                       {"TLXPortraitHiColor.icm", false},
                       {"TLXPortraitHiColorHold.icm", false},
                       {"TLXProductHiColor.icm", false},
                       {"TLXProductHiColorHold.icm", false},
                       {"TLXSepia1.icm", false},
                       {"TLXHighContrast.icm", true},
                       {"TLXSepia2.icm", true}};

// Lighting, the ERIMM space, the look and, after a device-link look, the wide-gamut step.
Chain Front(const char* lighting, const Look& look) {
    Chain chain = {{lighting, 1}, {"ERIMM_PCS3.icm", 2}, {look.file, 1}};
    if (look.link) chain.push_back({"ProPhotoRGB.icm", 1});
    return chain;
}

Chain Plus(Chain chain, const Chain& more) {
    chain.insert(chain.end(), more.begin(), more.end());
    return chain;
}

TEST_F(CameraChainsTest, EveryLightingAndLookConnectsForEachPurpose) {
    struct Case {
        std::string label;
        Chain chain;
    };
    std::vector<Case> cases;
    for (const char* lighting : kLightings) {
        cases.push_back(
            {std::string(lighting) + " to sRGB", Plus(Front(lighting, kLooks[0]), {{"TALVO_sRGB.icm", 2}})});
    }
    const char* const outputs[] = {"TALVO_sRGB.icm", "TLXRGB.icm", "ProPhotoRGB.icm"};
    int index = 0;
    for (const Look& look : kLooks) {
        const char* output = outputs[index++ % 3];
        Chain front = Front("TLXProZetaDaylight.icm", look);
        cases.push_back({std::string(look.file) + ", tone curve, " + output,
                         Plus(front, {{"TLXProZetaToneCurve.icm", 1}, {output, 2}})});
        cases.push_back({std::string(look.file) + ", no tone curve, " + output, Plus(front, {{output, 2}})});
        cases.push_back({std::string(look.file) + " to the Lab space", Plus(front, {{"lab8_mft2.icm", 2}})});
    }
    for (const char* tone : {"TLXProZetaToneCurve.icm", "TLXProThetanToneCurve.icm", "TLXProThetacToneCurve.icm"}) {
        cases.push_back({std::string("from the Lab space through ") + tone,
                         {{"lab8_mft2.icm", 1}, {tone, 1}, {"TALVO_sRGB.icm", 2}}});
    }
    cases.push_back({"from the Lab space, no tone curve", {{"lab8_mft2.icm", 1}, {"TLXRGB.icm", 2}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int32_t status = -1, failIndex = -1;
        Platform::cms::Handle transform = Build(c.chain, &status, &failIndex);
        ASSERT_EQ(status, 0) << "step " << failIndex;
        int32_t inputs = 0, outputs = 0;
        ASSERT_EQ(Platform::cms::GetTransformChannels(transform, &inputs, &outputs), 0);
        EXPECT_EQ(inputs, 3);
        EXPECT_EQ(outputs, 3);
        std::vector<uint16_t> out = Run(transform);
        for (uint16_t v : out) ASSERT_NE(v, 0xABCD);
    }
}

// Colour mode 3 leaves the output out: the chain ends at the connection space of its last
// profile, and the caller reads Lab whichever space that profile connects through.
TEST_F(CameraChainsTest, ChainsThatEndAtTheConnectionSpaceGiveLab) {
    struct Case {
        const char* label;
        Chain chain;
    };
    const Look& link = kLooks[16];
    const Look& input = kLooks[0];
    const std::vector<Case> cases = {
        {"device-link look, wide-gamut step last", Front("TLXD2CDaylightSource.icm", link)},
        {"input look last", Front("TLXD2CDaylightSource.icm", input)},
        {"device-link look, tone curve last",
         Plus(Front("TLXProZetaDaylight.icm", link), {{"TLXProZetaToneCurve.icm", 1}})},
        {"an RGB space alone", {{"TALVO_sRGB.icm", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int32_t status = -1, failIndex = -1;
        Platform::cms::Handle open = Build(c.chain, &status, &failIndex);
        ASSERT_EQ(status, 0) << "step " << failIndex;
        // The same chain closed explicitly on the Lab space is the reference.
        Platform::cms::Handle closed = Build(Plus(c.chain, {{"lab8_mft2.icm", 2}}), &status, &failIndex);
        ASSERT_EQ(status, 0) << "step " << failIndex;
        std::vector<uint16_t> got = Run(open);
        std::vector<uint16_t> want = Run(closed);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 256) << "sample " << i;
        }
        // Neutral grey keeps a* and b* near the middle of the Lab encoding.
        EXPECT_NEAR(got[10], 0x8080, 0x1800) << "a* of white";
    }
}

}  // namespace
