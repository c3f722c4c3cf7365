// Deleting images of a folder of the computer together with their sound files.
#include <gtest/gtest.h>

#include <cerrno>

#include "FolderSourceFixture.h"
#include "platform/testing/ScopedFsFault.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

class SdkFileSourceDelete : public FolderSourceFixture {
protected:
    // A at 10:00 with two sound notes, B at 10:05 with one, C at 10:10 without.
    void SetUp() override {
        FolderSourceFixture::SetUp();
        folder_.AddPattern("A001.TIF", 9000, At(10, 0));
        folder_.AddWav("A001.WAV", 10, At(10, 1));
        folder_.AddWav("A001_2.WAV", 10, At(10, 2));
        folder_.AddPattern("B001.JPG", 9000, At(10, 5));
        folder_.AddWav("B001.WAV", 10, At(10, 6));
        folder_.AddPattern("C001.TIF", 9000, At(10, 10));
    }
};

TEST_F(SdkFileSourceDelete, ByNumberTakesTheSoundNotesAlongAndLeavesTheOthers) {
    SdkSourceDescriptor& source = OpenFolder();
    ASSERT_EQ(DCDeleteImage(&source, 0, nullptr), 0);
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"B001.JPG", "B001.WAV", "C001.TIF"}));
    // The list follows at the next poll.
    EXPECT_EQ(ListedNames(source).size(), 3u);
    EXPECT_EQ(Poll(source).words[0], 2);
}

TEST_F(SdkFileSourceDelete, ByNameTakesTheSoundNotesAlong) {
    SdkSourceDescriptor& source = OpenFolder();
    ASSERT_EQ(DCDeleteImage(&source, -1, "b001.jpg"), 0);
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"A001.TIF", "A001.WAV", "A001_2.WAV", "C001.TIF"}));
}

TEST_F(SdkFileSourceDelete, ByNameRefusesAnythingButAPlainNameAndReportsAMissingFile) {
    folder_.AddFolder("sub");
    folder_.AddPattern("sub/X.TIF", 10, At(9, 0));
    int32_t status = -1;
    SdkSourceDescriptor& source = OpenFolder(folder_.PathOf("sub"), &status);
    ASSERT_EQ(status, 0);
    for (const char* name : {"../A001.TIF", "..", ".", "", "a/b.tif"}) {
        EXPECT_EQ(DCDeleteImage(&source, -1, name), sdk_status::kBadEntryName) << name;
    }
    EXPECT_EQ(DCDeleteImage(&source, -1, "none.tif"), 2);
    EXPECT_EQ(DCDeleteImage(&source, 1, nullptr), sdk_status::kNoSuchEntry);
    EXPECT_EQ(DCDeleteImage(&source, -2, nullptr), sdk_status::kNoSuchEntry);
    EXPECT_TRUE(folder_.Exists("A001.TIF"));
}

TEST_F(SdkFileSourceDelete, AnOpenImageIsNotDeletedAndStopsDeleteAllFromTheEnd) {
    SdkSourceDescriptor& source = OpenFolder();
    SdkImageDescriptor& image = OpenImage(source, 1);
    EXPECT_EQ(DCDeleteImage(&source, 1, nullptr), sdk_status::kImageIsOpen);
    EXPECT_EQ(DCDeleteImage(&source, -1, "B001.JPG"), sdk_status::kImageIsOpen);
    EXPECT_EQ(DCDeleteImage(&source, -1, nullptr), sdk_status::kImageIsOpen);
    // C went, B is open, A stays.
    EXPECT_EQ(folder_.Names(),
              (std::vector<std::string>{"A001.TIF", "A001.WAV", "A001_2.WAV", "B001.JPG", "B001.WAV"}));
    ASSERT_EQ(DCCloseImage(&image), 0);
    Poll(source);
    EXPECT_EQ(DCDeleteImage(&source, -1, nullptr), 0);
    EXPECT_TRUE(folder_.Names().empty());
}

// The folder refuses the delete (as a read-only folder does; root may write anywhere, so the
// refusal is made): asked twice, since the folder still holds the image, and kept.
TEST_F(SdkFileSourceDelete, AReadOnlyFolderGivesAccessDeniedAndKeepsTheImage) {
    SdkSourceDescriptor& source = OpenFolder();
    const Platform::ScopedFsFault refused(Platform::FsOp::kUnlink, EACCES, folder_.PathOf("C001.TIF"), 2);
    EXPECT_EQ(DCDeleteImage(&source, 2, nullptr), 5);
    EXPECT_EQ(refused.Hits(), 2);
    EXPECT_TRUE(folder_.Exists("C001.TIF"));
    EXPECT_EQ(DCDeleteImage(&source, 2, nullptr), 0) << "the refusal is over";
    EXPECT_FALSE(folder_.Exists("C001.TIF"));
}

}  // namespace
