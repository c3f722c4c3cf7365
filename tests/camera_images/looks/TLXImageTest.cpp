// The SDK look descriptors: which answers of the SDK count as opened, what a colour engine that
// started with an error does, and the descriptors and lists built from the engine's names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera_images/looks/TLXImage.h"
#include "foundation/OrxErrp.h"
#include "tests/imaging/ColourEngineFixture.h"

using namespace PictavelCore;

namespace {

struct SdkScript {
    static int32_t answer;
    static int32_t opens;
    static int32_t closes;
    static SdkVersionRecord version;
    static uint32_t flags;

    static int32_t Open(const SdkVersionRecord* v, uint32_t f) {
        ++opens;
        version = *v;
        flags = f;
        return answer;
    }
    static int32_t Close() {
        ++closes;
        return 0;
    }
};
int32_t SdkScript::answer = 0;
int32_t SdkScript::opens = 0;
int32_t SdkScript::closes = 0;
SdkVersionRecord SdkScript::version{};
uint32_t SdkScript::flags = 0;

int32_t Code(const std::function<void()>& call) {
    try {
        call();
    } catch (const OrxErrp& e) {
        return e->GetCode();
    }
    return 0;
}

class TLXImageTest : public imagingtest::ColourEngineTest {
protected:
    void SetUp() override {
        TLXImage::ResetForTesting();
        TLXImage::SdkCalls() = {SdkScript::Open, SdkScript::Close};
        SdkScript::answer = 0;
        SdkScript::opens = SdkScript::closes = 0;
    }
    void TearDown() override {
        TLXImage::ResetForTesting();
        ColourEngineTest::TearDown();
    }
};

TEST_F(TLXImageTest, TheSdksTwoSuccessCodesAndZeroBuildTheDescriptors) {
    for (int32_t answer : {0, 0x6F02, 0x6F03}) {
        SCOPED_TRACE(answer);
        TLXImage::ResetForTesting();
        TLXImage::SdkCalls() = {SdkScript::Open, SdkScript::Close};
        SdkScript::answer = answer;
        ASSERT_EQ(EngineOver(imagingtest::ColorFolder())->GetSetupError(), 0);
        EXPECT_EQ(Code(TLXImage::OpenDriver), 0);
        EXPECT_EQ(SdkScript::flags, 1u) << "without the IEEE-1394 manager";
        EXPECT_EQ(SdkScript::version.major, 2);
        EXPECT_EQ(SdkScript::version.minor, 1);
        EXPECT_EQ(SdkScript::version.revision, 2);
        EXPECT_EQ(SdkScript::version.build, 28u);
        const OrxRef<TLXSDKLookDesc> portrait = TLXImage::GetDescriptor(TLXImage::Look::kPortrait);
        ASSERT_TRUE(portrait);
        EXPECT_EQ(portrait->Name(), FixedProfileNames::Name(FixedProfile::kPortraitLook));
        EXPECT_EQ(portrait->GetLookCode(), 1);
        EXPECT_EQ(TLXImage::GetDescriptor(TLXImage::Look::kPortraitReduced)->GetLookCode(), 3);
        EXPECT_EQ(TLXImage::GetDescriptor(TLXImage::Look::kProductGrayscale)->GetLookCode(), 0);
        ColorEngine::DeleteInstance();
    }
}

TEST_F(TLXImageTest, AnyOtherAnswerOfTheSdkGives1700) {
    for (int32_t answer : {0x410C, 1, 0x6F01}) {
        SdkScript::answer = answer;
        EXPECT_EQ(Code(TLXImage::OpenDriver), 1700) << answer;
        EXPECT_FALSE(TLXImage::GetDescriptor(TLXImage::Look::kProduct));
    }
}

TEST_F(TLXImageTest, AColourEngineThatStartedWithAnErrorGivesItsOwnCode) {
    ScratchFolder emptyColours;
    ASSERT_EQ(EngineOver(emptyColours.Path())->GetSetupError(), 1730);
    EXPECT_EQ(Code(TLXImage::OpenDriver), 1730);
    EXPECT_EQ(SdkScript::opens, 1) << "the SDK was opened and stays open until CloseDriver";
    EXPECT_FALSE(TLXImage::GetDescriptor(TLXImage::Look::kProduct));
}

TEST_F(TLXImageTest, TheListsAreSortedWithoutRegardToCaseAndClosingKeepsTheGrayscaleLooks) {
    ASSERT_EQ(EngineOver(imagingtest::ColorFolder())->GetSetupError(), 0);
    TLXImage::OpenDriver();
    auto sorted = [](const std::vector<std::string>& names) {
        return std::is_sorted(names.begin(), names.end(), ColorEngine::NameLessNoCase);
    };
    const std::vector<std::string>& full = TLXImage::GetFullList();
    ASSERT_EQ(full.size(), 6u);
    EXPECT_TRUE(sorted(full));
    EXPECT_EQ(TLXImage::GetLookList().size(), 4u);
    EXPECT_TRUE(sorted(TLXImage::GetLookList()));
    const std::vector<std::string> grayscale = {FixedProfileNames::Name(FixedProfile::kPortraitGrayscale),
                                                FixedProfileNames::Name(FixedProfile::kProductGrayscale)};
    std::vector<std::string> wantGrayscale = grayscale;
    std::stable_sort(wantGrayscale.begin(), wantGrayscale.end(), ColorEngine::NameLessNoCase);
    EXPECT_EQ(TLXImage::GetGrayscaleList(), wantGrayscale);
    for (int i = 0; i < 6; ++i) {
        const std::string name = TLXImage::GetDescriptor(TLXImage::Look(i))->Name();
        EXPECT_NE(std::find(full.begin(), full.end(), name), full.end()) << name;
    }
    const std::vector<std::string>& looks = TLXImage::GetLookList();
    EXPECT_EQ(std::find(looks.begin(), looks.end(), FixedProfileNames::Name(FixedProfile::kProductLookReduced)),
              looks.end());

    TLXImage::CloseDriver();
    EXPECT_EQ(SdkScript::closes, 1);
    EXPECT_FALSE(TLXImage::GetDescriptor(TLXImage::Look::kProduct));
    EXPECT_FALSE(TLXImage::GetDescriptor(TLXImage::Look::kPortraitReduced));
    EXPECT_TRUE(TLXImage::GetDescriptor(TLXImage::Look::kPortraitGrayscale));
    EXPECT_EQ(TLXImage::GetFullList().size(), 6u);
}

// The real table reaches the SDK in this process.
TEST_F(TLXImageTest, TheRealSdkOpensWithoutItsIeee1394Manager) {
    TLXImage::ResetForTesting();
    ASSERT_EQ(EngineOver(imagingtest::ColorFolder())->GetSetupError(), 0);
    EXPECT_EQ(Code(TLXImage::OpenDriver), 0);
    EXPECT_TRUE(TLXImage::GetDescriptor(TLXImage::Look::kProduct));
    TLXImage::CloseDriver();
}

}  // namespace
