// Set-up over the generated colour folder: the fixed names, the look lists, the monitor name,
// and the engine's life (made once, never by Peek, again after deletion).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/imaging/ColourEngineFixture.h"

namespace imagingtest {
namespace {

// exiftool's ProfileDescription of each file, one line per file.
std::vector<std::string> ExiftoolDescriptions(const std::vector<std::string>& files) {
    std::string command = "exiftool -T -f -ProfileDescription";
    for (const std::string& file : files) command += " '" + file + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> lines;
    if (!pipe) return lines;
    char line[512];
    while (fgets(line, sizeof line, pipe.get())) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        lines.push_back(text);
    }
    return lines;
}

class ColorEngineSetupTest : public ColourEngineTest {
protected:
    // The generated folder as the colour folder, the library's default database alike.
    ColorEngine* EngineOnGeneratedFolder() {
        system_.SetColorDirectory(ColorFolder());
        return ColorEngine::Get(0, 1);
    }
};

TEST_F(ColorEngineSetupTest, EveryFixedNameIsTheDescriptionExiftoolReads) {
    ColorEngine* engine = EngineOnGeneratedFolder();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetSetupError(), 0);
    EXPECT_NE(engine->GetLibraryInstance(), 0u);
    EXPECT_EQ(engine->GetDirectories(), std::vector<std::string>{ColorFolder()});

    std::vector<std::string> files;
    for (int i = 0; i < FixedProfileNames::kCount; ++i) files.push_back(ColorFile(FixedProfileNames::FileName(i)));
    const std::vector<std::string> descriptions = ExiftoolDescriptions(files);
    ASSERT_EQ(descriptions.size(), files.size()) << "exiftool did not read every file";
    for (int i = 0; i < FixedProfileNames::kCount; ++i) {
        SCOPED_TRACE(FixedProfileNames::FileName(i));
        EXPECT_EQ(FixedProfileNames::Name(i), descriptions[size_t(i)]);
        OrxRef<ColorProfile> profile = engine->GetProfile(FixedProfileNames::Name(i));
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->GetName(), FixedProfileNames::Name(i));
    }
    EXPECT_EQ(FixedProfileNames::Name(FixedProfile::kProductLook), "Talvo TLX Product Look");
    EXPECT_EQ(FixedProfileNames::Name(FixedProfile::kProPhotoRgb), "Talvo ProPhoto RGB");
    EXPECT_EQ(FixedProfileNames::MonitorProfileName(), "Talvo sRGB");
}

TEST_F(ColorEngineSetupTest, LooksAreSortedIgnoringCaseAndTheGrayscaleListLeadsWithTheFixedTwo) {
    ColorEngine* engine = EngineOnGeneratedFolder();
    ASSERT_EQ(engine->GetSetupError(), 0);
    const std::vector<std::string> looks = {
        "Talvo TLX B&W Normal",
        "Talvo TLX B&W ORVEL #25",
        "Talvo TLX B&W ORVEL #8",
        "Talvo TLX Event Look",
        "Talvo TLX High Contrast",
        "Talvo TLX Portrait Grayscale Look",
        "Talvo TLX Portrait HiColor",
        "Talvo TLX Portrait HiColor Hold",
        "Talvo TLX Portrait Look",
        "Talvo TLX Portrait Reduced Look",
        "Talvo TLX Product Grayscale Look",
        "Talvo TLX Product HiColor",
        "Talvo TLX Product HiColor Hold",
        "Talvo TLX Product Look",
        "Talvo TLX Product Reduced Look",
        "Talvo TLX Sepia1",
        "Talvo TLX Sepia2",
        "Talvo TLX Wedding Look",
    };
    EXPECT_EQ(engine->GetLookNames(), looks);
    const std::vector<std::string> grayscale = {"Talvo TLX Product Grayscale Look", "Talvo TLX Portrait Grayscale Look",
                                                "Talvo TLX B&W Normal", "Talvo TLX B&W ORVEL #25",
                                                "Talvo TLX B&W ORVEL #8"};
    EXPECT_EQ(engine->GetGrayscaleLookNames(), grayscale);
}

TEST_F(ColorEngineSetupTest, MonitorNameIsTheScreensProfileOrElseSrgb) {
    struct Case {
        const char* label;
        std::string monitorPath;
        std::string want;
    };
    const std::string notAProfile = scratch_.Write("screen.icm", std::string(300, 'x'));
    const Case cases[] = {
        {"the screen has a profile", ColorFile("TalvoMonitor.icm"), "Talvo Monitor"},
        {"the screen has none", "", "Talvo sRGB"},
        {"the library refuses the screen's profile", notAProfile, "Talvo sRGB"},
        {"the screen's profile is missing", scratch_ / "gone.icm", "Talvo sRGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        system_.SetMonitorProfilePath(c.monitorPath);
        ColorEngine* engine = EngineOnGeneratedFolder();
        EXPECT_EQ(engine->GetSetupError(), 0);
        EXPECT_EQ(FixedProfileNames::MonitorProfileName(), c.want);
        ColorEngine::DeleteInstance();
    }
}

TEST_F(ColorEngineSetupTest, GetSetsUpOnceAndAgainOnlyAfterDeletion) {
    EXPECT_EQ(ColorEngine::Peek(), nullptr);
    ColorEngine* first = EngineOnGeneratedFolder();
    ASSERT_EQ(ColorEngine::Peek(), first);
    const std::string& product = FixedProfileNames::Name(FixedProfile::kProductLook);  // held by reference
    EXPECT_EQ(product, "Talvo TLX Product Look");
    // Later arguments are ignored: no second set-up, no alias 19 taken away.
    Platform::cms::testing::FailCall(Platform::cms::testing::Call::kInitialize, 1, 3013);
    EXPECT_EQ(ColorEngine::Get(0, 0), first);
    EXPECT_TRUE(first->NamesMatch("PROPHOTO RGB", "Talvo ProPhoto RGB"));
    Platform::cms::testing::ClearFailures();

    ColorEngine::DeleteInstance();
    EXPECT_EQ(ColorEngine::Peek(), nullptr);
    EXPECT_EQ(product, "Talvo TLX Product Look") << "names outlive the engine";
    // A new engine sets up again, and a refused set-up empties the names first.
    Platform::cms::testing::FailCall(Platform::cms::testing::Call::kInitialize, 1, 3013);
    ColorEngine* second = ColorEngine::Get(0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSetupError(), 3013);
    EXPECT_EQ(product, "");
}

}  // namespace
}  // namespace imagingtest
