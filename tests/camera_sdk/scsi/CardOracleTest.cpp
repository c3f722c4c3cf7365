// Cards checked by FAT tools nobody here wrote: every card the volume formats or changes
// passes `fsck.fat -n` and reads back through `mdir` and `mtype`; cards that `mkfs.fat` made
// and `mcopy` filled are read, changed and deleted from by the volume.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CardDisk.h"
#include "FatTools.h"
#include "PatternFile.h"
#include "camera_sdk/scsi/SdkCardFatVolume.h"
#include "sim/fatgen/FatCardChecker.h"
#include "sim/fatgen/FatCardImageBuilder.h"

using namespace TethrixSdk;

namespace {

using fattools::Output;
using fattools::RunCommand;
using fattools::Tool;

bool HaveTools() {
    for (const char* tool : {"fsck.fat", "mkfs.fat", "mcopy", "mdir", "mtype", "mdel"}) {
        if (!fattools::HaveTool(tool)) return false;
    }
    return true;
}

class CardOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTools()) GTEST_SKIP() << "dosfstools and mtools are not installed";
        char pattern[] = "/tmp/tethrix-card-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
    }

    void TearDown() override {
        if (!folder_.empty()) RunCommand("rm -rf " + folder_);
    }

    std::string Exported() {
        const std::string path = folder_ + "/partition.img";
        EXPECT_TRUE(store_.ExportPartition(path));
        return path;
    }

    Output Fsck() { return RunCommand(Tool("fsck.fat") + " -n " + Exported()); }
    Output Mdir() { return RunCommand(Tool("mdir") + " -b -i " + Exported() + " ::"); }

    std::string Mtype(const std::string& name) {
        const std::string image = Exported();
        return RunCommand(Tool("mtype") + " -i " + image + " ::" + name).text;
    }

    static std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    std::string folder_;
    simscsi::SectorStore store_{kCardGeometry};
    CardDisk disk_{store_};
};

TEST_F(CardOracleTest, AFormatOfOursPassesFsck) {
    store_.SetBadSectors({32 + 1 + 248 + 32 + 700});
    SdkCardFatVolume volume({kCardGeometry.heads, kCardGeometry.sectorsPerTrack, kCardGeometry.cylinders}, &disk_);
    ASSERT_EQ(volume.Format(nullptr), 0);
    const Output fsck = Fsck();
    EXPECT_EQ(fsck.exitCode, 0) << fsck.text;
    const Output mdir = Mdir();
    EXPECT_EQ(mdir.exitCode, 0) << mdir.text;
}

TEST_F(CardOracleTest, CardsWeChangedPassFsckAndReadBack) {
    fatgen::FatCardImageBuilder builder(kCardGeometry);
    for (int i = 1; i <= 4; ++i) {
        fatgen::FatFileSpec file;
        file.name = "IMG0000" + std::to_string(i) + ".TIF";
        file.content = hostfix::PatternFile::Bytes(20000 + i * 1000, uint32_t(i));
        file.time = uint16_t(0x5000 + 4 - i);  // newest first in the root: the volume sorts them
        builder.AddFile(file);
    }
    fatgen::FatFileSpec erased;
    erased.name = "IMG00009.TIF";
    erased.content = hostfix::PatternFile::Bytes(5000, 9);
    erased.erased = fatgen::Erased::kFreeChain;
    builder.AddFile(erased);
    builder.Build(store_);

    SdkCardFatVolume volume({kCardGeometry.heads, kCardGeometry.sectorsPerTrack, kCardGeometry.cylinders}, &disk_);
    uint16_t deleted = 0;
    ASSERT_EQ(volume.DeleteFile("IMG00002.TIF", &deleted), 0);
    const uint8_t patch[5] = {'H', 'E', 'L', 'L', 'O'};
    ASSERT_EQ(volume.WriteRange("IMG00003.TIF", 4090, sizeof patch, patch), 0);
    ASSERT_EQ(volume.Undelete(), 0);

    const Output fsck = Fsck();
    EXPECT_EQ(fsck.exitCode, 0) << fsck.text;
    const Output mdir = Mdir();
    for (const char* name : {"IMG00001.TIF", "IMG00003.TIF", "IMG00004.TIF", "DMG00009.TIF"}) {
        EXPECT_NE(mdir.text.find(name), std::string::npos) << name << " in\n" << mdir.text;
    }
    EXPECT_EQ(mdir.text.find("IMG00002"), std::string::npos);
    std::vector<uint8_t> third = hostfix::PatternFile::Bytes(23000, 3);
    std::copy(std::begin(patch), std::end(patch), third.begin() + 4090);
    EXPECT_EQ(Mtype("IMG00003.TIF"), Text(third));
    EXPECT_EQ(Mtype("IMG00001.TIF"), Text(hostfix::PatternFile::Bytes(21000, 1)));
    EXPECT_EQ(Mtype("DMG00009.TIF"), Text(hostfix::PatternFile::Bytes(5000, 9)));
}

// The smallest card of 4085 clusters is a FAT16 volume to every reader; one cluster fewer and
// outside tools would take the same layout for FAT12, so that card is refused unwritten.
TEST_F(CardOracleTest, TheSmallestCardIsFat16ToOutsideToolsAndASmallerOneIsRefused) {
    struct Row {
        const char* what;
        fatgen::FatGeometry geometry;
        int32_t status;
    } rows[] = {
        {"4085 clusters", {4, 2, 519}, 0},       // 4150 sectors, 16 per FAT
        {"4083 clusters", {25, 2, 83}, 0x710B},  // 4148 sectors
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        simscsi::SectorStore store(row.geometry);
        CardDisk disk(store);
        SdkCardFatVolume volume({row.geometry.heads, row.geometry.sectorsPerTrack, row.geometry.cylinders}, &disk);
        ASSERT_EQ(volume.Format(nullptr), row.status);
        if (row.status != 0) {
            EXPECT_EQ(store.SectorsWritten(), 0u) << "nothing is written to a card that cannot be FAT16";
            continue;
        }
        const std::string image = folder_ + "/small.img";
        ASSERT_TRUE(store.ExportPartition(image));
        const Output fsck = RunCommand(Tool("fsck.fat") + " -n -v " + image);
        EXPECT_EQ(fsck.exitCode, 0) << fsck.text;
        EXPECT_NE(fsck.text.find("4085"), std::string::npos) << fsck.text;
        // mtools writes a file by its own reading of the FAT; the volume reads it back whole.
        const std::vector<uint8_t> bytes = hostfix::PatternFile::Bytes(30000, 5);
        std::ofstream(folder_ + "/a.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const Output copy = RunCommand(Tool("mcopy") + " -i " + image + " '" + folder_ + "/a.bin' ::IMG00001.TIF");
        ASSERT_EQ(copy.exitCode, 0) << copy.text;
        ASSERT_TRUE(store.ImportFile(image, row.geometry.sectorsPerTrack));
        SdkCardFatVolume again({row.geometry.heads, row.geometry.sectorsPerTrack, row.geometry.cylinders}, &disk);
        ASSERT_EQ(again.MountStatus(), 0);
        std::vector<uint8_t> got(bytes.size());
        EXPECT_EQ(again.ReadRange("IMG00001.TIF", 0, uint32_t(got.size()), got.data()), 0);
        EXPECT_EQ(got, bytes);
        uint16_t deleted = 0;
        EXPECT_EQ(again.DeleteFile("IMG00001.TIF", &deleted), 0);
        ASSERT_TRUE(store.ExportPartition(image));
        const Output after = RunCommand(Tool("fsck.fat") + " -n " + image);
        EXPECT_EQ(after.exitCode, 0) << after.text;
    }
}

TEST_F(CardOracleTest, CardsOfMkfsAndMcopyAreReadByTheVolume) {
    const std::string image = folder_ + "/mkfs.img";
    const uint32_t sectors = uint32_t(kCardGeometry.Capacity() - kCardGeometry.sectorsPerTrack);
    const Output mkfs = RunCommand(Tool("mkfs.fat") + " -C -F 16 -R 1 -f 2 -r 512 -s 4 -h 32 " + image + " " +
                                   std::to_string(sectors / 2));
    ASSERT_EQ(mkfs.exitCode, 0) << mkfs.text;
    struct Source {
        std::string local;
        std::string card;
        uint32_t size;
    };
    const std::vector<Source> files{{"a.bin", "IMG00001.TIF", 70001},
                                    {"b.bin", "IMG00001.WAV", 3000},
                                    {"c.bin", "Long picture name.tif", 9999},
                                    {"d.bin", "IMG00002.JPG", 1}};
    uint32_t number = 1;
    for (const Source& file : files) {
        const std::vector<uint8_t> bytes = hostfix::PatternFile::Bytes(file.size, number++);
        std::ofstream(folder_ + "/" + file.local, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const Output copy =
            RunCommand(Tool("mcopy") + " -i " + image + " '" + folder_ + "/" + file.local + "' '::" + file.card + "'");
        ASSERT_EQ(copy.exitCode, 0) << copy.text;
    }
    const std::vector<uint8_t> mbr =
        fatgen::FatCardImageBuilder::MasterBootRecord(kCardGeometry, kCardGeometry.sectorsPerTrack, sectors);
    store_.WriteSector(0, mbr.data());
    ASSERT_TRUE(store_.ImportFile(image, kCardGeometry.sectorsPerTrack));

    SdkCardFatVolume volume({kCardGeometry.heads, kCardGeometry.sectorsPerTrack, kCardGeometry.cylinders}, &disk_);
    ASSERT_EQ(volume.MountStatus(), 0);
    uint16_t count = 0;
    EXPECT_EQ(volume.CountEntries("*", &count), 0);
    EXPECT_EQ(count, 4);
    char longName[13] = {};
    EXPECT_EQ(volume.GetEntryName("tif", 1, longName), 0);
    EXPECT_EQ(std::string(longName).substr(0, 7), "LONGPI~");
    for (const auto& [name, size, seed] :
         {std::tuple{"IMG00001.TIF", 70001u, 1u}, std::tuple{"IMG00001.WAV", 3000u, 2u},
          std::tuple{static_cast<const char*>(longName), 9999u, 3u}, std::tuple{"IMG00002.JPG", 1u, 4u}}) {
        std::vector<uint8_t> got(size);
        EXPECT_EQ(volume.ReadRange(name, 0, size, got.data()), 0) << name;
        EXPECT_EQ(got, hostfix::PatternFile::Bytes(size, seed)) << name;
    }
    uint16_t deleted = 0;
    EXPECT_EQ(volume.DeleteFile("IMG00001.TIF", &deleted), 0);
    EXPECT_EQ(volume.DeleteFile(longName, &deleted), 0);
    const Output fsck = Fsck();
    EXPECT_EQ(fsck.exitCode, 0) << fsck.text;
    const Output mdir = Mdir();
    EXPECT_EQ(mdir.text.find("IMG00001.TIF"), std::string::npos) << mdir.text;
    EXPECT_EQ(mdir.text.find("Long picture"), std::string::npos) << mdir.text;
    EXPECT_EQ(Mtype("IMG00001.WAV"), Text(hostfix::PatternFile::Bytes(3000, 2)));
}

}  // namespace
