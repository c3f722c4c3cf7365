// Profiles and transforms as objects: loading from memory, what they report, failures of the
// library when they are freed, and their life after the engine.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/OrxErrp.h"
#include "platform/DebugOutput.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "tests/imaging/ColourEngineFixture.h"

namespace imagingtest {
namespace {

using Platform::cms::testing::Call;
using Platform::cms::testing::FailCall;
using Platform::cms::testing::LiveObjectCount;

int CodeOfMemoryProfile(const void* bytes, uint32_t length) {
    try {
        OrxRef<ColorProfile> profile(new ColorProfile(bytes, length));
    } catch (const OrxErrp& error) {
        EXPECT_EQ(error->GetOrigin(), "ColorProfile::ColorProfile(const void*)");
        return error->GetCode();
    }
    return 0;
}

class ColorProfileTest : public ColourEngineTest {
protected:
    void SetUp() override { EngineOver(scratch_.Path()); }
    std::vector<uint8_t> srgb_ = iccgen::BuildProfile(OutputRecipe("s.icm", "Memory sRGB"));
};

TEST_F(ColorProfileTest, MemoryProfilesTakeALengthAndRefuseWhatIsNoProfile) {
    std::vector<uint8_t> noSignature = srgb_;
    noSignature[36] = 'x';
    std::vector<uint8_t> sizePastLength = srgb_;
    sizePastLength[3] = uint8_t(sizePastLength[3] + 1);
    struct Case {
        const char* label;
        const void* bytes;
        uint32_t length;
    };
    const Case cases[] = {
        {"null", nullptr, uint32_t(srgb_.size())},
        {"under 128 bytes", srgb_.data(), 127},
        {"the size field past the length", sizePastLength.data(), uint32_t(sizePastLength.size())},
        {"a length shorter than the profile", srgb_.data(), uint32_t(srgb_.size() - 1)},
        {"no acsp", noSignature.data(), uint32_t(noSignature.size())},
    };
    const int32_t objects = LiveObjectCount();
    for (const Case& c : cases) EXPECT_EQ(CodeOfMemoryProfile(c.bytes, c.length), 1731) << c.label;
    EXPECT_EQ(LiveObjectCount(), objects);

    // A profile that loads but whose name cannot be read gives its library profile back.
    std::vector<uint8_t> unreadableName = srgb_;
    SpoilDescription(unreadableName);
    try {
        OrxRef<ColorProfile> profile(new ColorProfile(unreadableName.data(), uint32_t(unreadableName.size())));
        ADD_FAILURE() << "a name was read";
    } catch (const OrxErrp& error) {
        EXPECT_EQ(error->GetCode(), 1731);
        EXPECT_EQ(error->GetOrigin(), "ColorProfile::Name");
    }
    EXPECT_EQ(LiveObjectCount(), objects);

    FailCall(Call::kLoadProfileFromBuffer, 1, 3005);
    EXPECT_EQ(CodeOfMemoryProfile(srgb_.data(), uint32_t(srgb_.size())), 1731) << "the library refuses";
    ColorEngine::DeleteInstance();
    EXPECT_EQ(CodeOfMemoryProfile(srgb_.data(), uint32_t(srgb_.size())), 1731) << "no engine, no instance";
    EXPECT_EQ(ColorEngine::Peek(), nullptr);
}

TEST_F(ColorProfileTest, AProfileReportsItsBytesClassSpaceAndTransforms) {
    OrxRef<ColorProfile> profile(new ColorProfile(srgb_.data(), uint32_t(srgb_.size())));
    EXPECT_EQ(profile->Name(), "Memory sRGB");
    EXPECT_EQ(profile->Size(), srgb_.size());
    std::vector<uint8_t> copy(profile->Size());
    profile->CopyToBuffer(uint32_t(copy.size()), copy.data());
    EXPECT_EQ(copy, srgb_);
    EXPECT_EQ(uint32_t(profile->GetDeviceClass()), iccgen::Sig("mntr"));
    EXPECT_EQ(uint32_t(profile->GetDeviceColorSpace()), iccgen::Sig("RGB "));

    OrxRef<ColorTransform> toPcs = profile->GetTransform(1);
    ASSERT_TRUE(toPcs);
    EXPECT_EQ(toPcs->GetSource().Get(), profile.Get());
    EXPECT_EQ(toPcs->GetIntent(), 1);
    EXPECT_EQ(toPcs->IsCombined(), 0);
    EXPECT_FALSE(profile->GetTransform(3)) << "no direction 3";

    struct Failing {
        Call call;
        const char* origin;
        std::function<void()> run;
    };
    const Failing failing[] = {
        {Call::kGetProfileSize, "ColorProfile::Size", [&] { profile->Size(); }},
        {Call::kSaveProfileToBuffer, "ColorProfile::CopyToBuffer",
         [&] { profile->CopyToBuffer(uint32_t(copy.size()), copy.data()); }},
        {Call::kGetProfileHeader, "ColorProfile::GetDeviceClass", [&] { profile->GetDeviceClass(); }},
        {Call::kGetProfileHeader, "ColorProfile::GetDeviceColorSpace", [&] { profile->GetDeviceColorSpace(); }},
        {Call::kGetTransformChannels, "ColorTransform::GetChannels",
         [&] {
             int in = 0, out = 0;
             toPcs->GetChannels(&in, &out);
         }},
    };
    for (const Failing& f : failing) {
        FailCall(f.call, 1, 3002);
        try {
            f.run();
            ADD_FAILURE() << f.origin << " did not throw";
        } catch (const OrxErrp& error) {
            EXPECT_EQ(error->GetCode(), 1731);
            EXPECT_EQ(error->GetOrigin(), f.origin);
        }
    }
}

TEST_F(ColorProfileTest, RefusedFreesAreLoggedNeverThrown) {
    Platform::ScopedDebugCapture log;
    {
        OrxRef<ColorProfile> profile(new ColorProfile(srgb_.data(), uint32_t(srgb_.size())));
        OrxRef<ColorTransform> transform = profile->GetTransform(1);
        FailCall(Call::kFreeTransform, 1, 3002);
        FailCall(Call::kFreeProfile, 1, 3002);
    }
    EXPECT_TRUE(log.Contains("1731 ColorTransform::GetChannels"));
    EXPECT_TRUE(log.Contains("1731 ColorProfile::~ColorProfile"));
}

TEST_F(ColorProfileTest, ProfilesAndTransformsOutliveTheEngineAndApplyMakesNone) {
    ColorEngine::DeleteInstance();
    system_.SetColorDirectory(ColorFolder());
    ColorEngine* engine = ColorEngine::Get(0, 1);
    ASSERT_EQ(engine->GetSetupError(), 0);
    const int32_t before = LiveObjectCount();
    OrxRef<ColorProfile> srgb = engine->GetProfile("Talvo sRGB");
    OrxRef<ColorTransform> chain = engine->GetTransform({{"Talvo sRGB", 1, {}}, {"Talvo TLX RGB", 2, {}}}, 0);
    ColorEngine::DeleteInstance();
    ASSERT_EQ(ColorEngine::Peek(), nullptr);

    uint8_t pixel[3] = {10, 128, 250};
    ColorPixelLayout layout{kColorSample8, 1, 1, 3, 3, 3, {pixel, pixel + 1, pixel + 2}};
    chain->Apply(layout, layout);
    EXPECT_EQ(ColorEngine::Peek(), nullptr) << "Apply makes no engine";
    EXPECT_NE(pixel[1], 128) << "the pixel went through the chain";
    EXPECT_EQ(srgb->Name(), "Talvo sRGB");
    EXPECT_LT(LiveObjectCount(), before) << "the engine's own objects are gone";
    chain.Release();
    srgb.Release();
}

TEST_F(ColorProfileTest, EvaluationRefusalsThrow1727) {
    OrxRef<ColorProfile> profile(new ColorProfile(srgb_.data(), uint32_t(srgb_.size())));
    OrxRef<ColorTransform> transform = profile->GetTransform(1);
    uint8_t pixel[4] = {};
    const ColorPixelLayout four{kColorSample8, 1, 1, 4, 4, 4, {pixel, pixel + 1, pixel + 2, pixel + 3}};
    for (const OrxRef<ColorTransform>& t : {transform, OrxRef<ColorTransform>()}) {
        try {
            ColorEngine::EvaluateColors(t, four, four);
            ADD_FAILURE() << "no error";
        } catch (const OrxErrp& error) {
            EXPECT_EQ(error->GetCode(), 1727);
            EXPECT_EQ(error->GetOrigin(), "ColorEngine::Initialize");
        }
    }
}

}  // namespace
}  // namespace imagingtest
