// The driver state: built-in defaults and "ZOZOD.prf" from the system folder, read back the
// way the image layer reads them (by index into the record), with files from prfgen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "ProfileWriter.h"
#include "camera_sdk/frame/SdkDriverState.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/common/FinishesWithin.h"
#include "tests/support/common/NonRegularEntries.h"
#include "tests/support/common/ScratchFolder.h"

using namespace TethrixSdk;

namespace {

// ---- the image layer's index map ---------------------------------------------------------------

struct Slot {
    bool real;
    size_t index;  // into the record as int16 values or as doubles
};

// Where each key's first value sits, as the image layer reads the record.
std::map<std::string, Slot> IndexMap() {
    std::map<std::string, Slot> map;
    const char* families[] = {"M3", "M5", "M6"};
    const size_t matrices[] = {0, 85, 169};
    const size_t illuminants[] = {60, 144, 228};
    const size_t points[] = {75, 159, 243};
    const size_t gammas[] = {7, 28, 49};
    for (int f = 0; f < 3; ++f) {
        const std::string m = families[f];
        map[m + "HI-SATMATRIX"] = {false, matrices[f]};
        map[m + "LO-SATMATRIX"] = {false, matrices[f] + 9};
        map[m + "RGBMATRIX"] = {false, matrices[f] + 18};
        const char* kinds[] = {"MONO", "COLOR", "IRMONO", "OTHERS"};
        for (int k = 0; k < 4; ++k) map[m + kinds[k]] = {true, gammas[f] + 2 * size_t(k)};
        const char* lights[] = {"DAY", "TUNG", "FLUOR", "FLASH", "NONE"};
        for (int k = 0; k < 5; ++k) map[m + lights[k]] = {false, illuminants[f] + 3 * size_t(k)};
        const char* pairs[] = {"TSTRTXY", "TSTOPXY", "CCENTER", "SSTRTXY", "SSTOPXY"};
        for (int k = 0; k < 5; ++k) map[m + pairs[k]] = {false, points[f] + 2 * size_t(k)};
    }
    return map;
}

std::vector<double> ValuesOf(const SdkDriverSettings& settings, const std::string& key) {
    static const std::map<std::string, Slot> map = IndexMap();
    const prfgen::KeyShape* shape = nullptr;
    for (const auto& k : prfgen::CompleteKeySet()) {
        if (k.name == key) shape = &k;
    }
    const Slot slot = map.at(key);
    std::vector<double> values;
    for (int i = 0; i < shape->count; ++i) {
        values.push_back(slot.real ? settings.DoubleAt(slot.index + size_t(i))
                                   : double(settings.Int16At(slot.index + size_t(i))));
    }
    return values;
}

// The built-in values, written out from the table of defaults.
std::map<std::string, std::vector<double>> Defaults() {
    std::map<std::string, std::vector<double>> d;
    d["M3HI-SATMATRIX"] = {15, 12, 5, 6, 29, -3, -12, -1, 45};
    d["M5HI-SATMATRIX"] = {16, 12, 4, 5, 36, -9, -29, -7, 68};
    d["M6HI-SATMATRIX"] = {16, 12, 4, 4, 36, -8, -28, -7, 67};
    d["M3LO-SATMATRIX"] = {13, 13, 6, 7, 29, -4, -19, 2, 49};
    d["M5LO-SATMATRIX"] = {14, 13, 5, 5, 33, -6, -26, 1, 57};
    d["M6LO-SATMATRIX"] = {15, 12, 5, 6, 33, -7, -27, -6, 65};
    for (const char* m : {"M3", "M5", "M6"}) {
        const std::string f = m;
        d[f + "RGBMATRIX"] = {90, -41, -17, -33, 64, 1, 3, -9, 38};
        for (const char* kind : {"MONO", "COLOR", "IRMONO", "OTHERS"}) {
            d[f + kind] = f == "M6" ? std::vector<double>{1.8, 1.8} : std::vector<double>{1.8, 1.35};
        }
        d[f + "NONE"] = {240, 240, 240};
        d[f + "TSTOPXY"] = {1, 1};
        d[f + "CCENTER"] = {0, 0};
        d[f + "SSTOPXY"] = {8700, 4095};
    }
    d["M3DAY"] = {135, 235, 80};
    d["M3TUNG"] = {154, 179, 64};
    d["M3FLUOR"] = {134, 229, 63};
    d["M3FLASH"] = {130, 232, 82};
    d["M5DAY"] = {147, 235, 99};
    d["M5TUNG"] = {183, 199, 88};
    d["M5FLUOR"] = {152, 239, 86};
    d["M5FLASH"] = {112, 187, 81};
    d["M6DAY"] = {145, 233, 97};
    d["M6TUNG"] = {205, 250, 97};
    d["M6FLUOR"] = {141, 211, 79};
    d["M6FLASH"] = {155, 250, 105};
    d["M3TSTRTXY"] = d["M5TSTRTXY"] = {25, 19};
    d["M6TSTRTXY"] = {25, 13};
    d["M3SSTRTXY"] = d["M5SSTRTXY"] = {1995, 2277};
    d["M6SSTRTXY"] = {1122, 1768};
    return d;
}

// Defaults with every low-saturation matrix replaced by its high-saturation one.
std::map<std::string, std::vector<double>> DefaultsWithLowFromHigh() {
    auto d = Defaults();
    for (const char* m : {"M3", "M5", "M6"}) d[std::string(m) + "LO-SATMATRIX"] = d[std::string(m) + "HI-SATMATRIX"];
    return d;
}

void ExpectValues(const SdkDriverSettings& settings, const std::map<std::string, std::vector<double>>& expected,
                  const std::string& label) {
    for (const auto& [key, values] : expected) EXPECT_EQ(ValuesOf(settings, key), values) << label << ": " << key;
}

// ---- the system folder ------------------------------------------------------------------------

class DriverStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TETHRIX_SYSTEM_DIR")) previous_ = old;
        setenv("TETHRIX_SYSTEM_DIR", scratch_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (previous_) {
            setenv("TETHRIX_SYSTEM_DIR", previous_->c_str(), 1);
        } else {
            unsetenv("TETHRIX_SYSTEM_DIR");
        }
    }
    std::string ProfilePath() const { return scratch_ / "ZOZOD.prf"; }
    void WriteProfile(const std::string& bytes) const { scratch_.Write("ZOZOD.prf", bytes); }

    ScratchFolder scratch_;
    std::optional<std::string> previous_;
};

TEST_F(DriverStateTest, WithoutAProfileTheDefaultsHold) {
    SdkDriverState state;
    EXPECT_EQ(state.Open(0), 0x6F02);
    ExpectValues(*state.GetSettings(), Defaults(), "no file");
    EXPECT_EQ(state.GetSettings()->openFlags, 0u);
    EXPECT_EQ(state.GetSettings()->profileText, nullptr);
    EXPECT_EQ(SdkDriverState::MemorySize(), 736u);
}

TEST_F(DriverStateTest, OpenFlagsOtherThanBitZeroAreRefused) {
    SdkDriverState state;
    EXPECT_EQ(state.Open(2), 0x411B);
    EXPECT_EQ(state.Open(0x80000001u), 0x411B);
    EXPECT_EQ(state.GetSettings()->Int16At(0), 0) << "a refused open loads nothing";
    EXPECT_EQ(state.Open(1), 0x6F02);
    EXPECT_EQ(state.GetSettings()->openFlags, 1u);
}

struct ProfileCase {
    const char* label;
    std::string text;
    int32_t status;
    // Keys whose values differ from the base (defaults, with LO = HI when the file parsed).
    std::map<std::string, std::vector<double>> changed;
};

std::vector<ProfileCase> ProfileCases() {
    using prfgen::ProfileWriter;
    const std::string key300(300, 'K');
    // After the blank the writer puts behind the key: 251 blanks, then "12345 6 7"; 255 keep "1234".
    const std::string padded = std::string(250, ' ') + "12345 6 7";
    std::vector<ProfileCase> cases = {
        {"VERSION only", ProfileWriter().Add("VERSION", "1").Text(), 0x6F03, {}},
        {"VERSION 1.0 with CRLF", ProfileWriter().Add("VERSION", "1.0").LineEnd("\r\n").Text(), 0x6F03, {}},
        {"no VERSION at all", ProfileWriter().AddIntegers("M3DAY", {1, 2, 3}).Text(), 0x6F03, {{"M3DAY", {1, 2, 3}}}},
        {"VERSION 2", ProfileWriter().AddIntegers("M3DAY", {1, 2, 3}).Add("VERSION", "2").Text(), 0x6F02, {}},
        {"VERSION in another notation", ProfileWriter().Add("VERSION", "1,0").Text(), 0x6F03, {}},
        {"VERSION unreadable", ProfileWriter().Add("VERSION", "one").Text(), 0x6F02, {}},
        {"no final line feed",
         ProfileWriter().Add("VERSION", "1").AddIntegers("M3DAY", {1, 2, 3}).FinalLineEnd(false).Text(),
         0x6F02,
         {}},
        {"empty file", "", 0x6F02, {}},
        {"commas between values",
         ProfileWriter().AddIntegers("M3DAY", {1, 2, 3}).Separator(",").Text(),
         0x6F03,
         {{"M3DAY", {1, 0, 0}}}},
        {"lower-case key", ProfileWriter().AddIntegers("m3day", {1, 2, 3}).Text(), 0x6F03, {}},
        {"values on the next line",
         ProfileWriter().AddRaw("[VERSION] 1\n").AddIntegers("M3DAY", {1, 2, 3}).ValuesOnNextLine(true).Text(),
         0x6F03,
         {{"M3DAY", {0, 0, 0}}}},
        {"missing values are 0", ProfileWriter().Add("M5TUNG", "7").Text(), 0x6F03, {{"M5TUNG", {7, 0, 0}}}},
        {"extra values are ignored",
         ProfileWriter().Add("M5TUNG", "7 8 9 10 11").Text(),
         0x6F03,
         {{"M5TUNG", {7, 8, 9}}}},
        {"text around entries is ignored",
         ProfileWriter().AddRaw("header ] text\n").AddIntegers("M6NONE", {1, 2, 3}).AddRaw("trailer\n").Text(),
         0x6F03,
         {{"M6NONE", {1, 2, 3}}}},
        {"a 300-character key is skipped with its line",
         ProfileWriter().Add(key300, "1 2 3").AddIntegers("M3FLASH", {4, 5, 6}).Text(),
         0x6F03,
         {{"M3FLASH", {4, 5, 6}}}},
        {"a value line is read up to 255 characters",
         ProfileWriter().Add("M3CCENTER", padded).Text(),
         0x6F03,
         {{"M3CCENTER", {1234, 0}}}},
        {"a NUL byte ends the values",
         ProfileWriter().Add("M3DAY", std::string("1\0 2 3", 6)).Text(),
         0x6F03,
         {{"M3DAY", {1, 0, 0}}}},
        {"a NUL byte in a key makes it unknown",
         ProfileWriter().Add(std::string("M3\0DAY", 6), "1 2 3").Text(),
         0x6F03,
         {}},
        {"integers clamp to 32 bits, then keep 16",
         ProfileWriter().Add("M3SSTOPXY", "4294967296 -4294967296").Add("M5SSTOPXY", "70000 -32769").Text(),
         0x6F03,
         {{"M3SSTOPXY", {-1, 0}}, {"M5SSTOPXY", {4464, 32767}}}},
        {"reals in C notation",
         ProfileWriter().AddReals("M5COLOR", {2.2, 0.45}).Text(),
         0x6F03,
         {{"M5COLOR", {2.2, 0.45}}}},
        {"a decimal comma stops the reals",
         ProfileWriter().Add("M6MONO", "2,2 1.5").Text(),
         0x6F03,
         {{"M6MONO", {2, 0}}}},
        {"reals in every plain decimal form",
         ProfileWriter().Add("M3MONO", "+2.5e-1 .5").Add("M5IRMONO", "0 7E1").Text(),
         0x6F03,
         {{"M3MONO", {0.25, 0.5}}, {"M5IRMONO", {0, 70}}}},
        {"text that is no number stops the reals",
         ProfileWriter().Add("M6OTHERS", "2.2 x").Text(),
         0x6F03,
         {{"M6OTHERS", {2.2, 0}}}},
        {"a zero before a hexadecimal mark is only a zero",
         ProfileWriter().Add("M6OTHERS", "0x").Text(),
         0x6F03,
         {{"M6OTHERS", {0, 0}}}},
        {"VERSION in exponent notation", ProfileWriter().Add("VERSION", "1e0").Text(), 0x6F03, {}},
        {"a low-saturation matrix of the file stays",
         ProfileWriter().AddIntegers("M3LO-SATMATRIX", {1, 2, 3, 4, 5, 6, 7, 8, 9}).Text(),
         0x6F03,
         {{"M3LO-SATMATRIX", {1, 2, 3, 4, 5, 6, 7, 8, 9}}}},
        {"the low matrix follows a high matrix of the file",
         ProfileWriter().AddIntegers("M5HI-SATMATRIX", {9, 8, 7, 6, 5, 4, 3, 2, 1}).Text(),
         0x6F03,
         {{"M5HI-SATMATRIX", {9, 8, 7, 6, 5, 4, 3, 2, 1}}, {"M5LO-SATMATRIX", {9, 8, 7, 6, 5, 4, 3, 2, 1}}}},
        {"an unclosed key at the end ends the file",
         ProfileWriter().AddIntegers("M3DAY", {1, 2, 3}).AddRaw("[M3TUNG 4 5").Text(),
         0x6F03,
         {{"M3DAY", {1, 2, 3}}}},
        {"a key without a line end fails",
         ProfileWriter().AddIntegers("M3DAY", {1, 2, 3}).AddRaw("[M3TUNG] 4 5").Text(),
         0x6F02,
         {}},
        // Reals that would reach the tone tables as infinities, NaN or negative exponents fail
        // the whole file, so none of them is ever stored.
        {"an infinite real",
         ProfileWriter().AddIntegers("M3DAY", {1, 2, 3}).Add("M3COLOR", "inf 1").Text(),
         0x6F02,
         {}},
        {"an infinity spelt out", ProfileWriter().Add("M5MONO", "1.8 -INFINITY").Text(), 0x6F02, {}},
        {"NaN", ProfileWriter().Add("M6COLOR", "nan").Text(), 0x6F02, {}},
        {"NaN with a payload", ProfileWriter().Add("M6COLOR", "1 NAN(123)").Text(), 0x6F02, {}},
        {"a hexadecimal real", ProfileWriter().Add("M3IRMONO", "0x1.8p1 2").Text(), 0x6F02, {}},
        {"a hexadecimal VERSION", ProfileWriter().Add("VERSION", "0x1p0").Text(), 0x6F02, {}},
        {"a real beyond double range", ProfileWriter().Add("M5OTHERS", "2.2 1e999").Text(), 0x6F02, {}},
        {"a negative exponent", ProfileWriter().Add("M3COLOR", "-2.2 1").Text(), 0x6F02, {}},
        {"a negative zero", ProfileWriter().Add("M3COLOR", "2.2 -0").Text(), 0x6F02, {}},
        {"a later entry overrides",
         ProfileWriter().AddIntegers("M3DAY", {1, 2, 3}).AddIntegers("M3DAY", {4, 5, 6}).Text(),
         0x6F03,
         {{"M3DAY", {4, 5, 6}}}},
    };
    return cases;
}

TEST_F(DriverStateTest, ProfileFilesGiveTheirValuesOrTheDefaults) {
    for (const ProfileCase& c : ProfileCases()) {
        WriteProfile(c.text);
        SdkDriverState state;
        EXPECT_EQ(state.Open(0), c.status) << c.label;
        auto expected = c.status == 0x6F03 ? DefaultsWithLowFromHigh() : Defaults();
        for (const auto& [key, values] : c.changed) expected[key] = values;
        ExpectValues(*state.GetSettings(), expected, c.label);
        EXPECT_EQ(state.GetSettings()->profileText, nullptr) << c.label;
        EXPECT_EQ(state.GetSettings()->profileLength, 0u) << c.label;
    }
}

TEST_F(DriverStateTest, GivenFlagsFollowTheKeysOfTheFile) {
    WriteProfile(prfgen::ProfileWriter()
                     .Add("VERSION", "1")
                     .AddIntegers("M5DAY", {1, 2, 3})
                     .AddReals("M6OTHERS", {1, 2})
                     .Text());
    SdkDriverState state;
    ASSERT_EQ(state.Open(0), 0x6F03);
    std::vector<int> given;
    for (int i = 0; i < SdkDriverSettings::kGivenFlags; ++i) {
        if (state.GetSettings()->given[i]) given.push_back(i);
    }
    // VERSION; M5 is the second family and DAY its eighth key; OTHERS the seventh key of M6.
    EXPECT_EQ(given, (std::vector<int>{0, 1 + 17 + 7, 1 + 34 + 6}));
}

TEST_F(DriverStateTest, RandomProfilesRoundTrip) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        prfgen::ChosenValues chosen;
        ASSERT_TRUE(prfgen::RandomProfile(seed, &chosen).WriteTo(ProfilePath()));
        SdkDriverState state;
        ASSERT_EQ(state.Open(0), 0x6F03) << "seed " << seed;
        auto expected = Defaults();
        for (const char* m : {"M3", "M5", "M6"}) {
            const std::string f = m;
            if (!chosen.count(f + "LO-SATMATRIX")) {
                expected[f + "LO-SATMATRIX"] =
                    chosen.count(f + "HI-SATMATRIX") ? chosen[f + "HI-SATMATRIX"] : expected[f + "HI-SATMATRIX"];
            }
        }
        for (const auto& [key, values] : chosen) {
            if (key != "VERSION") expected[key] = values;
        }
        ExpectValues(*state.GetSettings(), expected, "seed " + std::to_string(seed));
        if (HasFailure()) return;
    }
}

// Sets LC_NUMERIC to a locale with a decimal comma: an installed one, else one compiled from
// the machine's locale sources into `folder`. False when neither is possible.
bool UseDecimalCommaLocale(const std::string& folder) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) return true;
    }
    const std::string compile = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(compile.c_str()) == -1) return false;  // a warning exit still leaves the locale
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST_F(DriverStateTest, NumbersAreReadInTheCLocale) {
    ScratchFolder locales;
    const bool comma = UseDecimalCommaLocale(locales.Path());
    if (!comma || std::localeconv()->decimal_point[0] != ',') {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    EXPECT_EQ(std::strtod("2,5", nullptr), 2.5) << "the process now reads a decimal comma";
    WriteProfile(prfgen::ProfileWriter().Add("VERSION", "1").Add("M3COLOR", "2.5 0.75").Text());
    SdkDriverState state;
    const SdkStatus status = state.Open(0);
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(status, sdk_status::kOpenedWithProfile);
    EXPECT_EQ(ValuesOf(*state.GetSettings(), "M3COLOR"), (std::vector<double>{2.5, 0.75}));
}

TEST_F(DriverStateTest, UnreadableProfilesFallBackToTheDefaults) {
    ::mkdir(ProfilePath().c_str(), 0755);
    SdkDriverState state;
    EXPECT_EQ(state.Open(0), 0x6F02) << "a folder named like the profile";
    ExpectValues(*state.GetSettings(), Defaults(), "folder");
    ::rmdir(ProfilePath().c_str());

    WriteProfile(std::string(SdkDriverState::kMaxProfileBytes + 1, ' '));
    std::string text;
    EXPECT_EQ(state.ReadProfileFile(&text), sdk_status::kNoMemory);
    EXPECT_EQ(state.Open(0), 0x6F02);
}

// A profile that is no regular file (a named pipe without a writer, a socket, a folder, a device
// or a link to one) is refused by the open, which never waits: a named pipe would otherwise hold
// DCOpenDriver for ever.
TEST_F(DriverStateTest, AProfileThatIsNoRegularFileNeverBlocksTheOpen) {
    for (const testsupport::NonRegularEntry& entry : testsupport::NonRegularEntries()) {
        SCOPED_TRACE(entry.what);
        std::filesystem::remove_all(ProfilePath());
        std::filesystem::remove_all(ProfilePath() + ".target");
        if (!entry.make(ProfilePath())) continue;  // a device needs privilege
        testsupport::FinishesWithin(std::string("reading a profile that is ") + entry.what, [&] {
            SdkDriverState state;
            EXPECT_EQ(state.Open(0), sdk_status::kOpenedWithDefaults);
            ExpectValues(*state.GetSettings(), Defaults(), entry.what);
            std::string text;
            EXPECT_EQ(state.ReadProfileFile(&text), 5);
        });
    }
    EXPECT_EQ(DCOpenDriver(nullptr, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    EXPECT_EQ(DCCloseDriver(), 0);
}

TEST_F(DriverStateTest, TheProfileIsReadAtTheFirstOpenOnly) {
    WriteProfile(prfgen::ProfileWriter().Add("VERSION", "1").AddIntegers("M5FLASH", {11, 22, 33}).Text());
    ASSERT_EQ(DCOpenDriver(nullptr, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_PROFILE);
    ASSERT_NE(SdkFrame::DriverState(), nullptr);
    EXPECT_EQ(ValuesOf(*SdkFrame::DriverState()->GetSettings(), "M5FLASH"), (std::vector<double>{11, 22, 33}));

    // A nested open keeps the state it has; the changed file counts from the next first open.
    WriteProfile(prfgen::ProfileWriter().Add("VERSION", "2").Text());
    EXPECT_EQ(DCOpenDriver(nullptr, DC_OPEN_WITHOUT_FIRE_MANAGER), 0);
    EXPECT_EQ(ValuesOf(*SdkFrame::DriverState()->GetSettings(), "M5FLASH"), (std::vector<double>{11, 22, 33}));
    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(SdkFrame::DriverState(), nullptr);

    EXPECT_EQ(DCOpenDriver(nullptr, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    ExpectValues(*SdkFrame::DriverState()->GetSettings(), Defaults(), "VERSION 2 at the next first open");
    EXPECT_EQ(DCCloseDriver(), 0);
}

TEST(SdkDriverStateParser, NeverReadsPastTheBuffer) {
    // Exact-size heap buffers without a terminator: any read past the end trips the sanitizer.
    const std::string texts[] = {"[VERSION] 1\n[M3DAY] 5", "[M3DAY", "[", "[M3DAY] 1 2 3", "[M3DAY]", "[]\n"};
    for (const std::string& text : texts) {
        std::vector<char> exact(text.begin(), text.end());
        SdkDriverState state;
        state.LoadDefaults();
        const SdkStatus result = state.ParseProfileText(exact.data(), exact.size());
        EXPECT_TRUE(result == sdk_status::kOk || result == SdkDriverState::kTruncatedValueLine) << text;
    }
    SdkDriverState empty;
    empty.LoadDefaults();
    EXPECT_EQ(empty.ParseProfileText(nullptr, 0), 0) << "an empty text without a buffer";
}

}  // namespace
