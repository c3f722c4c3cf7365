// The FAT16 card volume on a sector store: mount checks, entry lookup, reads and writes over
// broken and fragmented chains, delete, recovery and format, with the independent checker
// as the judge of every card the volume wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "CardDisk.h"
#include "PatternFile.h"
#include "camera_sdk/scsi/SdkCardFatVolume.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/fatgen/FatCardChecker.h"
#include "sim/fatgen/FatCardEditor.h"
#include "sim/fatgen/FatCardImageBuilder.h"

using namespace TethrixSdk;

namespace {

// What a status holder starts as, so that a read that never writes it shows.
constexpr SdkStatus kStatusNotWritten{-1};

using fatgen::FatCardImageBuilder;
using fatgen::FatFileSpec;
using fatgen::FatCardPatch::SetBoot16;
using fatgen::FatCardPatch::SetBootByte;
using fatgen::FatCardPatch::SetFatEntry;

fatgen::FatCardOptions WithClusters(uint8_t sectorsPerCluster) {
    fatgen::FatCardOptions options;
    options.sectorsPerCluster = sectorsPerCluster;
    return options;
}

SdkCardGeometry CardGeometryOf(const fatgen::FatGeometry& g) { return {g.heads, g.sectorsPerTrack, g.cylinders}; }

FatFileSpec File(const std::string& name, uint32_t size, uint32_t number, uint16_t time = 0x5000) {
    FatFileSpec file;
    file.name = name;
    file.content = hostfix::PatternFile::Bytes(size, number);
    file.time = time;
    return file;
}

class SdkCardFatVolumeTest : public ::testing::Test {
protected:
    void Build(FatCardImageBuilder builder) { layout_ = builder.Build(store_); }

    SdkCardFatVolume& Volume() {
        if (!volume_) volume_ = std::make_unique<SdkCardFatVolume>(CardGeometryOf(store_.Geometry()), &disk_);
        return *volume_;
    }

    std::vector<uint8_t> Read(const char* name, uint32_t offset, uint32_t length, SdkStatus* status) {
        std::vector<uint8_t> bytes(length, 0xEE);
        *status = Volume().ReadRange(name, offset, length, bytes.data());
        return bytes;
    }

    fatgen::FatCheckReport Check(const std::optional<std::set<uint16_t>>& bad = {}) {
        return fatgen::FatCardChecker::Check(store_, bad);
    }

    std::vector<std::string> Names(const char* extension) {
        std::vector<std::string> names;
        uint16_t count = 0;
        EXPECT_EQ(Volume().CountEntries(extension, &count), 0);
        for (int32_t i = 0; i < count; ++i) {
            char name[13] = {};
            EXPECT_EQ(Volume().GetEntryName(extension, i, name), 0);
            names.emplace_back(name);
        }
        return names;
    }

    simscsi::SectorStore store_{kCardGeometry};
    CardDisk disk_{store_};
    fatgen::FatCardLayout layout_;
    std::unique_ptr<SdkCardFatVolume> volume_;
};

// --- mount ---------------------------------------------------------------------------------

struct BootCase {
    const char* name;
    uint32_t offset;
    uint32_t value;
    int width;
    int32_t mount;
};

void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }

class SdkCardFatVolumeMount : public SdkCardFatVolumeTest, public ::testing::WithParamInterface<BootCase> {};

TEST_P(SdkCardFatVolumeMount, ChecksTheBootSector) {
    Build(FatCardImageBuilder(kCardGeometry).AddFile(File("IMG00001.TIF", 3000, 1)));
    const BootCase& c = GetParam();
    if (c.width == 1) SetBootByte(store_, layout_, c.offset, uint8_t(c.value));
    if (c.width == 2) SetBoot16(store_, layout_, c.offset, uint16_t(c.value));
    EXPECT_EQ(Volume().MountStatus(), c.mount);
    uint16_t count = 99;
    EXPECT_EQ(Volume().CountEntries("tif", &count), c.mount == 0 ? 0 : 0x7110);
    EXPECT_EQ(count, c.mount == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SdkCardFatVolumeMount,
    ::testing::Values(BootCase{"Sound", 0, 0, 0, 0}, BootCase{"MediaF0", 21, 0xF0, 1, 0},
                      BootCase{"Sectors1024", 11, 1024, 2, 0x7106}, BootCase{"ZeroPerCluster", 13, 0, 1, 0x7107},
                      BootCase{"ThreePerCluster", 13, 3, 1, 0x7107}, BootCase{"PerCluster129", 13, 129, 1, 0x7107},
                      BootCase{"PerCluster255", 13, 255, 1, 0x7107}, BootCase{"ThreeFats", 16, 3, 1, 0x7108},
                      BootCase{"RootOf2048", 17, 2048, 2, 0x7109}, BootCase{"FatOf257", 22, 257, 2, 0x710B}),
    [](const ::testing::TestParamInfo<BootCase>& info) { return std::string(info.param.name); });

TEST_F(SdkCardFatVolumeTest, APartitionBeyondTheCardCannotBeMounted) {
    Build(FatCardImageBuilder(kCardGeometry).AddFile(File("IMG00001.TIF", 3000, 1)));
    fatgen::FatCardPatch::SetPartitionStart(store_, uint32_t(kCardGeometry.Capacity()) + 10);
    EXPECT_EQ(Volume().MountStatus(), 0x5014);
    EXPECT_FALSE(Volume().IsMounted());
    uint16_t count = 0;
    EXPECT_EQ(Volume().CountEntries("tif", &count), 0x7110);
}

TEST_F(SdkCardFatVolumeTest, AFatSmallerThanTheClustersBoundsEveryClusterNumber) {
    Build(FatCardImageBuilder(kCardGeometry).AddFile(File("A.TIF", 300 * 512, 1)).AddFile(File("B.TIF", 2000, 2)));
    // The partition claims far more clusters than its FAT sectors hold entries.
    SetBoot16(store_, layout_, 19, 0);
    fatgen::FatCardPatch::SetBoot32(store_, layout_, 32, 100000);
    fatgen::FatCardPatch::SetEntry16(store_, layout_, layout_.File("B.TIF")->slot, 26, 40000);
    EXPECT_EQ(Volume().MountStatus(), 0);
    EXPECT_EQ(Volume().ClusterLimit(), int64_t(layout_.sectorsPerFat) * 256);
    SdkStatus status = kStatusNotWritten;
    Read("B.TIF", 0, 2000, &status);
    EXPECT_EQ(status, 0x710E);
    uint16_t deleted = 0;
    EXPECT_EQ(Volume().DeleteFile("B.TIF", &deleted), 0x710E);
}

// --- entries -------------------------------------------------------------------------------

TEST_F(SdkCardFatVolumeTest, FindsEntriesByIndexOldestFirst) {
    fatgen::FatCardOptions options;
    options.volumeLabel = "CARD";
    options.directories = {"DCIM"};
    FatCardImageBuilder builder(kCardGeometry, options);
    builder.AddFile(File("C.TIF", 100, 3, 0x5003)).AddFile(File("A.TIF", 100, 1, 0x5001));
    builder.AddFile(File("B.TIF", 100, 2, 0x5002)).AddFile(File("D.JPG", 100, 4, 0x5000));
    builder.AddFile(File("README", 10, 5, 0x4000));
    Build(builder);
    EXPECT_EQ(Names("tif"), (std::vector<std::string>{"A.TIF", "B.TIF", "C.TIF"}));
    EXPECT_EQ(Names("*"), (std::vector<std::string>{"README.", "D.JPG", "A.TIF", "B.TIF", "C.TIF"}))
        << "neither the label nor the folder is a file; a blank extension leaves the dot";

    SdkFatEntryRecord record;
    EXPECT_EQ(Volume().FindEntry(0, "wav", &record), 0x7103);
    EXPECT_EQ(Volume().FindEntry(2, "wav", &record), 0);
    EXPECT_EQ(record.matchCount, 0);
    EXPECT_EQ(Volume().FindEntry(5, "tif", &record), 0x7104);
    EXPECT_EQ(Volume().FindEntry(3, "tif", &record), 0x7104) << "one past the last match names no entry";
    EXPECT_EQ(Volume().FindEntry(-1, "TiF", &record), 0);
    EXPECT_EQ(record.matchCount, 3);
    EXPECT_STREQ(record.name, "C.TIF");
    EXPECT_EQ(record.size, 100u);
    EXPECT_EQ(record.time, 0x5003);
    uint32_t dateTime = 0;
    EXPECT_EQ(Volume().GetEntryDateTime("tif", 1, &dateTime), 0);
    EXPECT_EQ(dateTime, uint32_t(0x2A61) << 16 | 0x5002);
}

TEST_F(SdkCardFatVolumeTest, NamesMustBeNameDotThreeLetters) {
    Build(FatCardImageBuilder(kCardGeometry).AddFile(File("IMG00001.TIF", 100, 1)).AddFile(File("A.TIF", 100, 2)));
    uint32_t size = 0;
    for (const char* bad : {"IMG00001", "IMG00001.TI", ".TIF", "IM G.TIF"}) {
        EXPECT_EQ(Volume().GetFileInfo(bad, &size, nullptr, nullptr), 0x7102) << bad;
    }
    EXPECT_EQ(Volume().GetFileInfo("img00001.tif", &size, nullptr, nullptr), 0);
    EXPECT_EQ(Volume().GetFileInfo("IMG.TIF", &size, nullptr, nullptr), 0x7102) << "no prefix of a name matches";
    EXPECT_EQ(Volume().GetFileInfo("A.TIF", &size, nullptr, nullptr), 0);
    EXPECT_EQ(size, 100u);
}

// --- reads and writes ----------------------------------------------------------------------

TEST_F(SdkCardFatVolumeTest, ReadsFragmentedChainsAcrossClusterEdges) {
    FatCardImageBuilder builder(kCardGeometry, WithClusters(2));
    FatFileSpec fragmented = File("FRAG.TIF", 5 * 1024 + 37, 1);
    fragmented.fragmented = true;
    builder.AddFile(File("PLAIN.TIF", 70000, 2)).AddFile(fragmented);
    Build(builder);
    const std::vector<uint8_t> whole = hostfix::PatternFile::Bytes(5 * 1024 + 37, 1);
    for (uint32_t offset : {0u, 1u, 1023u, 1024u, 2047u, 3000u}) {
        for (uint32_t length : {1u, 2u, 1025u, 2048u}) {
            if (offset + length > whole.size()) continue;
            SdkStatus status = kStatusNotWritten;
            const std::vector<uint8_t> got = Read("FRAG.TIF", offset, length, &status);
            ASSERT_EQ(status, 0);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + offset)) << offset << "+" << length;
        }
    }
    SdkStatus status = kStatusNotWritten;
    EXPECT_EQ(Read("PLAIN.TIF", 0, 70000, &status), hostfix::PatternFile::Bytes(70000, 2));
    EXPECT_EQ(status, 0);
    // Beyond its end the file has nothing to give; what the caller holds there stays.
    const std::vector<uint8_t> tail = Read("FRAG.TIF", uint32_t(whole.size()) - 4, 8, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 4, whole.end() - 4));
    EXPECT_EQ(tail[4], 0xEE);
}

TEST_F(SdkCardFatVolumeTest, ClustersOf64KiBAreReadWhole) {
    const fatgen::FatGeometry big{16, 63, 400};
    simscsi::SectorStore store(big);
    CardDisk disk(store);
    FatCardImageBuilder builder(big, WithClusters(128));
    builder.AddFile(File("BIG.TIF", 200000, 7));
    builder.Build(store);
    SdkCardFatVolume volume(CardGeometryOf(big), &disk);
    std::vector<uint8_t> got(200000);
    EXPECT_EQ(volume.ReadRange("BIG.TIF", 0, 200000, got.data()), 0);
    EXPECT_EQ(got, hostfix::PatternFile::Bytes(200000, 7));
}

TEST_F(SdkCardFatVolumeTest, AWriteChangesOnlyItsBytes) {
    FatCardImageBuilder builder(kCardGeometry, WithClusters(2));
    FatFileSpec file = File("IMG00001.TIF", 4000, 1);
    file.fragmented = true;
    builder.AddFile(file);
    Build(builder);
    std::vector<uint8_t> expected = hostfix::PatternFile::Bytes(4000, 1);
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (uint32_t offset : {100u, 1019u}) {  // inside one cluster, then across an edge
        ASSERT_EQ(Volume().WriteRange("IMG00001.TIF", offset, sizeof ten, ten), 0);
        std::copy(std::begin(ten), std::end(ten), expected.begin() + offset);
    }
    EXPECT_EQ(Volume().WriteRange("IMG00001.TIF", 3995, sizeof ten, ten), 0);
    std::copy(ten, ten + 5, expected.begin() + 3995);
    EXPECT_EQ(fatgen::FatCardChecker::ReadFile(store_, "IMG00001.TIF"), expected);
    EXPECT_TRUE(Check().Clean()) << Check().Text();
}

struct ChainCase {
    const char* name;
    int link;        // which link of the 3-cluster file to break (0 = the first cluster's entry)
    uint16_t value;  // what that FAT entry becomes; 0xFFFF at link -1 means: first cluster field
    int32_t read;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class SdkCardFatVolumeChains : public SdkCardFatVolumeTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(SdkCardFatVolumeChains, ABrokenChainGivesItsStatus) {
    FatCardImageBuilder builder(kCardGeometry);
    builder.AddFile(File("A.TIF", 1500, 1)).AddFile(File("B.TIF", 512, 2));
    Build(builder);
    const ChainCase& c = GetParam();
    const auto& clusters = layout_.File("A.TIF")->clusters;
    if (c.link < 0) {
        fatgen::FatCardPatch::SetEntry16(store_, layout_, layout_.File("A.TIF")->slot, 26, c.value);
    } else {
        SetFatEntry(store_, layout_, clusters[size_t(c.link)], c.value);
    }
    SdkStatus status = kStatusNotWritten;
    Read("A.TIF", 0, 1500, &status);
    EXPECT_EQ(status, c.read);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SdkCardFatVolumeChains,
    ::testing::Values(ChainCase{"BeyondTheFat", 0, 0xFFF0, 0x710E}, ChainCase{"AtTheEntryCount", 0, 31744, 0x710E},
                      ChainCase{"IntoAFreeCluster", 0, 500, 0x710F}, ChainCase{"IntoClusterOne", 0, 1, 0x710F},
                      ChainCase{"IntoABadCluster", 0, 0xFFF7, 0x710F},
                      ChainCase{"ShorterThanTheFile", 1, 0xFFFF, 0x710F}, ChainCase{"Cycle", 1, 2, 0x710F},
                      ChainCase{"FirstClusterZero", -1, 0, 0x710C},
                      ChainCase{"FirstClusterEndOfChain", -1, 0xFFF8, 0x710C},
                      ChainCase{"FirstClusterPastTheData", -1, 0xFFF0, 0x710E},
                      ChainCase{"LongerThanTheFile", 2, 4, 0}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// --- delete and recovery -------------------------------------------------------------------

TEST_F(SdkCardFatVolumeTest, DeletingWritesTheSortedRootAndBothFats) {
    FatCardImageBuilder builder(kCardGeometry);
    builder.AddFile(File("C.TIF", 3000, 3, 0x5003)).AddFile(File("A.TIF", 3000, 1, 0x5001));
    builder.AddFile(File("B.TIF", 3000, 2, 0x5002)).AddFile(File("A.WAV", 100, 4, 0x5001));
    Build(builder);
    uint16_t deleted = 0;
    EXPECT_EQ(Volume().DeleteFile("B.TIF", &deleted), 0);
    EXPECT_EQ(deleted, 1);
    const fatgen::FatCheckReport report = Check();
    EXPECT_TRUE(report.Clean()) << report.Text();
    std::vector<std::string> onCard;
    for (const auto& file : report.files) onCard.push_back(file.name);
    EXPECT_EQ(onCard, (std::vector<std::string>{"A.TIF", "A.WAV", "C.TIF"}));
    EXPECT_EQ(Volume().DeleteFile("B.TIF", &deleted), 0x7102) << "the end of the root reached without the name";
    uint16_t count = 0;
    EXPECT_EQ(Volume().DeleteAll("tif", &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Names("*"), (std::vector<std::string>{"A.WAV"}));
    EXPECT_TRUE(Check().Clean());
}

// A cross-linked card: B's chain runs into A's clusters. Deleting B frees only what is B's
// alone, so A reads whole afterwards, also from the card itself.
TEST_F(SdkCardFatVolumeTest, DeletingOnACrossLinkedCardLeavesTheOtherFilesClusters) {
    FatFileSpec a = File("A.TIF", 1500, 1, 0x5001);
    a.clusters = {10, 11, 12};
    FatFileSpec b = File("B.TIF", 1500, 2, 0x5002);
    b.clusters = {20, 21, 22};
    Build(FatCardImageBuilder(kCardGeometry).AddFile(a).AddFile(b));
    SetFatEntry(store_, layout_, 20, 11);  // B: 20 -> 11 -> 12, A's last two clusters
    uint16_t deleted = 0;
    ASSERT_EQ(Volume().DeleteFile("B.TIF", &deleted), 0);
    SdkStatus status = kStatusNotWritten;
    EXPECT_EQ(Read("A.TIF", 0, 1500, &status), hostfix::PatternFile::Bytes(1500, 1));
    EXPECT_EQ(status, 0);
    SdkCardFatVolume fromCard(CardGeometryOf(kCardGeometry), &disk_);
    std::vector<uint8_t> bytes(1500);
    EXPECT_EQ(fromCard.ReadRange("A.TIF", 0, 1500, bytes.data()), 0);
    EXPECT_EQ(bytes, hostfix::PatternFile::Bytes(1500, 1));
    EXPECT_EQ(fromCard.DeleteFile("A.TIF", &deleted), 0) << "A's own delete frees its clusters";
    EXPECT_EQ(fromCard.UsedClusters(), 0);
}

// A delete whose writes fail is kept for a later read of the card; a format ends it, and what
// finishes later frees nothing: the delete's clusters may hold anything by then, here a bad
// cluster of the card formatted meanwhile.
TEST_F(SdkCardFatVolumeTest, AFormatEndsWhatAnUnfinishedDeleteKept) {
    Build(FatCardImageBuilder(kCardGeometry).AddFile(File("A.TIF", 3000, 1)));
    const fatgen::FatFilePlacement* placed = layout_.File("A.TIF");
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->clusters.front(), 2u);
    SdkCardFatVolume& volume = Volume();
    disk_.failWrites = sdk_status::kScsiAdapterError;
    EXPECT_EQ(volume.DeleteFile("A.TIF", nullptr), sdk_status::kScsiAdapterError);
    disk_.failWrites = sdk_status::kOk;
    // Formatted with one sector a cluster: the first data sector is cluster 2.
    store_.SetBadSectors({32 + 1 + 248 + 32});
    ASSERT_EQ(volume.Format(nullptr), 0);
    EXPECT_EQ(volume.DeleteFile("A.TIF", nullptr), 0x7102);
    EXPECT_EQ(volume.FinishDelete(), 0);
    const fatgen::FatCheckReport report = Check(std::set<uint16_t>{2});
    EXPECT_TRUE(report.Clean()) << report.Text();
}

// The directory of A's delete reaches the card but its answer is lost (or the first FAT does, or
// the delete never reaches it), and the listing that follows fails too. A's chain is freed at the
// next fresh read of the card that shows A's entry gone, whichever it is (the mount of a later
// delete, a listing), in both FATs, and the card is whole; a cluster that meanwhile holds
// something else (a file the camera stored since, a bad-cluster mark, a link the chain never
// had) keeps it, and a delete that never reached the card keeps A whole.
TEST_F(SdkCardFatVolumeTest, ADeleteLeftHalfDoneIsFinishedByTheNextReadThatShowsItsEntryGone) {
    constexpr uint32_t kBytes = 3000;  // six clusters
    enum class Meanwhile { kNothing, kNewFile, kBadMark, kOtherLink };
    struct Case {
        const char* label;
        int answerLost;  // the delete's write whose answer is lost; 0: its writes are refused
        Meanwhile meanwhile;
        bool thenDeleteAnother;  // else a listing
    };
    const Case cases[] = {
        {"the directory's answer lost, then another delete", 1, Meanwhile::kNothing, true},
        {"the directory's answer lost, then a listing", 1, Meanwhile::kNothing, false},
        {"the first FAT's answer lost, then a listing", 2, Meanwhile::kNothing, false},
        {"the delete refused, then a listing", 0, Meanwhile::kNothing, false},
        {"a file stored since on the clusters the first FAT freed", 2, Meanwhile::kNewFile, false},
        {"a cluster of the chain marked bad since", 1, Meanwhile::kBadMark, true},
        {"a cluster of the chain linked elsewhere since", 1, Meanwhile::kOtherLink, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        volume_.reset();
        FatCardImageBuilder builder(kCardGeometry);
        builder.AddFile(File("C.TIF", kBytes, 3, 0x5003)).AddFile(File("A.TIF", kBytes, 1, 0x5001));
        Build(builder.AddFile(File("B.TIF", kBytes, 2, 0x5002)));
        const std::vector<uint16_t> chain = layout_.File("A.TIF")->clusters;
        ASSERT_EQ(chain.size(), 6u);
        SdkCardFatVolume& volume = Volume();
        disk_.answerLostAtWrite = c.answerLost == 0 ? -1 : disk_.writeCommands + c.answerLost;
        if (c.answerLost == 0) disk_.failWrites = sdk_status::kScsiTargetBusy;
        EXPECT_NE(volume.DeleteFile("A.TIF", nullptr), 0);
        disk_.failWrites = sdk_status::kOk;
        disk_.failReads = sdk_status::kScsiTimedOut;
        EXPECT_EQ(volume.Reload(), sdk_status::kScsiTimedOut) << "the listing after the delete fails";
        disk_.failReads = sdk_status::kOk;

        std::set<uint16_t> bad;
        switch (c.meanwhile) {
            case Meanwhile::kNewFile:
                ASSERT_TRUE(fatgen::FatCardEditor::AddFile(store_, "D.TIF", 0x2A61, 0x5009,
                                                           hostfix::PatternFile::Bytes(kBytes, 4)));
                break;
            case Meanwhile::kBadMark:
                bad.insert(chain[2]);
                SetFatEntry(store_, layout_, chain[2], 0xFFF7);
                break;
            case Meanwhile::kOtherLink:
                SetFatEntry(store_, layout_, chain[5], 40);
                break;
            case Meanwhile::kNothing:
                break;
        }
        if (c.thenDeleteAnother) {
            EXPECT_EQ(volume.DeleteFile("B.TIF", nullptr), 0);
        } else {
            EXPECT_EQ(volume.Reload(), 0);
        }

        const fatgen::FatCheckReport report = Check(bad);
        // A cluster linked elsewhere is no file's: the checker sees it lost, and it stays so.
        EXPECT_EQ(report.Clean(), c.meanwhile != Meanwhile::kOtherLink) << report.Text();
        if (c.meanwhile == Meanwhile::kOtherLink) {
            EXPECT_EQ(fatgen::FatCardPatch::FatEntry(store_, layout_, chain[5], 0), 40);
            EXPECT_EQ(fatgen::FatCardPatch::FatEntry(store_, layout_, chain[5], 1), 40);
            EXPECT_EQ(fatgen::FatCardPatch::FatEntry(store_, layout_, chain[4], 0), 0) << "the rest is freed";
        }
        EXPECT_EQ(fatgen::FatCardChecker::ReadFile(store_, "C.TIF"), hostfix::PatternFile::Bytes(kBytes, 3));
        const std::optional<std::vector<uint8_t>> a = fatgen::FatCardChecker::ReadFile(store_, "A.TIF");
        if (c.answerLost == 0) {
            EXPECT_EQ(a, hostfix::PatternFile::Bytes(kBytes, 1)) << "A stays whole";
        } else {
            EXPECT_FALSE(a);
        }
        if (c.meanwhile == Meanwhile::kNewFile) {
            EXPECT_EQ(fatgen::FatCardChecker::ReadFile(store_, "D.TIF"), hostfix::PatternFile::Bytes(kBytes, 4));
        }
    }
}

TEST_F(SdkCardFatVolumeTest, AnEmptyFileHasNoClusterToRelease) {
    Build(FatCardImageBuilder(kCardGeometry).AddFile(File("EMPTY.TIF", 0, 1)));
    uint16_t deleted = 7;
    EXPECT_EQ(Volume().DeleteFile("EMPTY.TIF", &deleted), 0x710C);
    EXPECT_EQ(deleted, 0);
}

TEST_F(SdkCardFatVolumeTest, LongNamesSurviveADelete) {
    FatCardImageBuilder builder(kCardGeometry);
    FatFileSpec first = File("IMG00001.TIF", 2000, 1, 0x5002);
    first.longName = "Portrait of the first sitter.tif";
    FatFileSpec second = File("IMG00002.TIF", 2000, 2, 0x5001);
    second.longName = "Second sitting, by the window.tif";
    builder.AddFile(first).AddFile(second).AddFile(File("IMG00003.TIF", 2000, 3, 0x5000));
    Build(builder);
    EXPECT_EQ(Names("tif"), (std::vector<std::string>{"IMG00003.TIF", "IMG00002.TIF", "IMG00001.TIF"}));
    uint16_t deleted = 0;
    EXPECT_EQ(Volume().DeleteFile("IMG00003.TIF", &deleted), 0);
    EXPECT_TRUE(Check().Clean()) << Check().Text();
    EXPECT_EQ(Volume().DeleteFile("IMG00001.TIF", &deleted), 0);
    const fatgen::FatCheckReport report = Check();
    EXPECT_TRUE(report.Clean()) << report.Text();
    EXPECT_EQ(fatgen::FatCardChecker::ReadFile(store_, "IMG00002.TIF"), hostfix::PatternFile::Bytes(2000, 2));
}

struct UndeleteCase {
    const char* name;
    std::vector<uint16_t> taken;  // clusters that other files hold above the erased one
    bool restored;
    std::vector<uint16_t> chain;
};

void PrintTo(const UndeleteCase& c, std::ostream* os) { *os << c.name; }

class SdkCardFatVolumeUndelete : public SdkCardFatVolumeTest, public ::testing::WithParamInterface<UndeleteCase> {};

TEST_P(SdkCardFatVolumeUndelete, RestoresIntoTheFreeClustersAboveTheFirst) {
    const UndeleteCase& c = GetParam();
    FatCardImageBuilder builder(kCardGeometry);
    FatFileSpec erased = File("IMG00009.TIF", 3 * 512, 9);
    erased.clusters = {39, 1000, 1001};
    erased.erased = fatgen::Erased::kFreeChain;
    builder.AddFile(erased);
    for (size_t i = 0; i < c.taken.size(); ++i) {
        FatFileSpec other = File("OTHER" + std::to_string(i) + ".TIF", 512, uint32_t(20 + i));
        other.clusters = {c.taken[i]};
        builder.AddFile(other);
    }
    Build(builder);
    EXPECT_EQ(Volume().Undelete(), 0);
    EXPECT_EQ(Names("tif").size(), c.taken.size() + (c.restored ? 1 : 0));
    for (size_t i = 0; i + 1 < c.chain.size(); ++i) {
        EXPECT_EQ(fatgen::FatCardPatch::FatEntry(store_, layout_, c.chain[i]), c.chain[i + 1]);
    }
    EXPECT_EQ(fatgen::FatCardPatch::FatEntry(store_, layout_, c.chain.back()), 0xFFFF);
    if (c.restored) {
        uint32_t size = 0;
        EXPECT_EQ(Volume().GetFileInfo("DMG00009.TIF", &size, nullptr, nullptr), 0);
        EXPECT_EQ(size, 3u * 512);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SdkCardFatVolumeUndelete,
                         ::testing::Values(UndeleteCase{"NextThreeFree", {}, true, {39, 40, 41}},
                                           UndeleteCase{"GapsAreSkipped", {40, 42}, true, {39, 41, 43}},
                                           UndeleteCase{"FirstClusterTaken", {39}, false, {39}}),
                         [](const ::testing::TestParamInfo<UndeleteCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SdkCardFatVolumeTest, UndeleteEndsOnTheLastFreeClusterAndRestoresOnlyTifAndWav) {
    FatCardImageBuilder builder(kCardGeometry);
    FatFileSpec jpg = File("IMG00001.JPG", 1000, 1);
    jpg.erased = fatgen::Erased::kFreeChain;
    FatFileSpec kept = File("IMG00002.TIF", 1000, 2);
    kept.erased = fatgen::Erased::kKeepChain;  // its clusters are not free: nothing to restore
    FatFileSpec lower = File("IMG00003.tif", 1000, 4);
    lower.erased = fatgen::Erased::kFreeChain;
    builder.AddFile(jpg).AddFile(kept).AddFile(lower);
    layout_ = builder.Build(store_);
    const int64_t last = layout_.clusterCount + 1;
    // A sound file whose two clusters are the last two of the card.
    FatCardImageBuilder ending(kCardGeometry);
    FatFileSpec sound = File("NOTE.WAV", 1000, 3);
    sound.clusters = {uint16_t(last - 1), uint16_t(last)};
    sound.erased = fatgen::Erased::kFreeChain;
    ending.AddFile(jpg).AddFile(kept).AddFile(lower).AddFile(sound);
    Build(ending);
    EXPECT_EQ(Volume().Undelete(), 0);
    EXPECT_EQ(Names("*"), (std::vector<std::string>{"DMG00003.tif", "DOTE.WAV"}));
    SdkStatus status = kStatusNotWritten;
    EXPECT_EQ(Read("DOTE.WAV", 0, 1000, &status), hostfix::PatternFile::Bytes(1000, 3));
    EXPECT_EQ(status, sdk_status::kOk);
}

TEST_F(SdkCardFatVolumeTest, FreeImageCount) {
    Build(FatCardImageBuilder(kCardGeometry, WithClusters(4)).AddFile(File("A.TIF", 5000, 1)));
    uint32_t count = 99;
    EXPECT_EQ(Volume().GetFreeImageCount(0, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Volume().GetFreeImageCount(1334528, &count), 0);
    const int64_t free = Volume().ClusterLimit() - 5;  // A.TIF: 10 sectors, 3 clusters of 4
    EXPECT_EQ(Volume().UsedClusters(), 3);
    EXPECT_EQ(count, uint32_t((free + 2) / 652));
}

// --- format --------------------------------------------------------------------------------

struct FormatCase {
    const char* name;
    fatgen::FatGeometry geometry;
    int32_t status;
    uint32_t sectorsPerCluster;
    uint32_t sectorsPerFat;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class SdkCardFatVolumeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SdkCardFatVolumeFormat, SizesClustersAndFatsFromTheGeometry) {
    const FormatCase& c = GetParam();
    simscsi::SectorStore store(c.geometry);
    CardDisk disk(store);
    SdkCardFatVolume volume(CardGeometryOf(c.geometry), &disk);
    EXPECT_EQ(volume.Format(nullptr), c.status);
    if (c.status != 0) {
        EXPECT_EQ(store.SectorsWritten(), 0u);
        return;
    }
    const std::vector<uint8_t> boot = store.Bytes(c.geometry.sectorsPerTrack, 1);
    EXPECT_EQ(boot[13], c.sectorsPerCluster);
    EXPECT_EQ(boot[22] | boot[23] << 8, int(c.sectorsPerFat));
    EXPECT_TRUE(volume.IsMounted());
    const fatgen::FatCheckReport report = fatgen::FatCardChecker::Check(store, std::set<uint16_t>{});
    EXPECT_TRUE(report.Clean()) << report.Text();
}

INSTANTIATE_TEST_SUITE_P(Rows, SdkCardFatVolumeFormat,
                         ::testing::Values(FormatCase{"Million", {101, 1, 9901}, 0, 16, 245},
                                           FormatCase{"FourPointTwoMillion", {23, 30, 6087}, 0, 128, 129},
                                           FormatCase{"Small", {4, 32, 250}, 0, 1, 124},
                                           FormatCase{"BeyondFat16", {255, 63, 1024}, 0x710B, 0, 0},
                                           FormatCase{"NoGeometry", {0, 32, 250}, 0x710B, 0, 0}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(SdkCardFatVolumeTest, FormatMarksExactlyTheClustersOfBadSectors) {
    SdkCardFatVolume& volume = Volume();
    // Data start: hidden 32 + boot 1 + FATs 2 x 124 + root 32 = 313; one sector per cluster.
    const uint64_t dataStart = 32 + 1 + 248 + 32;
    const uint64_t lastCluster = 2 + (31968 - 33 - 248) - 1;
    store_.SetBadSectors({dataStart, dataStart + 1, dataStart + 5000, dataStart + 5002, dataStart + (lastCluster - 2)});
    std::vector<std::pair<int32_t, int32_t>> reports;
    DCProgressRecord progress{[](int32_t state, int32_t percent, int32_t, void* user) {
                                  static_cast<std::vector<std::pair<int32_t, int32_t>>*>(user)->emplace_back(state,
                                                                                                             percent);
                                  return 0;  // not consulted
                              },
                              &reports};
    EXPECT_EQ(volume.Format(&progress), 0);
    const std::set<uint16_t> bad{2, 3, 5002, 5004, uint16_t(lastCluster)};
    const fatgen::FatCheckReport report = Check(bad);
    EXPECT_TRUE(report.Clean()) << report.Text();
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), std::make_pair(0, 0));
    EXPECT_EQ(reports.back(), std::make_pair(2, 100));
    EXPECT_EQ(reports[reports.size() - 2].second, 100);
}

TEST_F(SdkCardFatVolumeTest, AFailingVerifyStopsTheFormat) {
    Build(FatCardImageBuilder(kCardGeometry).AddFile(File("A.TIF", 1000, 1)));
    SdkCardFatVolume& volume = Volume();
    disk_.failVerify = sdk_status::kScsiAdapterError;
    EXPECT_EQ(volume.Format(nullptr), 0x5011);
    EXPECT_EQ(disk_.verifyCommands, 1);
    EXPECT_FALSE(volume.IsMounted());
}

}  // namespace
