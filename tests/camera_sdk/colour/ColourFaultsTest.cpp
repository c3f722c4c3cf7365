// Library failures that real files cannot produce, scripted in a test build of the module.
#include "platform/Modules.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/camera_sdk/colour/SdkColourFixture.h"

using namespace TethrixSdk;

namespace {

using colourtest::ColorFile;
using sdkcolourtest::SdkColourTest;

class SdkColourFaultsTest : public SdkColourTest {
protected:
    void SetUp() override {
        SdkColourTest::SetUp();
        image_ = AddImage(5);
    }
    void TearDown() override {
        if (failCall_) failCall_(nullptr, 0, 0, 0);
        if (module_) Platform::FreeLibrary(module_);
        SdkColourTest::TearDown();
    }
    // Opens colour management on the scripting module and reaches its script.
    void OpenScripted() {
        Open();
        module_ = Platform::LoadLibrary(sdkcolourtest::TestingModules("colour-faults") + "/libTalvoCMSC.so");
        ASSERT_NE(module_, 0u);
        failCall_ = reinterpret_cast<TcmsTestingFailCallProc>(Platform::GetProcAddress(module_, "TcmsTestingFailCall"));
        ASSERT_NE(failCall_, nullptr);
    }
    void LoadModeTwo() {
        ASSERT_EQ(SetProfile(image_, 3, ColorFile("TALVO_sRGB.icm")), 0);
        ASSERT_EQ(SetProfile(image_, 4, ColorFile("ProPhotoRGB.icm")), 0);
        ASSERT_EQ(DCTCMSSetMode(image_, 2), 0);
    }

    Platform::ScopedModuleSearchPath search_{{sdkcolourtest::TestingModules("colour-faults")}};
    SdkImageDescriptor* image_ = nullptr;
    Platform::ModuleHandle module_ = 0;
    TcmsTestingFailCallProc failCall_ = nullptr;
};

TEST_F(SdkColourFaultsTest, LoadingFailuresMapToTheirCodes) {
    struct Scripted {
        const char* function;
        int32_t n;
    };
    struct Case {
        const char* label;
        std::vector<Scripted> failures;
        SdkStatus expected;
    };
    const std::vector<Case> cases = {
        {"header", {{"SpProfileLoadHeader", 1}}, sdk_status::kColorLoadHeaderFailed},
        {"profile", {{"SpProfileLoadProfile", 1}}, sdk_status::kColorLoadProfileFailed},
        {"transform", {{"SpXformGet", 1}}, sdk_status::kColorXformGetFailed},
        {"transform, then its profile free",
         {{"SpXformGet", 1}, {"SpProfileFree", 1}},
         sdk_status::kColorProfileFreeFailed},
        {"channels", {{"SpXformGetChannels", 1}}, sdk_status::kColorChannelsFailed},
    };
    OpenScripted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const Scripted& f : c.failures) failCall_(f.function, f.n, 3013, 0);
        EXPECT_EQ(SetProfile(image_, 3, ColorFile("TALVO_sRGB.icm")), c.expected);
        int32_t status = 0;
        ASSERT_EQ(DCTCMSGetLastStatus(image_, &status), 0);
        EXPECT_EQ(status, 3013);
        EXPECT_EQ(Image(5).record.ids[3], 0u);
        EXPECT_EQ(SdkColorManager::Peek()->ObjectCount(), 0u);
        failCall_(nullptr, 0, 0, 0);
    }
}

TEST_F(SdkColourFaultsTest, CombiningFailuresNameTheTransform) {
    const std::pair<int32_t, SdkStatus> cases[] = {{1, sdk_status::kColorCombineFirst},
                                                   {2, sdk_status::kColorCombineSecond},
                                                   {3, sdk_status::kColorCombineThird},
                                                   {0, sdk_status::kColorCombineOther}};
    OpenScripted();
    LoadModeTwo();
    for (auto [index, expected] : cases) {
        SCOPED_TRACE(index);
        failCall_("SpCombineXforms", 1, 3010, index);
        EXPECT_EQ(SdkColorManager::Peek()->PrepareImageTransform(&Image(5).record), expected);
        EXPECT_EQ(Image(5).record.ids[1], 0u);
    }
    Image(5).record.lastStatus = 0;
    ASSERT_EQ(SdkColorManager::Peek()->PrepareImageTransform(&Image(5).record), 0);
    failCall_("SpEvaluate", 1, 3011, 0);
    uint16_t planes[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(SdkColorManager::Peek()->ApplyImageTransform(&Image(5).record, reinterpret_cast<uint8_t*>(planes[0]),
                                                           reinterpret_cast<uint8_t*>(planes[1]),
                                                           reinterpret_cast<uint8_t*>(planes[2]), nullptr, 2, 1, 0, 0),
              sdk_status::kColorEvaluateFailed);
    EXPECT_EQ(Image(5).record.lastStatus, 3011);
}

TEST_F(SdkColourFaultsTest, AStatusKeptWhilePreparingIsReported) {
    OpenScripted();
    LoadModeTwo();
    failCall_("SpProfileLoadHeader", 1, 3004, 0);
    EXPECT_EQ(SetProfile(image_, 7, ColorFile("TLXRGB.icm")), sdk_status::kColorLoadHeaderFailed);
    EXPECT_EQ(SdkColorManager::Peek()->PrepareImageTransform(&Image(5).record), sdk_status::kColorLibraryReported);
    EXPECT_NE(Image(5).record.ids[1], 0u);
}

TEST_F(SdkColourFaultsTest, OpenAndErrorTextFailures) {
    failCall_ = nullptr;
    Open();
    module_ = Platform::LoadLibrary(sdkcolourtest::TestingModules("colour-faults") + "/libTalvoCMSC.so");
    failCall_ = reinterpret_cast<TcmsTestingFailCallProc>(Platform::GetProcAddress(module_, "TcmsTestingFailCall"));
    ASSERT_NE(failCall_, nullptr);
    char text[40];
    failCall_("SpGetErrorText", 1, 3001, 0);
    EXPECT_EQ(DCTCMSGetErrorText(3002, text, sizeof text), sdk_status::kColorNoErrorText);
    ASSERT_EQ(DCTCMSClose(SdkColorManager::Context(), nullptr), 0);

    failCall_("SpInitialize", 1, 3013, 0);
    uint32_t context = 5;
    int32_t library = 0;
    EXPECT_EQ(DCTCMSOpen(&context, &library), sdk_status::kColorInitFailed);
    EXPECT_EQ(library, 3013);
    EXPECT_FALSE(SdkColorManager::IsOpen());
    EXPECT_EQ(SdkColorManager::Peek(), nullptr);
    EXPECT_EQ(Open() != 0, true);
}

TEST_F(SdkColourTest, AModuleWithoutAnEntryPointDoesNotOpen) {
    Platform::ScopedModuleSearchPath search({sdkcolourtest::TestingModules("colour-noevaluate")});
    uint32_t context = 0;
    int32_t library = 0;
    EXPECT_EQ(DCTCMSOpen(&context, &library), 127);
    EXPECT_FALSE(SdkColorManager::IsOpen());
    EXPECT_EQ(SdkColorManager::Peek(), nullptr);
    Platform::ScopedModuleSearchPath nowhere({sdkcolourtest::TestingModules("absent")});
    EXPECT_EQ(DCTCMSOpen(&context, &library), 126);
}

}  // namespace
