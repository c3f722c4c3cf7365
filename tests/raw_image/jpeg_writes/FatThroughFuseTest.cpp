// A FAT volume mounted through FUSE (fusefat), the file system photographers' card readers and
// drives give: it has neither hard links nor a rename that never replaces, and no modes. A
// picture and its sound note copied there land whole and are never replaced, and an IPTC record
// written into a camera JPEG on the nearly full volume fails with the disk full, leaving the
// picture byte for byte. The test skips where the machine cannot mount one (no FUSE device, no
// fusefat or mkfs.fat, no right to mount).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "tests/support/common/CommandOutput.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::CommandOutput;
using testsupport::Have;

// A FAT16 volume of 4 MiB in a file, mounted at `Mount()` for the object's life.
class FuseFatVolume {
public:
    FuseFatVolume()
    {
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "/dev/fuse cannot be opened";
            return;
        }
        for (const char* tool : {"fusefat", "fusermount", "mkfs.fat"}) {
            if (!Have(tool)) {
                why_ = std::string(tool) + " is missing (scripts/install-deps installs it)";
                return;
            }
        }
        const std::string image = scratch_ / "fat.img";
        mount_ = scratch_.MakeFolder("mount");
        int status = 0;
        // 512-byte clusters: enough of them for FAT16 on 4 MiB.
        const std::string made = CommandOutput("mkfs.fat -F 16 -s 1 -C " + image + " 4096 2>&1", &status);
        if (status != 0) {
            ADD_FAILURE() << "mkfs.fat failed: " << made;
            why_ = "no volume was made";
            return;
        }
        const std::string mounted = CommandOutput("fusefat -o rw+ " + image + " " + mount_ + " 2>&1", &status);
        if (status != 0 || !IsMounted()) {
            why_ = "the volume could not be mounted: " + mounted;
            return;
        }
        mounted_ = true;
    }
    ~FuseFatVolume()
    {
        if (mounted_) CommandOutput("fusermount -u " + mount_ + " 2>&1");
    }
    FuseFatVolume(const FuseFatVolume&) = delete;
    FuseFatVolume& operator=(const FuseFatVolume&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return why_; }
    const std::string& Mount() const { return mount_; }
    std::string operator/(const std::string& name) const { return mount_ + "/" + name; }
    // Fills the volume with the file `name`, then gives back `room` bytes of it: the statistics of
    // the volume (statfs) are not kept by every FUSE file system, so it is filled until it is full.
    void FillLeaving(const std::string& name, uint64_t room) const
    {
        const std::string path = *this / name;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::vector<uint8_t> chunk(65536, 0x5A);
        uint64_t written = 0;
        for (size_t n; (n = std::fwrite(chunk.data(), 1, chunk.size(), file)) == chunk.size();) written += n;
        std::fclose(file);
        written = std::filesystem::file_size(path);
        ASSERT_GT(written, room);
        std::filesystem::resize_file(path, written - room);
    }

private:
    bool IsMounted() const
    {
        return CommandOutput("grep -c ' " + mount_ + " fuse' /proc/self/mounts").rfind('0', 0) != 0;
    }

    ScratchFolder scratch_;
    std::string mount_;
    bool mounted_ = false;
    std::string why_;
};

void WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    EXPECT_EQ(std::fclose(file), 0);
}

Bytes ReadFile(const std::string& path)
{
    const std::string text = ScratchFolder::Read(path);
    return Bytes(text.begin(), text.end());
}

class FatThroughFuse : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!volume_.Mounted()) GTEST_SKIP() << volume_.WhyNot();
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    }
    void TearDown() override
    {
        if (image_.handle != 0) {
            EXPECT_EQ(DCCloseImage(&image_), 0);
        }
        if (source_.handle != 0) {
            EXPECT_EQ(DCCloseSource(&source_), 0);
        }
        if (volume_.Mounted()) {
            while (DCCloseDriver() == 0) {
            }
        }
    }
    void OpenFolder(const std::string& folder)
    {
        std::memset(&source_, 0, sizeof source_);
        source_.type = DC_DESCRIPTOR_FOLDER;
        std::snprintf(source_.location.path, sizeof source_.location.path, "%s", folder.c_str());
        ASSERT_EQ(DCOpenSource(&source_), 0);
    }

    FuseFatVolume volume_;
    SdkSourceDescriptor source_{};
    SdkImageDescriptor image_{};
};

Bytes CameraJpeg()
{
    rawgen::CameraJpegOptions o;
    o.width = 640;
    o.height = 400;
    o.jfif = true;
    return rawgen::CameraJpegBuilder(o).Build();
}

// A RIFF WAVE note of `samples` 8-bit samples at 8000 per second.
Bytes Note(uint32_t samples)
{
    Bytes wav;
    const auto tag = [&](const char* four) { wav.insert(wav.end(), four, four + 4); };
    const auto word = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(uint8_t(value >> (8 * i)));
    };
    tag("RIFF");
    word(36 + samples, 4);
    tag("WAVE");
    tag("fmt ");
    word(16, 4);
    word(1, 2);  // PCM
    word(1, 2);  // one channel
    word(8000, 4);
    word(8000, 4);
    word(1, 2);
    word(8, 2);
    tag("data");
    word(samples, 4);
    for (uint32_t i = 0; i < samples; ++i) wav.push_back(uint8_t(128 + (i % 32)));
    return wav;
}

TEST_F(FatThroughFuse, APictureAndItsNoteLandWholeAndAreNeverReplaced)
{
    ScratchFolder card;
    const Bytes picture = CameraJpeg();
    const Bytes note = Note(4000);
    WriteFile(card / "IMG00001.JPG", picture);
    WriteFile(card / "IMG00001.WAV", note);
    std::filesystem::last_write_time(card / "IMG00001.WAV",
                                     std::filesystem::last_write_time(card / "IMG00001.JPG") + std::chrono::seconds(2));
    OpenFolder(card.Path());
    ASSERT_EQ(DCCopyImageToFolder(&source_, 0, volume_.Mount().c_str(), nullptr, 1), 0);
    const testsupport::FolderSnapshot whole{{"IMG00001.JPG", testsupport::DigestOf(picture)},
                                            {"IMG00001.WAV", testsupport::DigestOf(note)}};
    EXPECT_EQ(testsupport::SnapshotOf(volume_.Mount()), whole);
    // Saved whole: the next copy replaces nothing.
    EXPECT_EQ(DCCopyImageToFolder(&source_, 0, volume_.Mount().c_str(), nullptr, 1), 80);
    EXPECT_EQ(testsupport::SnapshotOf(volume_.Mount()), whole);
}

TEST_F(FatThroughFuse, AnIptcWriteOnAFullVolumeLeavesThePictureByteForByte)
{
    const Bytes picture = CameraJpeg();
    WriteFile(volume_ / "EDIT.JPG", picture);
    // The volume keeps room for a few clusters, far fewer than the new file needs.
    volume_.FillLeaving("FILLER.BIN", 8192);
    const testsupport::FolderSnapshot before = testsupport::SnapshotOf(volume_.Mount());
    OpenFolder(volume_.Mount());
    ASSERT_EQ(DCOpenImage(&source_, -1, "EDIT.JPG", &image_), 0);
    const Bytes record = rawgen::IptcRecords({{5, "Lighthouse"}, {120, std::string(30000, 'c')}});
    // The file system's own answer to a full disk (fusefat's is EPERM, 5).
    EXPECT_NE(DCSetExtension(&image_, 26, record.size(), reinterpret_cast<uintptr_t>(record.data()), 0, 0, 0), 0);
    EXPECT_EQ(testsupport::SnapshotOf(volume_.Mount()), before) << "the picture byte for byte, nothing added";

    // With room again, the same write lands whole.
    std::filesystem::remove(volume_ / "FILLER.BIN");
    EXPECT_EQ(DCSetExtension(&image_, 26, record.size(), reinterpret_cast<uintptr_t>(record.data()), 0, 0, 0), 0);
    EXPECT_EQ(DCCloseImage(&image_), 0);
    image_ = {};
    const Bytes written = ReadFile(volume_ / "EDIT.JPG");
    // The new APP13 segment: the record, kept in multiples of four bytes, and 1100 of its own.
    EXPECT_EQ(written.size(), picture.size() + (record.size() + 3) / 4 * 4 + 1100);
    EXPECT_EQ(Bytes(written.end() - 2, written.end()), (Bytes{0xFF, 0xD9}));
    EXPECT_EQ(testsupport::SnapshotOf(volume_.Mount()).size(), 1u) << "no scratch file stays";
}

}  // namespace
