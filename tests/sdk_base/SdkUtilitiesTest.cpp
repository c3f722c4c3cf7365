// The SDK's stateless helpers: model table, byte order, case-blind texts, DOS time
// reconciliation and the busy wait.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "sdk_base/io/SdkUtilities.h"

using namespace TethrixSdk;

namespace {

struct ModelCase {
    const char* name;
    int32_t family;
    int32_t id;
};

class LookUpModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(LookUpModelTest, GivesFamilyAndId) {
    const ModelCase& c = GetParam();
    int32_t reserved = -1;
    int32_t id = -1;
    EXPECT_EQ(LookUpModel(c.name, &reserved, &id), c.family) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
    if (c.family != kSdkFamilyUnknown) {
        EXPECT_EQ(reserved, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryRowAndPrefixes, LookUpModelTest,
    ::testing::Values(ModelCase{"TLXE1", 0, 1}, ModelCase{"TLXE2V", 0, 3}, ModelCase{"TLXE2", 0, 2},
                      ModelCase{"TLXE3V", 0, 5}, ModelCase{"TLXE3", 0, 4}, ModelCase{"TLXE4", 0, 6},
                      ModelCase{"ALTQMA", 0, 7}, ModelCase{"ALTTLXP", 0, 8}, ModelCase{"ALTTLXQ", 0, 9},
                      ModelCase{"ALTTLXR", 0, 10}, ModelCase{"QRS1", 0, 9}, ModelCase{"TLXB1C", 1, 11},
                      ModelCase{"ALT DXC", 1, 12}, ModelCase{"TLXB2C", 1, 14}, ModelCase{"ALT DYC", 1, 15},
                      ModelCase{"TLXB2M", 1, 20}, ModelCase{"TLXC1C", 3, 16}, ModelCase{"TLXC2C", 3, 17},
                      ModelCase{"TLXC2M", 3, 19}, ModelCase{"TLXA1C", 2, 13}, ModelCase{"TLXA2C", 2, 18},
                      ModelCase{"TLXC1X", 3, 21}, ModelCase{"TLXB1X", 1, 22},
                      // A name may carry a revision after the model; the longer row wins.
                      ModelCase{"TLXB1C 1.02", 1, 11}, ModelCase{"TLXE2V rev B", 0, 3}, ModelCase{"TLXE2 rev B", 0, 2},
                      ModelCase{"TLXE3Vx", 0, 5},
                      // No row is a prefix of these.
                      ModelCase{"TLXB1", 4, 0}, ModelCase{"", 4, 0}, ModelCase{"tlxe1", 4, 0},
                      ModelCase{" TLXE1", 4, 0}, ModelCase{"ALT", 4, 0}),
    [](const ::testing::TestParamInfo<ModelCase>& info) {
        std::string name = std::to_string(info.index) + "_";
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(LookUpModel, AcceptsNullIdAndNullName) {
    int32_t reserved = -1;
    EXPECT_EQ(LookUpModel("TLXA2C", &reserved, nullptr), 2);
    int32_t id = -1;
    EXPECT_EQ(LookUpModel(nullptr, &reserved, &id), kSdkFamilyUnknown);
    EXPECT_EQ(id, 0);
}

TEST(ByteOrder, ConvertsBigEndianInPlace) {
    uint8_t four[4] = {0x12, 0x34, 0x56, 0x78};
    uint32_t value = 0;
    EXPECT_EQ(BigEndian32InPlace(four), four);
    std::memcpy(&value, four, 4);
    EXPECT_EQ(value, 0x12345678u);

    uint8_t two[2] = {0xAB, 0xCD};
    uint16_t half = 0;
    EXPECT_EQ(BigEndian16InPlace(two), two);
    std::memcpy(&half, two, 2);
    EXPECT_EQ(half, 0xABCDu);

    // Unaligned addresses inside a buffer.
    uint8_t buffer[7] = {0, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0};
    BigEndian32InPlace(buffer + 1);
    std::memcpy(&value, buffer + 1, 4);
    EXPECT_EQ(value, 0xFFFFFFFEu);
}

struct CharCase {
    const char* text;
    char c;
    int32_t index;
};

TEST(LastIndexOfChar, FindsTheLastOccurrence) {
    const CharCase cases[] = {
        {"C:\\Images\\A001.TIF", '\\', 9},
        {"/img/A001.TIF", '/', 4},
        {"no separator", '\\', -1},
        {"", '/', -1},
        {"a.b.c", '.', 3},
        {"abc", '\0', -1},
    };
    for (const CharCase& c : cases) EXPECT_EQ(LastIndexOfChar(c.text, c.c), c.index) << c.text;
}

struct FindCase {
    std::string text;
    std::string pattern;
    int32_t index;
};

TEST(FindNoCase, FindsRegardlessOfCase) {
    const std::string long511(511, 'a');
    const std::string long512(512, 'a');
    const FindCase cases[] = {
        {"A001.TIF", ".tif", 4},  {"a001.tif", ".TIF", 4},
        {"A001.TIFF", ".tif", 4}, {"A001.JPG", ".tif", -1},
        {"abc", "", 0},           {"", "a", -1},
        {"ab", "abc", -1},        {"xX[]@`{", "x[]@`{", 1},  // only letters fold; the bytes around them do not
        {long511 + "", "aaa", 0}, {long511.substr(0, 508) + "XYZ", "xyz", 508},
        {long512, "a", -1},  // over 511 characters: refused
    };
    for (const FindCase& c : cases) {
        std::string pattern = c.pattern;
        EXPECT_EQ(FindNoCase(c.text.c_str(), pattern.c_str()), c.index) << c.text.size() << " " << c.pattern;
        EXPECT_EQ(pattern, c.pattern) << "the pattern is left as it was";
    }
}

struct CompareCase {
    std::string a;
    std::string b;
    int32_t result;
};

TEST(CompareNoCase, OrdersUpperCasedBytesInFull) {
    const std::string base(600, 'q');
    std::string later = base;
    later[550] = 'R';
    const CompareCase cases[] = {
        {"abc", "ABC", 0}, {"ab", "abc", -1}, {"abc", "ab", 1},
        {"", "", 0},       {"a", "B", -1},    {"_", "a", 1},  // compared upper-cased: '_' (0x5F) is above 'A' (0x41)
        {"\xE9", "e", 1},                                     // bytes above 0x7F compare unsigned and are not folded
        {base, later, -1},                                    // a difference after 512 characters still counts
        {base, base, 0},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(CompareNoCase(c.a.c_str(), c.b.c_str()), c.result) << c.a.size() << ":" << c.a.substr(0, 8);
    }
}

struct DosCase {
    const char* label;
    uint16_t d1, t1, d2, t2;
    uint16_t date, time;
};

TEST(NormalizeDosTimes, KeepsTheEarlierDateAfter1990) {
    const DosCase cases[] = {
        {"both in 1985", 0x0A21, 0x1000, 0x0A22, 0x2000, 0x1421, 0},
        {"both exactly 1 Jan 1990", 0x1421, 0x5000, 0x1421, 0x6000, 0x1421, 0},
        {"only pair 1 valid", 0x2A61, 0x5000, 0x1421, 0x7000, 0x2A61, 0x5000},
        {"only pair 2 valid, pair 1 at the limit", 0x1421, 0x0000, 0x2A62, 0x5000, 0x2A62, 0x5000},
        {"only pair 2 valid, pair 1 zero", 0, 0, 0x2A62, 0x5000, 0x2A62, 0x5000},
        {"pair 1 earlier", 0x2A61, 0x5000, 0x2A62, 0x5000, 0x2A61, 0x5000},
        {"pair 2 earlier", 0x2A62, 0x5000, 0x2A61, 0x5000, 0x2A61, 0x5000},
        {"same date, time decides", 0x2A61, 0x6000, 0x2A61, 0x5000, 0x2A61, 0x5000},
        {"equal pairs", 0x2A61, 0x5000, 0x2A61, 0x5000, 0x2A61, 0x5000},
        {"one day after the limit", 0x1422, 0x0001, 0x2A61, 0x5000, 0x1422, 0x0001},
        {"highest date", 0xFFFF, 0xFFFF, 0x1422, 0, 0x1422, 0},
    };
    for (const DosCase& c : cases) {
        uint16_t d1 = c.d1, t1 = c.t1, d2 = c.d2, t2 = c.t2;
        NormalizeDosTimes(&d1, &t1, &d2, &t2);
        EXPECT_EQ(d1, c.date) << c.label;
        EXPECT_EQ(t1, c.time) << c.label;
        EXPECT_EQ(d2, c.date) << c.label;
        EXPECT_EQ(t2, c.time) << c.label;
    }
}

TEST(BusyWaitMs, RunsOnThePlatformClock) {
    Platform::FakeClock clock(5000);
    Platform::ScopedClock installed(clock);
    BusyWaitMs(500);
    EXPECT_EQ(clock.NowMs(), 5500u);
    BusyWaitMs(0);
    EXPECT_EQ(clock.NowMs(), 5500u);
}

}  // namespace
