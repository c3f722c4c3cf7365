#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <locale>
#include <random>
#include <sstream>
#include <string>

#include "foundation/OrxErrp.h"
#include "imaging/ImageProcessParam.h"
#include "tests/imaging/ColourEngineFixture.h"

using PictavelCore::ColorEngine;
using PictavelCore::FixedProfile;
using PictavelCore::FixedProfileNames;
using PictavelCore::ImageProcessParam;
using PictavelCore::PTRect;

namespace {

const char* const kDefaultText =
    "ImageProcessParam\n3\n"
    "1\n67\n0\n0\n"                         // sharpening
    "0\n"                                   // setting value
    "0\n0\n0\n"                             // percentages
    "0\n0\n0\n"                             // real setting, lighting used, lighting choice
    "\n"                                    // look name
    "0\n0\n0\n"                             // colour mode, rotation, balance mode
    "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"  // auto, click, custom balance, lighting triple
    "0\n0\n0\n0\n"                          // crop
    "\n0\n\n"                               // profile text, output choice, output name
    "0\n"                                   // white point
    "0\n0\n0\n0\n"                          // levels, levels on
    "-1\n";

std::string TextOf(const ImageProcessParam& p) {
    std::ostringstream out;
    out << p;
    return out.str();
}

// The text with line `number` (1-based) replaced, or the text cut after it.
std::string WithLine(std::string text, int number, const std::string& replacement) {
    size_t start = 0;
    for (int i = 1; i < number; ++i) start = text.find('\n', start) + 1;
    const size_t end = text.find('\n', start);
    return text.replace(start, end - start, replacement);
}
std::string CutAfterLine(const std::string& text, int number) {
    size_t end = 0;
    for (int i = 0; i < number; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

// A set where every member differs from the defaults, with floats exact in six digits.
ImageProcessParam Distinct() {
    ImageProcessParam p;
    p.sharpenMode = 2;
    p.sharpenA = 80;
    p.sharpenB = 5;
    p.sharpenC = 9;
    p.settingValue = 7;
    p.percentA = 11;
    p.percentB = 22;
    p.percentC = 33;
    p.realSetting = -0.5f;
    p.lightingUsed = 2;
    p.lightingChoice = 3;
    p.lookName = "Talvo TLX Portrait Look";
    p.colorMode = 1;
    p.rotation = 90.0f;
    p.balanceMode = 4;
    p.whitePoint = 5200;
    p.autoBalance = {1, 2, 3};
    p.clickBalance = {0, 5200, 0};
    p.customBalance = {-7, 8, -9};
    for (int i = 0; i < ImageProcessParam::kLightingChoices; ++i)
        p.lightingBalances[size_t(i)] = {int16_t(i), 100, int16_t(-i)};
    p.crop = PTRect(10, 20, 1009, 2019);
    p.profileText = "SN 1234";
    p.outputProfileChoice = 1;
    p.outputProfileName = "Talvo sRGB";
    p.levels = {0.1f, 1.5f, 2.75f};
    p.referenceLevels = {0.2f, 1.0f, 2.0f};
    p.levelsOn = true;
    p.comparisonValue = 42;
    p.lastValue = 12;
    return p;
}

// Sets that read the text into a prepared object: `into` keeps what the text does not hold.
ImageProcessParam ReadInto(const std::string& text, ImageProcessParam into, bool* failed = nullptr) {
    std::istringstream in(text);
    in >> into;
    if (failed) *failed = in.fail();
    return into;
}

TEST(ImageProcessParamText, ADefaultSetIsTheGolden42Lines) {
    const std::string text = TextOf(ImageProcessParam());
    EXPECT_EQ(text, kDefaultText);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 42);
}

TEST(ImageProcessParamText, FloatsHaveSixSignificantDigitsAndTextsWholeLines) {
    ImageProcessParam p;
    p.rotation = 90.0f;
    p.realSetting = 1.23456789f;
    p.levels = {1e30f, 0.1f, -2.5f};
    p.lookName = "  Look  with blanks ";
    const std::string text = TextOf(p);
    EXPECT_EQ(WithLine(text, 16, "90"), text);
    EXPECT_EQ(WithLine(text, 11, "1.23457"), text);
    EXPECT_EQ(WithLine(text, 14, "  Look  with blanks "), text);
    EXPECT_EQ(WithLine(WithLine(WithLine(text, 38, "1e+30"), 39, "0.1"), 40, "-2.5"), text);
}

// Every choice the user can make survives; what the text does not carry keeps the reader's values.
TEST(ImageProcessParamText, RoundTripsRestoreWhatTheTextCarries) {
    std::mt19937 random(17);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 50; ++round) {
        ImageProcessParam p = Distinct();
        p.sharpenA = any(-100000, 100000);
        p.percentB = any(0, 100);
        p.realSetting = float(any(-99999, 99999)) / 100.0f;
        p.lightingChoice = any(0, 6);
        p.lightingBalances[size_t(p.lightingChoice)] = {int16_t(any(-32768, 32767)), int16_t(any(-32768, 32767)), 0};
        p.rotation = float(any(0, 3) * 90);
        p.whitePoint = uint16_t(any(0, 65535));
        p.crop = PTRect(any(-5, 5), any(0, 9), any(100, 9999), any(100, 9999));
        p.levels = {float(any(0, 999)) / 10.0f, float(any(0, 99999)) / 1000.0f, 3.25f};
        p.lookName = std::string(size_t(any(0, 255)), char('a' + any(0, 25)));

        ImageProcessParam reader;
        reader.lightingBalances.fill({9, 9, 9});
        reader.referenceLevels = {7.0f, 8.0f, 9.0f};
        reader.comparisonValue = -3;
        bool failed = true;
        const ImageProcessParam back = ReadInto(TextOf(p), reader, &failed);
        ASSERT_FALSE(failed) << TextOf(p);
        EXPECT_EQ(TextOf(back), TextOf(p));
        EXPECT_EQ(back.lookName, p.lookName);
        EXPECT_EQ(back.realSetting, p.realSetting);
        EXPECT_EQ(back.levels, p.levels);
        EXPECT_EQ(back.crop, p.crop);
        for (int i = 0; i < ImageProcessParam::kLightingChoices; ++i) {
            const auto expected =
                i == p.lightingChoice ? p.lightingBalances[size_t(i)] : ImageProcessParam::Triple{9, 9, 9};
            EXPECT_EQ(back.lightingBalances[size_t(i)], expected) << i;
        }
        EXPECT_EQ(back.referenceLevels, reader.referenceLevels);
        EXPECT_EQ(back.comparisonValue, -3);
    }
}

TEST(ImageProcessParamText, AVersionBelow3Throws1402) {
    for (const std::string& text :
         {WithLine(kDefaultText, 2, "2"), WithLine(kDefaultText, 2, "three"), std::string()}) {
        ImageProcessParam p = Distinct();
        std::istringstream in(text);
        try {
            in >> p;
            ADD_FAILURE() << "no error for " << text.substr(0, 25);
        } catch (const OrxErrp& e) {
            EXPECT_EQ(e->GetCode(), 1402);
            EXPECT_EQ(e->GetOrigin(), "ImageProcessParam::operator>>");
            EXPECT_EQ(e->GetFile(), "ImageProcessParam");
            EXPECT_EQ(e->GetLine(), 143);
        }
        EXPECT_TRUE(TextOf(p) == TextOf(Distinct())) << "nothing was read";
    }
    const ImageProcessParam later = ReadInto(WithLine(kDefaultText, 2, "4"), Distinct());
    EXPECT_EQ(TextOf(later), kDefaultText) << "later versions read like version 3";
}

// Texts stored by earlier versions end early; what they lack keeps its value.
TEST(ImageProcessParamText, TextsThatEndEarlyReadCleanly) {
    const std::string full = TextOf(ImageProcessParam());
    struct Case {
        int lastLine;
        bool whitePoint, levels, lastValue;
    };
    for (const Case& c : {Case{36, false, false, false}, Case{37, true, false, false}, Case{41, true, true, false}}) {
        bool failed = true;
        const ImageProcessParam p = ReadInto(CutAfterLine(full, c.lastLine), Distinct(), &failed);
        EXPECT_FALSE(failed) << c.lastLine;
        EXPECT_EQ(p.outputProfileName, "") << "line 36 read";
        EXPECT_EQ(p.whitePoint, c.whitePoint ? 0 : 5200) << c.lastLine;
        EXPECT_EQ(p.levels[2], c.levels ? 0.0f : 2.75f) << c.lastLine;
        EXPECT_EQ(p.levelsOn, !c.levels) << c.lastLine;
        EXPECT_EQ(p.lastValue, 12) << c.lastLine;
    }
    bool failed = true;
    const ImageProcessParam p = ReadInto(full + "\n\n  \n", Distinct(), &failed);
    EXPECT_FALSE(failed) << "trailing white space";
    EXPECT_EQ(p.lastValue, -1);
}

TEST(ImageProcessParamText, MalformedValuesFailTheStreamAndLeaveTheRest) {
    const ImageProcessParam before = Distinct();
    {
        bool failed = false;
        const ImageProcessParam p = ReadInto(WithLine(kDefaultText, 14, std::string(300, 'L')), before, &failed);
        EXPECT_TRUE(failed) << "a look name of 300 characters";
        EXPECT_EQ(p.lightingChoice, 0) << "read before the look";
        EXPECT_EQ(p.lookName, before.lookName);
        EXPECT_EQ(p.colorMode, before.colorMode);
        EXPECT_EQ(p.lastValue, before.lastValue);
    }
    {
        bool failed = false;
        const ImageProcessParam p = ReadInto(WithLine(kDefaultText, 14, std::string(255, 'L')), before, &failed);
        EXPECT_FALSE(failed) << "255 characters fit";
        EXPECT_EQ(p.lookName, std::string(255, 'L'));
    }
    {
        bool failed = false;
        const ImageProcessParam p = ReadInto(WithLine(kDefaultText, 20, "x5"), before, &failed);
        EXPECT_TRUE(failed) << "a bad number at line 20";
        EXPECT_EQ(p.autoBalance, (ImageProcessParam::Triple{0, 0, 3}));
        EXPECT_EQ(p.clickBalance, before.clickBalance);
        EXPECT_EQ(p.crop, before.crop);
        EXPECT_EQ(p.lastValue, before.lastValue);
    }
    {
        bool failed = false;
        const ImageProcessParam p = ReadInto(WithLine(kDefaultText, 5, "99999999999"), before, &failed);
        EXPECT_TRUE(failed) << "an integer out of range";
        EXPECT_EQ(p.sharpenB, before.sharpenB);
    }
}

TEST(ImageProcessParamText, ALightingChoiceOutside0To6DropsItsTriple) {
    std::string text = WithLine(kDefaultText, 13, "9");
    text = WithLine(WithLine(WithLine(text, 27, "11"), 28, "12"), 29, "13");
    text = WithLine(text, 30, "44");
    bool failed = true;
    const ImageProcessParam p = ReadInto(text, Distinct(), &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(p.lightingChoice, 9);
    EXPECT_EQ(p.lightingBalances, Distinct().lightingBalances);
    EXPECT_EQ(p.crop.top, 44) << "reading goes on after the dropped triple";
    EXPECT_EQ(WithLine(WithLine(WithLine(TextOf(p), 27, "0"), 28, "0"), 29, "0"), TextOf(p)) << "written as zeros";
}

// A level from a hand-edited text that no integer can hold still compares (UBSan watches).
TEST(ImageProcessParamText, HugeLevelsReadAndCompare) {
    const ImageProcessParam p = ReadInto(WithLine(kDefaultText, 38, "1e30"), ImageProcessParam());
    EXPECT_EQ(p.levels[0], 1e30f);
    ImageProcessParam q = p;
    EXPECT_TRUE(p.IsSameRendering(q));
    q.levels[0] = -3e38f;
    EXPECT_FALSE(p.IsSameRendering(q));
    EXPECT_FALSE(p == q);
}

// A number format with a decimal comma and digit grouping: the text form ignores it.
class CommaDecimals : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(ImageProcessParamText, TheGlobalLocaleChangesNothing) {
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    ImageProcessParam p = Distinct();
    p.realSetting = 1.5f;
    p.sharpenA = 1234567;
    std::ostringstream out;  // made under the global locale
    out << p;
    std::istringstream in(out.str());
    ImageProcessParam back;
    in >> back;
    std::locale::global(previous);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(WithLine(out.str(), 11, "1.5"), out.str());
    EXPECT_EQ(WithLine(out.str(), 4, "1234567"), out.str());
    EXPECT_EQ(back.realSetting, 1.5f);
    EXPECT_EQ(back.sharpenA, 1234567);
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(out.getloc()).decimal_point(), ',')
        << "the caller's streams keep their locale";
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(in.getloc()).decimal_point(), ',');
}

TEST(ImageProcessParam, PercentagesOutside0To100AreIgnored) {
    ImageProcessParam p;
    p.SetPercentB(40);
    for (int32_t bad : {101, -1, 1000}) p.SetPercentB(bad);
    EXPECT_EQ(p.percentB, 40);
    p.SetPercentB(100);
    p.SetPercentA(0);
    p.SetPercentC(55);
    p.SetPercentA(-5);
    p.SetPercentC(300);
    EXPECT_EQ(p.percentB, 100);
    EXPECT_EQ(p.percentA, 0);
    EXPECT_EQ(p.percentC, 55);
    p.SetValueA(-77);
    EXPECT_EQ(p.settingValue, -77);
}

TEST(ImageProcessParam, AClickBalanceOfTheFormZeroBZeroIsAlsoTheWhitePoint) {
    ImageProcessParam p;
    p.SetBalance(0, 5200, 0);
    EXPECT_EQ(p.clickBalance, (ImageProcessParam::Triple{0, 5200, 0}));
    EXPECT_EQ(p.GetWhitePoint(), 5200);
    p.SetBalance(1, 6100, 0);
    EXPECT_EQ(p.clickBalance, (ImageProcessParam::Triple{1, 6100, 0}));
    EXPECT_EQ(p.GetWhitePoint(), 5200);
    p.SetBalance(0, 0, 0);
    EXPECT_EQ(p.GetWhitePoint(), 5200);
}

TEST(ImageProcessParam, LevelsCompareRoundedToOneDecimal) {
    struct Case {
        float a, b;
        bool equal;
    };
    for (const Case& c : {Case{1.04f, 1.0f, true}, Case{1.06f, 1.0f, false}, Case{0.04f, 0.0f, true},
                          Case{0.05f, 0.0f, false}, Case{-1.04f, -1.0f, true}, Case{2.95f, 3.0f, true}}) {
        ImageProcessParam a, b;
        a.levels = {c.a, 0, 0};
        b.levels = {c.b, 0, 0};
        EXPECT_EQ(a.IsSameRendering(b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(a == b, c.equal) << c.a << " vs " << c.b;
    }
}

// Switching the levels on or off is no change while they equal the reference levels.
TEST(ImageProcessParam, TheLevelsOnFlagCountsOnlyForChangedLevels) {
    ImageProcessParam a;
    a.levels = {0.5f, 1.0f, 2.0f};
    a.referenceLevels = {0.52f, 1.0f, 1.97f};
    ImageProcessParam b = a;
    b.levelsOn = true;
    EXPECT_TRUE(a.IsSameRendering(b));
    EXPECT_TRUE(a == b);
    a.levels = b.levels = {0.7f, 1.0f, 2.0f};
    EXPECT_FALSE(a.IsSameRendering(b));
    EXPECT_FALSE(a == b);
    b.levelsOn = a.levelsOn;
    EXPECT_TRUE(a.IsSameRendering(b));
    b.comparisonValue = 1;
    EXPECT_FALSE(a.IsSameRendering(b)) << "the comparison value is part of the level comparison";
}

TEST(ImageProcessParam, TheTwoComparisonsLookAtDifferentMembers) {
    struct Case {
        const char* member;
        void (*change)(ImageProcessParam&);
        bool sameRendering, equal;
    };
    const Case cases[] = {
        {"sharpening value A", [](ImageProcessParam& p) { p.sharpenA = 10; }, false, true},
        {"sharpening mode", [](ImageProcessParam& p) { p.sharpenMode = 0; }, false, true},
        {"percentage C", [](ImageProcessParam& p) { p.percentC = 5; }, false, true},
        {"output profile choice", [](ImageProcessParam& p) { p.outputProfileChoice = 1; }, false, true},
        {"output profile name", [](ImageProcessParam& p) { p.outputProfileName = "x"; }, false, true},
        {"crop", [](ImageProcessParam& p) { p.crop = PTRect(0, 0, 9, 9); }, false, false},
        {"look name", [](ImageProcessParam& p) { p.lookName = "look"; }, false, false},
        {"white point", [](ImageProcessParam& p) { p.whitePoint = 1; }, false, false},
        {"last value", [](ImageProcessParam& p) { p.lastValue = 3; }, false, false},
        {"a balance", [](ImageProcessParam& p) { p.customBalance[2] = 1; }, false, false},
        {"profile text", [](ImageProcessParam& p) { p.profileText = "t"; }, false, false},
        {"the triple of the choice", [](ImageProcessParam& p) { p.lightingBalances[0][1] = 1; }, false, false},
        {"another lighting's triple", [](ImageProcessParam& p) { p.lightingBalances[4][1] = 1; }, true, true},
        {"reference levels", [](ImageProcessParam& p) { p.referenceLevels[0] = 5; }, true, true},
    };
    for (const Case& c : cases) {
        ImageProcessParam changed;
        c.change(changed);
        EXPECT_EQ(ImageProcessParam().IsSameRendering(changed), c.sameRendering) << c.member;
        EXPECT_EQ(ImageProcessParam() == changed, c.equal) << c.member;
    }
}

// A choice outside 0..6 compares an all-zero triple instead of reading past the seven.
TEST(ImageProcessParam, ALightingChoiceOutsideTheTableComparesZeros) {
    ImageProcessParam a;
    a.lightingChoice = 9;
    ImageProcessParam b = a;
    b.lightingBalances[6] = {1, 1, 1};
    EXPECT_TRUE(a.IsSameRendering(b));
    a.lightingChoice = b.lightingChoice = -1;
    EXPECT_TRUE(a == b);
}

TEST(ImageProcessParam, CopiesCarryEveryMember) {
    const ImageProcessParam original = Distinct();
    ImageProcessParam copy(original);
    EXPECT_TRUE(copy.IsSameRendering(original));
    EXPECT_EQ(copy.referenceLevels, original.referenceLevels);
    EXPECT_EQ(copy.comparisonValue, 42);
    ImageProcessParam assigned;
    assigned = original;
    const ImageProcessParam& same = assigned;
    assigned = same;
    EXPECT_EQ(TextOf(assigned), TextOf(original));
    EXPECT_EQ(assigned.lightingBalances, original.lightingBalances);
    EXPECT_EQ(assigned.GetFloatSetting(), -0.5f);
    EXPECT_EQ(assigned.GetLookName(), original.lookName);
    EXPECT_EQ(assigned.GetCropRect(), original.crop);
}

class ImageProcessParamLooks : public imagingtest::ColourEngineTest {};

// A grayscale look switches the colour mode to 2; any other look, even a linear set, to 0.
TEST_F(ImageProcessParamLooks, SetLookNameChoosesTheColourModeFromTheEngine) {
    ColorEngine* engine = EngineOver(imagingtest::ColorFolder());
    ASSERT_NE(engine, nullptr);
    const std::vector<std::string> grayscale = engine->GetGrayscaleLookNames();
    ASSERT_GE(grayscale.size(), 3u) << "two fixed grayscale looks and the B&W looks";
    const std::string colourLook = FixedProfileNames::Name(FixedProfile::kPortraitLook);
    ASSERT_FALSE(colourLook.empty());

    ImageProcessParam p;
    for (const std::string& name : grayscale) {
        p.colorMode = 1;
        p.SetLookName(name);
        EXPECT_EQ(p.colorMode, 2) << name;
        EXPECT_EQ(p.lookName, name);
    }
    p.colorMode = 1;
    p.SetLookName(colourLook);
    EXPECT_EQ(p.colorMode, 0);
    std::string upper = grayscale[0];
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    p.SetLookName(upper);
    EXPECT_EQ(p.colorMode, 0) << "byte for byte, not ignoring case";
    p.SetLookName(grayscale[0] + " ");
    EXPECT_EQ(p.colorMode, 0);
}

}  // namespace
