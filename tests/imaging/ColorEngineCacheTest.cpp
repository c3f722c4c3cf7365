// The transform cache: what makes a request new, the limit, and requests that cannot be built.
#include <gtest/gtest.h>

#include "foundation/OrxErrp.h"
#include "platform/DebugOutput.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "tests/imaging/ColourEngineFixture.h"

namespace imagingtest {
namespace {

using Platform::cms::testing::Call;
using Platform::cms::testing::FailCall;
using Platform::cms::testing::LiveObjectCount;

class ColorEngineCacheTest : public ColourEngineTest {
protected:
    void SetUp() override {
        engine_ = EngineOver(ColorFolder());
        ASSERT_EQ(engine_->GetSetupError(), 0);
    }

    static std::vector<ProfileChainEntry> SrgbToTlxRgb(const std::string& first = "Talvo sRGB") {
        return {{first, 1, {}}, {"Talvo TLX RGB", 2, {}}};
    }

    // The code of the OrxError GetTransform throws, 0 when it answers (never a cached request);
    // `text` receives the error's text.
    int CodeOf(const std::vector<ProfileChainEntry>& request, int tag = 99, std::string* text = nullptr) {
        try {
            engine_->GetTransform(request, tag);
        } catch (const OrxErrp& error) {
            if (text) *text = error->HasGivenText() ? error->GetText() : "";
            return error->GetCode();
        }
        return 0;
    }

    ColorEngine* engine_ = nullptr;
};

TEST_F(ColorEngineCacheTest, RequestsDifferByNameBytesIntentProfileObjectAndTag) {
    OrxRef<ColorTransform> first = engine_->GetTransform(SrgbToTlxRgb(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->IsCombined(), 1);
    EXPECT_EQ(first->GetIntent(), 0);
    EXPECT_FALSE(first->GetSource());
    EXPECT_EQ(engine_->GetTransform(SrgbToTlxRgb(), 0).Get(), first.Get()) << "a hit";
    EXPECT_EQ(engine_->GetCacheCount(), 1u);

    // A profile named by object: the registered one and a second object of the same file.
    OrxRef<ColorProfile> registered = engine_->GetProfile("Talvo sRGB");
    const std::vector<uint8_t> bytes = [&] {
        std::vector<uint8_t> b(registered->Size());
        registered->CopyToBuffer(uint32_t(b.size()), b.data());
        return b;
    }();
    OrxRef<ColorProfile> twin(new ColorProfile(bytes.data(), uint32_t(bytes.size())));
    auto byObject = [](OrxRef<ColorProfile> profile, const std::string& name = "Talvo sRGB") {
        std::vector<ProfileChainEntry> request = SrgbToTlxRgb(name);
        request[0].profile = profile;
        return request;
    };
    struct Case {
        const char* label;
        std::vector<ProfileChainEntry> request;
        int tag;
    };
    const Case cases[] = {
        {"the tag", SrgbToTlxRgb(), 7},
        {"a profile given as object", byObject(registered), 0},
        {"letter case of a name", byObject(registered, "TALVO SRGB"), 0},
        {"another object of the same profile", byObject(twin), 0},
        {"one step more",
         {{"Talvo sRGB", 1, {}}, {"Talvo TLX Pro Zeta Tone Curve", 1, {}}, {"Talvo TLX RGB", 2, {}}},
         0},
    };
    std::vector<OrxRef<ColorTransform>> made = {first};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t before = engine_->GetCacheCount();
        OrxRef<ColorTransform> transform = engine_->GetTransform(c.request, c.tag);
        ASSERT_TRUE(transform);
        EXPECT_EQ(engine_->GetCacheCount(), before + 1);
        for (const auto& other : made) EXPECT_NE(transform.Get(), other.Get());
        made.push_back(transform);
        EXPECT_EQ(engine_->GetTransform(c.request, c.tag).Get(), transform.Get()) << "then a hit";
    }
}

TEST_F(ColorEngineCacheTest, ALimitOfTwoEvictsTheOldestEvenWhenItWasUsedLast) {
    engine_->SetCacheLimit(2);
    OrxRef<ColorTransform> a = engine_->GetTransform(SrgbToTlxRgb(), 1);
    OrxRef<ColorTransform> b = engine_->GetTransform(SrgbToTlxRgb(), 2);
    EXPECT_EQ(engine_->GetTransform(SrgbToTlxRgb(), 1).Get(), a.Get());
    OrxRef<ColorTransform> c = engine_->GetTransform(SrgbToTlxRgb(), 3);
    EXPECT_EQ(engine_->GetCacheCount(), 2u);
    EXPECT_EQ(engine_->GetTransform(SrgbToTlxRgb(), 2).Get(), b.Get());
    EXPECT_EQ(engine_->GetTransform(SrgbToTlxRgb(), 3).Get(), c.Get());
    OrxRef<ColorTransform> again = engine_->GetTransform(SrgbToTlxRgb(), 1);
    EXPECT_NE(again.Get(), a.Get()) << "the first entry was evicted";
    // An evicted transform held elsewhere stays usable.
    int inputs = 0, outputs = 0;
    a->GetChannels(&inputs, &outputs);
    EXPECT_EQ(outputs, 3);
}

TEST_F(ColorEngineCacheTest, ARequestThatCannotBeBuiltCachesNothingAndLeavesNoObject) {
    engine_->GetTransform(SrgbToTlxRgb(), 0);
    struct Case {
        const char* label;
        std::vector<ProfileChainEntry> request;
        Call failing;  // kCount: nothing scripted
        const char* logged;
        const char* said;  // the error's text
    };
    const Case cases[] = {
        {"a step neither given nor registered",
         {{"Talvo sRGB", 1, {}}, {"Talvo Gone Look", 1, {}}},
         Call::kCount,
         "step 2 \"Talvo Gone Look\"",
         "no colour profile is named \"Talvo Gone Look\""},
        {"an empty name after a failed set-up",
         {{"", 1, {}}},
         Call::kCount,
         "step 1 \"\"",
         "no colour profile is named \"\""},
        {"a step the library refuses",
         {{"Talvo sRGB", 1, {}}, {"Talvo TLX RGB", 2, {}}},
         Call::kGetTransform,
         "step 2 \"Talvo TLX RGB\" (intent 2) is refused",
         "the profile \"Talvo TLX RGB\" (a display profile) holds no conversion the colour library can use in that "
         "part"},
        {"a direction the profile cannot serve",
         {{"Talvo sRGB", 7, {}}},
         Call::kCount,
         "step 1",
         "the profile \"Talvo sRGB\" cannot be used in direction 7"},
        {"an input profile as the output",
         {{"Talvo sRGB", 1, {}}, {"Talvo TLX Portrait Look", 2, {}}},
         Call::kCount,
         "step 2 \"Talvo TLX Portrait Look\" (intent 2) is refused",
         "the profile \"Talvo TLX Portrait Look\" is an input profile, not an output profile"},
        {"a device link as the output",
         {{"Talvo sRGB", 1, {}}, {"Talvo TLX High Contrast", 2, {}}},
         Call::kCount,
         "does not combine (status 3009, step 2)",
         "the profile \"Talvo TLX High Contrast\" is a device link, not an output profile"},
        {"a chain that does not connect",
         {{"Talvo sRGB", 2, {}}, {"Talvo TLX RGB", 2, {}}},
         Call::kCount,
         "does not combine (status 3009, step 2)",
         "the profile \"Talvo TLX RGB\" (a display profile) does not take the colours of the profile before it"},
        {"the library refuses to combine",
         {{"Talvo sRGB", 1, {}}, {"Talvo ProPhoto RGB", 2, {}}},
         Call::kCombineTransforms,
         "does not combine",
         "the 2 colour profiles do not combine"},
        {"an empty request", {}, Call::kCount, "does not combine", "the transform names no colour profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Platform::ScopedDebugCapture log;
        if (c.failing != Call::kCount) FailCall(c.failing, c.failing == Call::kGetTransform ? 2 : 1, 3010);
        const int32_t objects = LiveObjectCount();
        std::string said;
        EXPECT_EQ(CodeOf(c.request, 99, &said), 1728);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(engine_->GetCacheCount(), 1u);
        EXPECT_EQ(LiveObjectCount(), objects);
        EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "" : log.Lines().back());
        Platform::cms::testing::ClearFailures();
    }
}

}  // namespace
}  // namespace imagingtest
