// Where set-up looks for profiles, and what each failure of set-up leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "foundation/OrxErrp.h"
#include "foundation/testing/AllocFailureInjector.h"
#include "platform/DebugOutput.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "tests/imaging/ColourEngineFixture.h"

namespace imagingtest {
namespace {

using Platform::cms::testing::Call;
using Platform::cms::testing::FailCall;

class ColorEngineDirectoriesTest : public ColourEngineTest {};

TEST_F(ColorEngineDirectoriesTest, FoldersComeFromTheLibraryTheSystemAndTheSpool) {
    const std::string library = scratch_.MakeFolder("library");
    const std::string colour = scratch_.MakeFolder("colour");
    const std::string system = scratch_.MakeFolder("system");
    const std::string spool = scratch_.MakeFolder("system/spool/drivers/color");
    const std::string missing = scratch_ / "missing";
    struct Case {
        const char* label;
        bool module;
        std::optional<std::string> libraryFolder;  // nullopt: the library has none (511)
        std::optional<std::string> colourFolder;
        std::string systemFolder;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"no module: the library's folder alone, unchecked", false, missing, colour, system, {missing}},
        {"the library's, the system's", true, library, colour, missing, {library, colour}},
        {"the library's, then the spool folder", true, library, std::nullopt, system, {library, spool}},
        {"at most two folders", true, library, colour, system, {library, colour}},
        {"511 with the module: the library's is not used", true, std::nullopt, colour, system, {colour, spool}},
        {"a library folder that does not exist is not used", true, missing, std::nullopt, system, {spool}},
        {"none anywhere: the library's folder after all", true, missing, std::nullopt, missing, {missing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        system_.SetModuleAvailable(c.module);
        if (c.libraryFolder) {
            Platform::cms::testing::SetDefaultDatabase(*c.libraryFolder);
        } else {
            Platform::cms::testing::SetDefaultDatabaseNone();
        }
        system_.SetColorDirectory(c.colourFolder);
        system_.SetSystemDirectory(c.systemFolder);
        ColorEngine* engine = ColorEngine::Get(0, 1);
        EXPECT_EQ(engine->GetDirectories(), c.want);
        EXPECT_EQ(engine->GetSetupError(), 1730) << "no profiles in any of these folders";
        ColorEngine::DeleteInstance();
    }
}

TEST_F(ColorEngineDirectoriesTest, FoldersEqualButForCaseAreOneAndALongFolderIsSkipped) {
    const std::string mixed = scratch_.MakeFolder("Colour");
    const std::string upper = scratch_.MakeFolder("COLOUR");
    std::string longFolder = scratch_.Path() + "/";
    while (longFolder.size() < 255) longFolder += 'l';
    std::filesystem::create_directories(longFolder);
    ASSERT_EQ(longFolder.size(), 255u);
    struct Case {
        const char* label;
        std::string colourFolder;
        const char* logged;
    };
    const Case cases[] = {
        {"case twin", upper, "already searched"},
        {"255 characters", longFolder, "longer than 254 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Platform::ScopedDebugCapture log;
        Platform::cms::testing::SetDefaultDatabase(mixed);
        system_.SetColorDirectory(c.colourFolder);
        ColorEngine* engine = ColorEngine::Get(0, 1);
        EXPECT_EQ(engine->GetDirectories(), std::vector<std::string>{mixed});
        EXPECT_TRUE(log.Contains(c.logged));
        ColorEngine::DeleteInstance();
    }
}

// The generator's recipe of a file of the program's folder.
iccgen::ProfileSpec FixedRecipe(const std::string& file) {
    for (const iccgen::ProfileSpec& recipe : iccgen::ProgramTree()) {
        if (recipe.fileName == file) return recipe;
    }
    ADD_FAILURE() << "no recipe for " << file;
    return {};
}

// Each failure keeps its code and exactly what set-up had made until then.
class ColorEngineFailuresTest : public ColourEngineTest {
protected:
    struct State {
        bool instance;
        size_t directories;
        size_t aliases;
        size_t excluded;
        size_t looks;
        size_t grayscaleLooks;
        size_t profiles;
        int fixedNames;
        bool monitorName;
    };

    static State StateOf(const ColorEngine& engine) {
        int fixed = 0;
        for (int i = 0; i < FixedProfileNames::kCount; ++i) fixed += FixedProfileNames::Name(i).empty() ? 0 : 1;
        return State{engine.GetLibraryInstance() != 0,
                     engine.GetDirectories().size(),
                     engine.GetAliases().size(),
                     engine.GetExcludedNames().size(),
                     engine.GetLookNames().size(),
                     engine.GetGrayscaleLookNames().size(),
                     engine.GetProfileNames().size(),
                     fixed,
                     !FixedProfileNames::MonitorProfileName().empty()};
    }

    static void ExpectState(const ColorEngine& engine, const State& want) {
        const State got = StateOf(engine);
        EXPECT_EQ(got.instance, want.instance);
        EXPECT_EQ(got.directories, want.directories);
        EXPECT_EQ(got.aliases, want.aliases);
        EXPECT_EQ(got.excluded, want.excluded);
        EXPECT_EQ(got.looks, want.looks);
        EXPECT_EQ(got.grayscaleLooks, want.grayscaleLooks);
        EXPECT_EQ(got.profiles, want.profiles);
        EXPECT_EQ(got.fixedNames, want.fixedNames);
        EXPECT_EQ(got.monitorName, want.monitorName);
    }
};

constexpr size_t kLooks = 18;  // looks of the generated folder
// Registered besides the looks: RGB monitor and colour-space profiles (sRGB, TLX RGB, the
// monitor, ERIMM, ProPhoto) and the gray output profile, then the light sources, tone curves
// and the Lab space.
constexpr size_t kOutputProfiles = 6;
constexpr size_t kOtherFixedProfiles = 28 + 3 + 1;

TEST_F(ColorEngineFailuresTest, EarlyFailuresLeaveNothingOrOnlyTheInstance) {
    struct Case {
        const char* label;
        bool module;
        int32_t libraryStatus;  // 0: the generated folder; 511: none; else refused
        bool failInitialize;
        int want;
        State state;
    };
    const Case cases[] = {
        {"the library does not start", true, 0, true, 3013, {false, 0, 0, 0, 0, 0, 0, 0, false}},
        {"511 without the module", false, 511, false, 511, {true, 1, 0, 0, 0, 0, 0, 0, false}},
        {"the default database refused without the module",
         false,
         3001,
         false,
         3001,
         {true, 1, 0, 0, 0, 0, 0, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        system_.SetModuleAvailable(c.module);
        if (c.libraryStatus == 0) Platform::cms::testing::SetDefaultDatabase(ColorFolder());
        if (c.libraryStatus == 511) Platform::cms::testing::SetDefaultDatabaseNone();
        if (c.libraryStatus > 511) Platform::cms::testing::SetDefaultDatabaseStatus(c.libraryStatus);
        if (c.failInitialize) FailCall(Call::kInitialize, 1, 3013);
        ColorEngine* engine = ColorEngine::Get(0, 1);
        EXPECT_EQ(engine->GetSetupError(), c.want);
        ExpectState(*engine, c.state);
        ColorEngine::DeleteInstance();
    }
}

TEST_F(ColorEngineFailuresTest, AFailingSearchKeepsWhatWasListedBeforeIt) {
    struct Case {
        const char* label;
        int32_t search;  // which of the five searches fails
        State state;
    };
    const Case cases[] = {
        {"the first look search", 1, {true, 1, 19, 1, 0, 0, 0, 0, false}},
        {"the first output search", 3, {true, 1, 19, 1, kLooks, 0, kLooks, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FailCall(Call::kSearchProfiles, c.search, 3001);
        ColorEngine* engine = EngineOver(ColorFolder());
        EXPECT_EQ(engine->GetSetupError(), 1731);
        ExpectState(*engine, c.state);
        EXPECT_EQ(engine->GetExcludedNames(), std::vector<std::string>{"Talvo Professional Grayscale"});
        ColorEngine::DeleteInstance();
        Platform::cms::testing::ClearFailures();
    }
}

TEST_F(ColorEngineFailuresTest, AMissingFixedFileStopsTheNamesFromItOn) {
    CopyColorFolder(scratch_.Path(), {"TLXRGB.icm"});
    ColorEngine* engine = EngineOver(scratch_.Path());
    EXPECT_EQ(engine->GetSetupError(), 1730);
    ExpectState(*engine, {true, 1, 19, 1, kLooks, 0, kLooks + kOutputProfiles - 1 + kOtherFixedProfiles, 42, false});
    EXPECT_EQ(FixedProfileNames::Name(FixedProfile::kSrgb), "Talvo sRGB");
    EXPECT_EQ(FixedProfileNames::Name(FixedProfile::kTlxRgb), "");
    EXPECT_EQ(FixedProfileNames::Name(FixedProfile::kProPhotoRgb), "");
    // Lookups answer from what was loaded.
    EXPECT_TRUE(engine->GetProfile("Talvo TLX Product Look"));
    EXPECT_FALSE(engine->GetProfile(FixedProfileNames::Name(FixedProfile::kTlxRgb)));
}

TEST_F(ColorEngineFailuresTest, OtherErrorsInsideTheProfileStepsKeepTheirCode) {
    {
        SCOPED_TRACE("a fixed file whose description cannot be read");
        CopyColorFolder(scratch_.Path(), {"TLXD2CFlashSource.icm"});
        std::vector<uint8_t> bytes = iccgen::BuildProfile(FixedRecipe("TLXD2CFlashSource.icm"));
        SpoilDescription(bytes);
        iccgen::WriteBytes(scratch_ / "TLXD2CFlashSource.icm", bytes);
        ColorEngine* engine = EngineOver(scratch_.Path());
        EXPECT_EQ(engine->GetSetupError(), 1731);
        EXPECT_EQ(FixedProfileNames::Name(FixedProfile::kD2CFluorescentSource), "Talvo TLX D2C Fluorescent Source");
        EXPECT_EQ(FixedProfileNames::Name(FixedProfile::kD2CFlashSource), "");
        EXPECT_EQ(engine->GetLookNames().size(), kLooks);
        EXPECT_TRUE(engine->GetGrayscaleLookNames().empty());
        ColorEngine::DeleteInstance();
    }
    {
        SCOPED_TRACE("memory runs out and the handler throws 10900");
        const std::new_handler previous = std::set_new_handler([] { ThrowOrxError("operator new", 10900); });
        ColorEngine* engine = nullptr;
        {
            // Only the look files are this large: the first look the search loads fails.
            PictavelCore::AllocFailureInjector injector(PictavelCore::AllocFailureInjector::Mode::kFailAtLeast, 100000);
            engine = EngineOver(ColorFolder());
        }
        std::set_new_handler(previous);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->GetSetupError(), 10900);
        ExpectState(*engine, {true, 1, 19, 1, 0, 0, 0, 0, false});
    }
}

}  // namespace
}  // namespace imagingtest
