// Version-3 raw files: versions, capability words and monochrome models, chroma settings from the
// file or the model, defect limits by the nearest ISO and the defect entries, the exposure preset
// 5 asks for and the saved exposure applied once, the white-balance-file status, and white-balance
// files: names, descriptions, the layout read back independently and by tiffdump and exiftool, II
// sources, and a second write to the same path, a pipe or a link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "raw_image/formats/SdkWbFileWriter.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/raw_classes/SdkImageV30.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/SavedSettingsBuilder.h"
#include "tests/raw_image/raw_classes/V21Fixture.h"
#include "tests/support/common/CommandOutput.h"
#include "tests/support/common/EntriesAsTheyAre.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/WbFileParser.h"

using namespace TethrixSdk;

namespace {

using rawgen::ByteOrder;
using rawgen::RawFileBuilder;
using rawgen::RawFileOptions;

RawFileBuilder V30(const std::function<void(RawFileOptions&)>& change = nullptr)
{
    RawFileBuilder builder = RawFileBuilder::RawV30(false);
    RawFileOptions& o = builder.Options();
    o.scene = rawgen::SceneSpec{};
    o.scene->noise = 16;
    if (change) change(o);
    return builder;
}

// A noise profile for the models that have none built in.
std::vector<uint8_t> Profile(ByteOrder order)
{
    rawgen::NoiseProfileBuilder profile;
    profile.Add({0x8C, {10, 40, 10, 40, 12, 44}, 4095});
    return profile.ProfileBytes(order);
}

class V30Class : public v21test::RawClassTest {
protected:
    SdkImageV30& Image(const rawiotest::Opened& opened) { return static_cast<SdkImageV30&>(*opened.image); }
};

TEST_F(V30Class, VersionsCapabilitiesAndModelsWithoutNoiseTables)
{
    struct Case {
        const char* name;
        uint32_t version;
        std::string model;
        bool noiseTags;
        SdkStatus status;
        uint32_t capabilities;  // the class's word, before the bits the file decides
        SdkStatus fileStatus;
    };
    const Case cases[] = {
        {"3.0 colour", 0x03000000, "TLXC1C", false, sdk_status::kOk, 0x1BFC, sdk_status::kWhiteBalanceNotFromCapture},
        {"3.5 colour", 0x03050000, "TLXB1C", false, sdk_status::kOk, 0x1BFC, sdk_status::kWhiteBalanceNotFromCapture},
        {"4.0", 0x04000000, "TLXC1C", false, sdk_status::kNewerClassVersion, 0, sdk_status::kOk},
        {"monochrome TLXC2M", 0x03000000, "TLXC2M", true, sdk_status::kOk, 0x39D0,
         sdk_status::kMonochromeWhiteBalanceFile},
        {"TLXC2M without noise tags", 0x03000000, "TLXC2M", false, sdk_status::kFileCorrupt, 0, sdk_status::kOk},
        {"TLXB2M without noise tags", 0x03000000, "TLXB2M", false, sdk_status::kFileCorrupt, 0, sdk_status::kOk},
        {"TLXA1C without noise tags", 0x03000000, "TLXA1C", false, sdk_status::kFileCorrupt, 0, sdk_status::kOk},
        {"TLXA1C with noise tags", 0x03000000, "TLXA1C", true, sdk_status::kOk, 0x1BFC,
         sdk_status::kWhiteBalanceNotFromCapture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rawiotest::Opened opened = OpenV21(V30([&](RawFileOptions& o) {
            o.fileVersion = c.version;
            o.model = c.model;
            if (c.model == "TLXC2M" || c.model == "TLXB2M") o.develop.samplesPerPixel = 1;
            if (c.noiseTags) o.develop.noiseProfile = Profile(o.order);
        }));
        ASSERT_EQ(opened.status, c.status);
        if (c.status != 0) continue;
        const uint32_t decided = 0x0004 | 0x0400 | 0x0080 | 0x0002;
        EXPECT_EQ(opened.descriptor.capabilities & ~decided, c.capabilities & ~decided);
        EXPECT_EQ(opened.descriptor.whiteBalanceFileStatus, c.fileStatus);
        EXPECT_EQ(Image(opened).WriteWhiteBalanceFile("/nowhere/A.WB", nullptr), c.fileStatus);
    }
}

// Without a profile the TLXC1X's colour set is made brighter; a numerator near the top of its
// range stays there instead of overflowing.
TEST_F(V30Class, ABrightenedColourSetSaturates)
{
    rawgen::ModelColour colour{};
    for (auto& set : colour.sets) set = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    colour.sets[0][0] = INT32_MAX;
    colour.output = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    for (auto& triple : colour.triples) triple = {1400, 2400, 1800};
    const rawiotest::Opened opened = OpenV21(V30([&](RawFileOptions& o) {
        o.model = "TLXC1X";
        o.colour = colour;
    }));
    ASSERT_EQ(opened.status, 0u);
    opened.image->ColorRecord().mode = 1;
    EXPECT_EQ(opened.image->SetExtension(20, 1, 0, 1, (uint32_t{2400} << 16) | 1400, 1800), 0);
}

TEST_F(V30Class, ChromaSettingsFromTheFileOrTheModel)
{
    struct Case {
        const char* name;
        std::string model;
        uint32_t scale;
        int32_t transform;
        ChromaSettings expected;
        bool bit;
    };
    const Case cases[] = {
        {"the file's", "TLXC1C", 48, 0, {48, 0, 0, 0, 0, 1}, true},
        {"3693 = 2 on TLXC1X: settings 2", "TLXC1X", 48, 2, {64, 1, 0, 0, 0, 2}, true},
        {"3693 = 2 on TLXB1C: settings 1", "TLXB1C", 48, 2, {64, 0, 0, 0, 0, 2}, true},
        {"3693 = 2 on TLXA1C: none", "TLXA1C", 48, 2, {0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rawiotest::Opened opened = OpenV21(V30([&](RawFileOptions& o) {
            o.model = c.model;
            o.v30.chromaScale = c.scale;
            o.v30.chromaTransform = c.transform;
            o.develop.noiseProfile = Profile(o.order);
        }));
        ASSERT_EQ(opened.status, 0u);
        const ChromaSettings& s = Image(opened).Chroma();
        EXPECT_EQ(s.WeightScale, c.expected.WeightScale);
        EXPECT_EQ(s.ChromaTransform, c.expected.ChromaTransform);
        EXPECT_EQ(s.SettingsSource, c.expected.SettingsSource);
        EXPECT_EQ((opened.descriptor.capabilities & 0x0400) != 0, c.bit);
        EXPECT_EQ(opened.image->Pipeline()->Params().ChromaSettingsBlock, &s);
        if (c.bit) {
            ASSERT_EQ(opened.image->SetExtension(23, 100, 0, 0, 0, 0), 0);
            EXPECT_EQ(s.FilterStrength, 100) << "the strength follows the noise level";
        }
    }
}

TEST_F(V30Class, DefectLimitsByTheNearestIsoAndTheEntries)
{
    const std::vector<rawgen::DefectEntrySpec> three = {{1, 0, 20}, {1, 2, 21}, {2, 0, 40}};
    struct Case {
        const char* name;
        std::string model;
        uint32_t iso;
        std::vector<uint16_t> table;
        std::optional<int16_t> count;
        int16_t levelLimit;
        std::array<int16_t, 5> limits;
        int16_t entries;
        int32_t enabled;
    };
    const Case cases[] = {
        {"ISO 700: the row of 640", "TLXB1C", 700, {}, {}, 3, {250, 350, 550, 200, 50}, 3, 1},
        {"ISO 720: the row of 800", "TLXB1C", 720, {}, {}, 3, {350, 450, 650, 200, 50}, 3, 1},
        {"ISO 6400 of TLXC1X: L4", "TLXC1X", 6400, {}, {}, 3, {450, 550, 750, 200, 50}, 3, 1},
        {"the file's table",
         "TLXB1C",
         100,
         {2, 0x8C, 0x90, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25},
         {},
         3,
         {11, 12, 13, 14, 15},
         3,
         1},
        {"more in 2310 than 2311 holds", "TLXB1C", 200, {}, int16_t{9}, 3, {200, 300, 500, 200, 50}, 3, 1},
        {"fewer in 2310", "TLXB1C", 200, {}, int16_t{2}, 3, {200, 300, 500, 200, 50}, 2, 1},
        {"level limit 0: none", "TLXB1C", 200, {}, {}, 0, {200, 300, 500, 200, 50}, 0, 0},
        {"TLXA1C has no table: not enabled", "TLXA1C", 200, {}, {}, 3, {0, 0, 0, 0, 0}, 3, 0},
    };
    for (ByteOrder order : {ByteOrder::MM, ByteOrder::II}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (order == ByteOrder::II ? " II" : " MM"));
            const rawiotest::Opened opened = OpenV21(V30([&](RawFileOptions& o) {
                o.order = order;
                o.model = c.model;
                o.develop.exposureIndex = c.iso;
                o.develop.noiseProfile = Profile(order);
                o.v30.defects = three;
                o.v30.defectCount = c.count;
                o.v30.defectLevelLimit = c.levelLimit;
                o.v30.limitTable = c.table;
                o.develop.calibrationRevision = 16;
            }));
            ASSERT_EQ(opened.status, 0u);
            const SdkColumnDefects& d = Image(opened).Defects();
            EXPECT_EQ(std::vector<int16_t>(d.limits, d.limits + 5),
                      std::vector<int16_t>(c.limits.begin(), c.limits.end()));
            EXPECT_EQ(d.count, c.entries);
            EXPECT_EQ(d.enabled, c.enabled);
            EXPECT_EQ(d.levelLimit, c.levelLimit);
            for (int16_t k = 0; k < d.count; ++k) {
                EXPECT_EQ(d.entries[k].column, three[static_cast<size_t>(k)].column) << "host order";
                EXPECT_EQ(d.entries[k].level, three[static_cast<size_t>(k)].level);
            }
            EXPECT_EQ(opened.image->Pipeline()->Params().DefectList, &d);
        }
    }
}

TEST_F(V30Class, PresetFiveExposureAndTheSavedExposureAppliedOnce)
{
    struct Rule {
        int32_t reference, override;
        double ev;
    };
    for (const Rule& r : {Rule{3311, 3010, 1.0}, Rule{3913, 3010, 2.0}, Rule{3010, 3311, -1.0}, Rule{3160, 3010, 0.5},
                          Rule{3010, 3010, 0.0}, Rule{0, 3010, -2.0}}) {
        EXPECT_DOUBLE_EQ(SdkImageV30::PresetExposure(r.reference, r.override), r.ev) << r.reference - r.override;
    }

    for (const Rule& r : {Rule{3311, 3010, 1.0}, Rule{3913, 3010, 2.0}}) {
        SCOPED_TRACE(r.reference - r.override);
        const rawiotest::Opened opened = OpenV21(V30([&](RawFileOptions& o) {
            o.v30.adjustment = true;
            o.v30.reference3110 = static_cast<int16_t>(r.reference);
            o.v30.override3122 = r.override;
        }));
        ASSERT_EQ(opened.status, 0u);
        EXPECT_NE(opened.descriptor.capabilities & 0x0004, 0u) << "a usable adjustment block";
        ASSERT_EQ(Image(opened).SetWhiteBalanceEx(1, 5, 0, 0, 0, false, 4), 0u);
        SdkExposureExtension exposure{};
        ASSERT_EQ(opened.image->GetExtension(25, &exposure), 0);
        EXPECT_FLOAT_EQ(exposure.value, static_cast<float>(r.ev));
    }

    // Without the block: preset 5 and, under capture mode 5, preset 4 are refused.
    const rawiotest::Opened plain = OpenV21(V30(), v21test::MakerTag(1020, rawgen::kShort, {5}));
    ASSERT_EQ(plain.status, 0u) << "opens with preset 0";
    EXPECT_EQ(Image(plain).CurrentBalance().preset, 0);
    EXPECT_EQ(Image(plain).SetWhiteBalanceEx(1, 5, 0, 0, 0, false, 4), 0x6F1Bu);
    EXPECT_EQ(Image(plain).SetWhiteBalanceEx(1, 4, 0, 0, 0, false, 4), 0x6F1Bu);
    const rawiotest::Opened mode0 = OpenV21(V30(), v21test::MakerTag(1020, rawgen::kShort, {0}));
    ASSERT_EQ(mode0.status, 0u);
    EXPECT_EQ(Image(mode0).SetWhiteBalanceEx(1, 4, 0, 0, 0, false, 4), 0u);

    // The saved exposure is applied by the opening; a later change of white balance keeps the
    // exposure the caller set since.
    rawgen::SavedSettingsBuilder saved;
    saved.exposure = 5000;
    const rawiotest::Opened opened = OpenV21(V30([&](RawFileOptions& o) { o.develop.savedSettings = saved.Build(); }));
    ASSERT_EQ(opened.status, 0u);
    SdkExposureExtension exposure{};
    ASSERT_EQ(opened.image->GetExtension(25, &exposure), 0);
    EXPECT_FLOAT_EQ(exposure.value, 0.5f);
    EXPECT_DOUBLE_EQ(Image(opened).PendingExposure(), SdkImageV30::kExposureConsumed);
    ASSERT_EQ(opened.image->SetExtension(25, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(Image(opened).SetWhiteBalanceEx(1, 0, 0, 0, 0, false, 4), 0u);
    ASSERT_EQ(opened.image->GetExtension(25, &exposure), 0);
    EXPECT_FLOAT_EQ(exposure.value, 0.0f) << "not applied a second time";
}

TEST_F(V30Class, WhiteBalanceFileStatus)
{
    struct Case {
        const char* name;
        uint32_t captureMode;
        int32_t preset;
        int32_t valuesMode;
        SdkStatus status;
    };
    const Case cases[] = {
        {"preset 0 of a capture in mode 2", 2, 0, 0, sdk_status::kWhiteBalanceNotFromCapture},
        {"preset 0 of a capture in mode 4", 4, 0, 0, sdk_status::kWhiteBalanceFromClick},
        {"preset 4 of a capture in mode 4", 4, 4, 0, sdk_status::kOk},
        {"explicit values", 2, 0, 1, sdk_status::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rawiotest::Opened opened = OpenV21(V30(), v21test::MakerTag(1020, rawgen::kShort, {c.captureMode}));
        ASSERT_EQ(opened.status, 0u);
        const uint32_t values = 1000u | (1200u << 16);
        ASSERT_EQ(Image(opened).SetWhiteBalanceEx(1, c.preset, c.valuesMode, c.valuesMode == 1 ? values : 0,
                                                  c.valuesMode == 1 ? 900 : 0, false, 4),
                  0u);
        EXPECT_EQ(opened.image->Info().whiteBalanceFileStatus, c.status);
    }
}

TEST(WbFileName, Rules)
{
    struct Case {
        const char* path;
        SdkStatus status;
    };
    const Case cases[] = {
        {"/tmp/cards/ABCDEFGH.WB", sdk_status::kOk},
        {"/tmp/cards/ABCDEFGHI.WB", sdk_status::kNewNameTooLong},
        {"/tmp/a.wb", sdk_status::kOk},
        {"/tmp/a.Wb", sdk_status::kOk},
        {"/tmp/a.wB", sdk_status::kOk},
        {"/tmp/a.wbx", sdk_status::kValueOutOfRange},
        {"A.WB", sdk_status::kValueOutOfRange},
        {"/tmp/a", sdk_status::kValueOutOfRange},
        {"/tmp/ABCDEFGHIJ.TXT", sdk_status::kNewNameTooLong},
        {"/tmp/x.y/ABCDEFGH", sdk_status::kValueOutOfRange},
    };
    for (const Case& c : cases) EXPECT_EQ(SdkWbFileWriter::CheckName(c.path), c.status) << c.path;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    const std::string text = ScratchFolder::Read(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The output of a command run on a file, and whether it succeeded.
bool RunTool(const std::string& command, std::string& output)
{
    int status = -1;
    output += testsupport::CommandOutput(command + " 2>&1", &status);
    return status == 0;
}

class WbFile : public V30Class {
protected:
    // An image whose white balance can be written: explicit values.
    rawiotest::Opened Writable(ByteOrder order)
    {
        rawiotest::Opened opened = OpenV21(V30([&](RawFileOptions& o) { o.order = order; }));
        if (opened.status == 0) {
            EXPECT_EQ(Image(opened).SetWhiteBalanceEx(1, 0, 1, 1000u | (1200u << 16), 900, false, 4), 0u);
        }
        return opened;
    }
    ScratchFolder folder_;
};

TEST_F(WbFile, LayoutDescriptionsAndValidators)
{
    struct Case {
        const char* name;
        const char* description;
    };
    const Case cases[] = {{"twenty characters", "Twenty characters ok"}, {"three", "Abc"}, {"none", nullptr}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rawiotest::Opened opened = Writable(ByteOrder::MM);
        ASSERT_EQ(opened.status, 0u);
        const std::string path = folder_.Path() + "/WB" + std::to_string(index++) + ".WB";
        ASSERT_EQ(opened.image->WriteWhiteBalanceFile(path.c_str(), c.description), 0);
        const std::vector<uint8_t> bytes = ReadAll(path);
        const wbfile::Parsed p = wbfile::Parse(bytes);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.firstIfd, 8u);
        EXPECT_EQ(p.secondIfd, 110u) << "the 33424 entry";
        EXPECT_EQ(p.firstNext, 0u);
        EXPECT_EQ(p.secondNext, 0u);
        EXPECT_EQ(p.firstTags,
                  std::vector<uint16_t>(SdkWbFileWriter::FirstTags().begin(), SdkWbFileWriter::FirstTags().end()));
        EXPECT_EQ(p.secondTags,
                  std::vector<uint16_t>(SdkWbFileWriter::SecondTags().begin(), SdkWbFileWriter::SecondTags().end()));
        const wbfile::Entry& text = p.first.at(270);
        const std::string expected = c.description ? c.description : "Studio frame 12";
        EXPECT_EQ(std::string(text.value.begin(), text.value.end()).substr(0, expected.size()), expected);
        if (c.description != nullptr) {
            EXPECT_EQ(text.count, expected.size()) << "no terminating zero";
            if (expected.size() <= 4) {
                EXPECT_EQ(text.field >> 8, 0x416263u) << "in the entry";
            } else {
                EXPECT_GE(text.field, 560u);
            }
        }
        const wbfile::Entry& balance = p.second.at(1036);
        EXPECT_EQ(balance.type, 3);
        EXPECT_EQ(balance.value, (std::vector<uint8_t>{0x03, 0xE8, 0x04, 0xB0, 0x03, 0x84}));
        // Copied values: two signed shorts the raw file keeps at an offset stand in the entry.
        EXPECT_EQ(p.second.at(2110).value, (std::vector<uint8_t>{0xFF, 0xFB, 0x00, 0x07}));
        EXPECT_EQ(p.second.at(2000).value, (std::vector<uint8_t>{0, 0, 0x13, 0x88, 0, 0, 0, 1}));
        EXPECT_EQ(p.first.at(271).value, (std::vector<uint8_t>{'T', 'a', 'l', 'v', 'o', 0}));
        // The first long value of IFD1 follows the last of IFD0 and the pointer's empty byte.
        uint32_t endOfFirst = 560;
        for (uint16_t tag : p.firstTags) {
            const wbfile::Entry& e = p.first.at(tag);
            if (tag == 33424)
                endOfFirst += e.count;
            else if (e.value.size() > 4)
                endOfFirst = e.field + static_cast<uint32_t>(e.value.size());
        }
        uint32_t firstLong = UINT32_MAX;
        for (uint16_t tag : p.secondTags)
            if (p.second.at(tag).value.size() > 4) firstLong = std::min(firstLong, p.second.at(tag).field);
        EXPECT_EQ(firstLong, endOfFirst);

        std::string output;
        EXPECT_TRUE(RunTool("tiffdump " + path, output)) << output;
        EXPECT_NE(output.find("Magic: 0x4d4d"), std::string::npos) << output;
        output.clear();
        EXPECT_TRUE(RunTool("exiftool -v " + path, output)) << output;
        EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    }
}

TEST_F(WbFile, LittleEndianSourcesGiveTheSameFile)
{
    rawiotest::Opened big = Writable(ByteOrder::MM);
    rawiotest::Opened little = Writable(ByteOrder::II);
    ASSERT_EQ(big.status, 0u);
    ASSERT_EQ(little.status, 0u);
    const std::string a = folder_.Path() + "/BIG.WB", b = folder_.Path() + "/LITTLE.WB";
    ASSERT_EQ(big.image->WriteWhiteBalanceFile(a.c_str(), "Desk"), 0);
    ASSERT_EQ(little.image->WriteWhiteBalanceFile(b.c_str(), "Desk"), 0);
    EXPECT_TRUE(ReadAll(a) == ReadAll(b)) << "values re-encoded big-endian by type";
}

TEST_F(WbFile, ASecondWriteIsRefusedAndAnIncompleteFileIsNeverCreated)
{
    rawiotest::Opened opened = Writable(ByteOrder::MM);
    ASSERT_EQ(opened.status, 0u);
    const std::string path = folder_.Path() + "/ONCE.WB";
    ASSERT_EQ(opened.image->WriteWhiteBalanceFile(path.c_str(), "First"), 0);
    const std::vector<uint8_t> first = ReadAll(path);
    EXPECT_EQ(opened.image->WriteWhiteBalanceFile(path.c_str(), "Second write"), 80);
    EXPECT_TRUE(ReadAll(path) == first);
    // Nor is anything else that stands at the name: a pipe, or a link (not even one that
    // leads nowhere yet) is left as it is.
    const std::string pipe = folder_.Path() + "/PIPE.WB", link = folder_.Path() + "/LINK.WB";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(::symlink("MADE.WB", link.c_str()), 0);
    const auto before = testsupport::EntriesAsTheyAre(folder_.Path());
    EXPECT_EQ(opened.image->WriteWhiteBalanceFile(pipe.c_str(), "Pipe"), 80);
    EXPECT_EQ(opened.image->WriteWhiteBalanceFile(link.c_str(), "Link"), 80);
    EXPECT_EQ(testsupport::EntriesAsTheyAre(folder_.Path()), before);

    // A raw file without a tag of the lists cannot give a complete file: none is created.
    rawiotest::Opened lacking =
        OpenV21(V30(), [](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) { t.Ifd(l.maker).Remove(2014); });
    ASSERT_EQ(lacking.status, 0u);
    ASSERT_EQ(Image(lacking).SetWhiteBalanceEx(1, 0, 1, 1000u | (1200u << 16), 900, false, 4), 0u);
    const std::string missing = folder_.Path() + "/NEVER.WB";
    EXPECT_EQ(lacking.image->WriteWhiteBalanceFile(missing.c_str(), nullptr), 0x600B);
    EXPECT_EQ(std::fopen(missing.c_str(), "rb"), nullptr);
}

}  // namespace

namespace {

TEST_F(V30Class, LooksTypesTagsAndDarkTables)
{
    const rawiotest::Opened opened = OpenV21(V30([](RawFileOptions& o) {
                                                 o.develop.darkRows = {-40, -20};
                                                 o.develop.darkColumns = std::vector<int16_t>(10, -6);
                                                 o.v30.adjustment = true;
                                             }),
                                             [](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
                                                 // Tone tables and the click classification of older files are not
                                                 // needed.
                                                 for (uint16_t tag : {2301, 2330, 2331}) t.Ifd(l.maker).Remove(tag);
                                             });
    ASSERT_EQ(opened.status, 0u);
    SdkImageV30& image = Image(opened);
    int32_t looks = 0;
    ASSERT_EQ(image.GetExtension(27, &looks), 0);
    EXPECT_EQ(looks, 1) << "the file's looks, not the two of the older classes";
    EXPECT_EQ(image.SetExtension(21, 3, 0, 0, 0, 0), 0x6F0D) << "a look the file lacks";
    EXPECT_EQ(image.SetExtension(21, 0, 0, 0, 0, 0), 0);
    const PipelineParams& p = image.Pipeline()->Params();
    EXPECT_EQ(p.ColorLimit.size(), 4096u) << "the look's curve is the tone curve";
    EXPECT_EQ(p.BalanceTableMax, 4095);

    // Rows: the line from the first to the last value, times 8; ten columns: their mean times 8.
    EXPECT_EQ(image.WideDarkRows(), (std::vector<int32_t>{-320, -240}));
    EXPECT_EQ(image.WideDarkColumns(), std::vector<int32_t>(10, -48));
    EXPECT_EQ(p.RowOffsetsWide, TableView<int32_t>(image.WideDarkRows()));
    EXPECT_EQ(p.LinearTable, TableView<int32_t>(image.LinearTable()));
    EXPECT_EQ(p.LinearLimit, 32760) << "sensitivity equal to the exposure index";
    EXPECT_EQ(image.LinearTable()[4095], 32760);

    // Preset 5 with an output type of fixed scale is this class's to accept.
    ASSERT_EQ(image.SetWhiteBalanceEx(1, 5, 0, 0, 0, false, 4), 0u);
    EXPECT_EQ(image.SetImageType(12, 0), 0);
    EXPECT_EQ(image.Info().outputType, 12);
}

}  // namespace
