// Profile names: descriptions, versions, aliases, the excluded name, which profiles are looks,
// and the clean-up of the look list.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "foundation/OrxErrp.h"
#include "tests/imaging/ColourEngineFixture.h"

namespace imagingtest {
namespace {

class ColorEngineNamesTest : public ColourEngineTest {
protected:
    ColorEngine* EngineOverRecipes(const std::vector<iccgen::ProfileSpec>& recipes, int withProPhotoAlias = 1) {
        for (const iccgen::ProfileSpec& recipe : recipes) iccgen::WriteProfile(scratch_.Path(), recipe);
        return EngineOver(scratch_.Path(), withProPhotoAlias);
    }
    // The profile that set-up registered under the name, as the bytes of its file.
    std::vector<uint8_t> BytesOf(ColorEngine& engine, const std::string& name) {
        OrxRef<ColorProfile> profile = engine.GetProfile(name);
        if (!profile) return {};
        std::vector<uint8_t> bytes(profile->Size());
        profile->CopyToBuffer(uint32_t(bytes.size()), bytes.data());
        return bytes;
    }
};

TEST_F(ColorEngineNamesTest, NamesMatchByCaseAndAliasesButNotTransitively) {
    ColorEngine* engine = EngineOver(scratch_.Path(), 0);
    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    const Case cases[] = {
        {"Talvo TLX Product Look", "Talvo TLX Product Look", true},
        {"talvo tlx product look", "TALVO TLX PRODUCT LOOK", true},
        {"Lumo Look Product", "Talvo TLX Product Look", true},
        {"Talvo TLX Product Look", "Talvo Professional Product", true},
        {"Lumo Look Product", "Talvo Professional Product", false},  // both stand for the same look
        {"Talvo Professional Portrait Hi Color", "Talvo TLX Portrait HiColor", true},
        {"Talvo Professional Portrait HiColor", "Talvo TLX Portrait HiColor", false},
        {"Talvo Professional Portrait HiColorHold", "Talvo TLX Portrait HiColor Hold", true},
        {"Talvo Professional Product Reduced Sat.", "Talvo TLX Product Reduced Look", true},
        {"Talvo Professional Product Reduced Sat", "Talvo TLX Product Reduced Look", false},
        {"Talvo Professional B&W Orvel #8", "Talvo TLX B&W ORVEL #8", true},
        {"ProPhoto RGB", "Talvo ProPhoto RGB", false},  // the 19th pair needs 1 as second argument
        {"Talvo TLX Product Look ", "Talvo TLX Product Look", false},
        {"\xe4", "\xc4", false},  // toupper of the "C" locale, on unsigned characters
    };
    EXPECT_EQ(engine->GetAliases().size(), 18u);
    for (const Case& c : cases) {
        EXPECT_EQ(engine->NamesMatch(c.a, c.b), c.match) << c.a << " / " << c.b;
        EXPECT_EQ(engine->NamesMatch(c.b, c.a), c.match) << c.b << " / " << c.a;
    }
    ColorEngine::DeleteInstance();
    engine = EngineOver(scratch_.Path(), 1);
    EXPECT_EQ(engine->GetAliases().size(), 19u);
    EXPECT_TRUE(engine->NamesMatch("ProPhoto RGB", "Talvo ProPhoto RGB"));
}

TEST_F(ColorEngineNamesTest, FindProfileTriesTheExactNameThenMatchingNames) {
    system_.SetColorDirectory(ColorFolder());
    ColorEngine* engine = ColorEngine::Get(0, 1);
    ASSERT_EQ(engine->GetSetupError(), 0);
    const OrxRef<ColorProfile> product = engine->GetProfile("Talvo TLX Product Look");
    ASSERT_TRUE(product);
    EXPECT_FALSE(engine->GetProfile("talvo tlx product look"));
    EXPECT_EQ(engine->FindProfile("talvo tlx product look").Get(), product.Get());
    EXPECT_EQ(engine->FindProfile("TALVO PROFESSIONAL PRODUCT").Get(), product.Get());
    EXPECT_EQ(engine->FindProfile("PROPHOTO RGB").Get(), engine->GetProfile("Talvo ProPhoto RGB").Get());
    EXPECT_FALSE(engine->FindProfile("Talvo TLX Product"));
}

TEST_F(ColorEngineNamesTest, OnlyAStrictlyHigherVersionReplacesARegisteredName) {
    const std::string first = scratch_.MakeFolder("first");
    const std::string second = scratch_.MakeFolder("second");
    struct Case {
        const char* label;
        iccgen::ProfileSpec inFirst, inSecond;
        std::string registered;
        bool secondWins;
    };
    auto portraitLook = [](const char* description, const char* version) {
        iccgen::ProfileSpec recipe = LookRecipe("Look.icm", description, version);
        recipe.look = iccgen::LookOperator::kPortrait;
        return recipe;
    };
    const Case cases[] = {
        {"higher version in the second folder", LookRecipe("Look.icm", "Talvo TLX Product Look", "1"),
         portraitLook("Talvo TLX Product Look", "2"), "Talvo TLX Product Look", true},
        {"equal versions keep the first", LookRecipe("Look.icm", "Talvo TLX Product Look", "2"),
         portraitLook("Talvo TLX Product Look", "2"), "Talvo TLX Product Look", false},
        {"an older spelling of lower version gives way", LookRecipe("Look.icm", "Talvo Professional Product", "0"),
         portraitLook("Talvo TLX Product Look", "1"), "Talvo TLX Product Look", true},
        {"an older spelling of higher version stays", LookRecipe("Look.icm", "Talvo Professional Product", "3"),
         portraitLook("Talvo TLX Product Look", "1"), "Talvo Professional Product", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        iccgen::WriteProfile(first, c.inFirst);
        iccgen::WriteProfile(second, c.inSecond);
        Platform::cms::testing::SetDefaultDatabase(first);
        system_.SetColorDirectory(second);
        ColorEngine* engine = ColorEngine::Get(0, 1);
        EXPECT_EQ(engine->GetProfileNames(), std::vector<std::string>{c.registered});
        EXPECT_EQ(engine->GetLookNames(), std::vector<std::string>{c.registered});
        const std::string winner = (c.secondWins ? second : first) + "/Look.icm";
        std::ifstream in(winner, std::ios::binary);
        const std::vector<uint8_t> fileBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(BytesOf(*engine, c.registered), fileBytes);
        ColorEngine::DeleteInstance();
    }
}

TEST_F(ColorEngineNamesTest, LooksAreProfilesWithTag11AndNeverTheExcludedName) {
    iccgen::ProfileSpec noTag = LookRecipe("NoTag.icm", "Scanner Without Tag");
    noTag.t011.reset();
    iccgen::ProfileSpec twelve = LookRecipe("Twelve.icm", "Scanner With Twelve");
    twelve.t011 = 12;
    iccgen::ProfileSpec link = LookRecipe("Link.icm", "beta");
    link.construction = iccgen::Construction::kLookLink;
    ColorEngine* engine = EngineOverRecipes({
        noTag,
        twelve,
        LookRecipe("Excluded.icm", "Talvo Professional Grayscale"),
        LookRecipe("Alpha.icm", "Alpha"),
        LookRecipe("Gamma.icm", "GAMMA"),
        link,
        OutputRecipe("Screen.icm", "A Screen"),
        OutputRecipe("Printer.icm", "A Printer", "prtr"),
        OutputRecipe("Space.icm", "A Space", "spac"),
        OutputRecipe("Scanner.icm", "A Scanner", "scnr"),
    });
    EXPECT_EQ(engine->GetLookNames(), (std::vector<std::string>{"Alpha", "beta", "GAMMA"}));
    EXPECT_EQ(engine->GetProfileNames(),
              (std::vector<std::string>{"A Printer", "A Screen", "A Space", "Alpha", "GAMMA", "beta"}));
    EXPECT_FALSE(engine->GetProfile("Talvo Professional Grayscale"));
}

TEST_F(ColorEngineNamesTest, RegisteringTheSameNameAndVersionKeepsTheFirst) {
    ColorEngine* engine = EngineOver(scratch_.Path());
    const std::vector<uint8_t> bytes = iccgen::BuildProfile(OutputRecipe("a.icm", "Twin"));
    OrxRef<ColorProfile> first(new ColorProfile(bytes.data(), uint32_t(bytes.size())));
    OrxRef<ColorProfile> second(new ColorProfile(bytes.data(), uint32_t(bytes.size())));
    EXPECT_TRUE(engine->RegisterProfile(first));
    EXPECT_FALSE(engine->RegisterProfile(second));
    EXPECT_EQ(engine->GetProfile("Twin").Get(), first.Get());
    const std::vector<uint8_t> excluded = iccgen::BuildProfile(OutputRecipe("x.icm", "Talvo Professional Grayscale"));
    EXPECT_FALSE(
        engine->RegisterProfile(OrxRef<ColorProfile>(new ColorProfile(excluded.data(), uint32_t(excluded.size())))));
}

TEST_F(ColorEngineNamesTest, AFixedFileAnswersTheNameItIsRegisteredUnder) {
    iccgen::ProfileSpec oldSpelling = OutputRecipe("Old.icm", "TALVO PROFESSIONAL PRODUCT");
    oldSpelling.t031 = "1";
    iccgen::ProfileSpec newSpelling = OutputRecipe("New.icm", "Talvo TLX Product Look");
    newSpelling.t031 = "2";
    ColorEngine* engine =
        EngineOverRecipes({OutputRecipe("Plain.icm", "  Plain  Space "),
                           OutputRecipe("Excluded.icm", "Talvo Professional Grayscale"), oldSpelling, newSpelling});
    EXPECT_EQ(engine->LoadStaticProfile("Plain.icm"), " Plain Space");
    EXPECT_EQ(engine->LoadStaticProfile("Old.icm"), "Talvo TLX Product Look") << "the newer spelling is registered";
    EXPECT_EQ(engine->LoadStaticProfile("Excluded.icm"), "Talvo Professional Grayscale") << "its own name";
    EXPECT_FALSE(engine->GetProfile("Talvo Professional Grayscale"));
    try {
        engine->LoadStaticProfile("plain.icm");
        ADD_FAILURE() << "a file name differing in case was found";
    } catch (const OrxErrp& error) {
        EXPECT_EQ(error->GetCode(), 1730);
        EXPECT_EQ(error->GetOrigin(), "ColorEngine::LoadStaticProfile");
    }
}

TEST_F(ColorEngineNamesTest, NamesAreTheTidiedDescriptionAndVersionsTheTagNumber) {
    EngineOver(scratch_.Path());
    struct Case {
        const char* label;
        std::optional<std::string> description;
        double iccVersion;
        std::optional<std::string> t031;
        std::string name;
        int version;
    };
    const Case cases[] = {
        {"no description", std::nullopt, 2.1, std::nullopt, "No description tag", 0},
        {"blank runs and trailing blanks", "  A   B  ", 2.1, "2", " A B", 2},
        {"trailing white space of every kind", "Name\t\n ", 2.1, "12x", "Name", 12},
        {"v4 multi-language description", "Talvo V4 Space", 4.3, "", "Talvo V4 Space", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        iccgen::ProfileSpec recipe = OutputRecipe("p.icm", "");
        recipe.description = c.description;
        recipe.version = c.iccVersion;
        recipe.t031 = c.t031;
        const std::vector<uint8_t> bytes = iccgen::BuildProfile(recipe);
        OrxRef<ColorProfile> profile(new ColorProfile(bytes.data(), uint32_t(bytes.size())));
        EXPECT_EQ(profile->Name(), c.name);
        EXPECT_EQ(profile->GetName(), c.name);
        EXPECT_EQ(profile->Version(), c.version);
    }
}

TEST_F(ColorEngineNamesTest, ListCleanUpPassesOverTheNameAfterEachRemoval) {
    ColorEngine* engine = EngineOverRecipes({LookRecipe("Known.icm", "K")});
    ASSERT_TRUE(engine->GetProfile("K"));
    struct Case {
        const char* label;
        bool unknown;  // RemoveUnknownNames, else RemoveRepeatedNames
        std::vector<std::string> names, firstPass, settled;
    };
    const Case cases[] = {
        {"unknown names", true, {"u1", "u2", "K", "u3"}, {"u2", "K"}, {"K"}},
        {"unknown names only", true, {"u1", "u2", "u3", "u4"}, {"u2", "u4"}, {}},
        {"repeated names", false, {"A", "A", "A", "A", "B"}, {"A", "A", "B"}, {"A", "B"}},
        {"the first name against a blank", false, {" ", " ", "C"}, {" ", "C"}, {"C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto pass = [&](std::vector<std::string>& names) {
            return c.unknown ? engine->RemoveUnknownNames(names) : ColorEngine::RemoveRepeatedNames(names);
        };
        std::vector<std::string> names = c.names;
        EXPECT_EQ(pass(names), int(c.names.size() - c.firstPass.size()));
        EXPECT_EQ(names, c.firstPass);
        while (pass(names) > 0) {
        }
        EXPECT_EQ(names, c.settled);
    }
}

}  // namespace
}  // namespace imagingtest
