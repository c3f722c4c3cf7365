// Opening a folder of the computer as a source, its image list and its polls.
#include <gtest/gtest.h>

#include "FolderSourceFixture.h"
#include "camera_sdk/files/SdkFileSource.h"
#include "camera_sdk/testing/SdkFrameTesting.h"
#include "platform/FileSystem.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

using SdkFileSourceListing = FolderSourceFixture;

SdkImageEntry EntryOf(SdkFileSource& source, const char* name) {
    SdkImageEntry entry{};
    int32_t number = -1;
    EXPECT_EQ(source.FindImage(nullptr, &number, name, &entry), 0) << name;
    return entry;
}

TEST_F(SdkFileSourceListing, ListsTifAndJpgFilesByTimeThenNameIgnoringCase) {
    folder_.AddPattern("a002.tif", 10, At(10, 0));
    folder_.AddPattern("A001.TIF", 10, At(10, 0));
    folder_.AddPattern("B000.jpg", 10, At(9, 0));
    folder_.AddPattern("C000.Jpg", 10, At(11, 0));
    folder_.AddWav("A001.WAV", 10, At(10, 1));
    folder_.AddPattern("notes.txt", 10, At(8, 0));
    folder_.AddFolder("D000.TIF");
    SdkSourceDescriptor& source = OpenFolder();
    EXPECT_EQ(ListedNames(source), (std::vector<std::string>{"B000.jpg", "A001.TIF", "a002.tif", "C000.Jpg"}));
}

TEST_F(SdkFileSourceListing, NamesEqualButForCaseKeepOneStableOrder) {
    folder_.AddPattern("img1.tif", 10, At(10, 0));
    folder_.AddPattern("IMG1.TIF", 10, At(10, 0));
    folder_.AddPattern("Img1.Tif", 10, At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    EXPECT_EQ(ListedNames(source), (std::vector<std::string>{"IMG1.TIF", "Img1.Tif", "img1.tif"}));
}

TEST_F(SdkFileSourceListing, EntriesCarryKindSizeTimesAndAttributes) {
    folder_.AddPattern("A001.TIF", 12345, At(10, 0, 4));
    folder_.AddPattern("B001.JPG", 7, At(10, 1));
    folder_.SetReadOnly("B001.JPG", true);
    SdkFileSource source(folder_.Path(), FolderDescriptor(folder_.Path()));
    SdkSourceDescriptor descriptor = FolderDescriptor(folder_.Path());
    ASSERT_EQ(source.Open(&descriptor), 0);
    const SdkImageEntry tif = EntryOf(source, "a001.tif");
    EXPECT_EQ(tif.kind, SdkImageEntry::kKindTif);
    EXPECT_EQ(tif.size, 12345u);
    EXPECT_EQ(tif.found, 0);
    // 1 March 2001 10:00:04 in DOS words; created and written read the same.
    EXPECT_EQ(tif.creationDate, 0x2A61);
    EXPECT_EQ(tif.creationTime, 0x5002);
    EXPECT_EQ(tif.modificationDate, 0x2A61);
    EXPECT_EQ(tif.modificationTime, 0x5002);
    EXPECT_EQ(tif.attributes, Platform::kFileAttributeNormal);
    const SdkImageEntry jpg = EntryOf(source, "B001.JPG");
    EXPECT_EQ(jpg.kind, SdkImageEntry::kKindJpg);
    EXPECT_EQ(jpg.attributes, Platform::kFileAttributeReadOnly);
    EXPECT_EQ(jpg.image, nullptr);
    EXPECT_EQ(jpg.openFile, nullptr);
    EXPECT_EQ(source.Close(), sdk_status::kOk);
}

// The TIF listing speaks first; "no file found" (2) of one kind gives way to the other kind.
TEST(SdkFileSourceListResults, CombineAsTheTifListingDecides) {
    struct Row {
        int32_t tif, jpg, combined;
    };
    const std::vector<Row> rows = {{0, 0, 0}, {0, 2, 0}, {0, 5, 5}, {2, 0, 0},
                                   {2, 2, 2}, {2, 5, 5}, {3, 0, 3}, {3, 2, 3}};
    SdkFileSource source;
    for (const Row& row : rows) {
        EXPECT_EQ(source.CombineListResults(FromCode(row.tif), FromCode(row.jpg)), row.combined)
            << row.tif << " " << row.jpg;
    }
}

struct OpenCase {
    const char* what;
    std::vector<std::string> files;
    int32_t status;
    size_t count;
};

class SdkFileSourceOpen : public FolderSourceFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(SdkFileSourceOpen, GivesTheStatusOfTheListing) {
    for (const std::string& name : GetParam().files) folder_.AddPattern(name, 100, At(10, 0));
    int32_t status = -1;
    SdkSourceDescriptor& source = OpenFolder(folder_.Path(), &status);
    EXPECT_EQ(status, GetParam().status);
    if (status == 0) {
        EXPECT_NE(source.handle, 0u);
        EXPECT_EQ(ListedNames(source).size(), GetParam().count);
    } else {
        EXPECT_EQ(source.handle, 0u);  // nothing registered
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, SdkFileSourceOpen,
                         ::testing::Values(OpenCase{"only JPG", {"a.jpg", "b.JPG"}, 0, 2},
                                           OpenCase{"only TIF", {"a.tif"}, 0, 1},
                                           OpenCase{"no image", {"a.wav", "b.txt"}, 2, 0}, OpenCase{"empty", {}, 2, 0}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& c : name) c = c == ' ' ? '_' : c;
                             return name;
                         });

TEST_F(SdkFileSourceListing, AFolderThatIsMissingOrTooLongGivesItsStatus) {
    int32_t status = -1;
    OpenFolder(folder_.PathOf("missing"), &status);
    EXPECT_EQ(status, 3);
    // A folder path that leaves no room for the listing pattern.
    const std::string longPath = folder_.Path() + "/" + std::string(255 - folder_.Path().size(), 'x');
    OpenFolder(longPath, &status);
    EXPECT_EQ(status, sdk_status::kNotProvided);
}

TEST_F(SdkFileSourceListing, PollsReportAddedAndRemovedFiles) {
    folder_.AddPattern("A001.TIF", 10, At(10, 0));
    folder_.AddPattern("A002.TIF", 10, At(10, 1));
    SdkSourceDescriptor& source = OpenFolder();

    SdkPollRecord record = Poll(source);
    EXPECT_EQ(record.words[0], 2);
    EXPECT_EQ(record.words[6], 0);
    for (int word = 1; word <= 5; ++word) EXPECT_EQ(record.words[word], -1) << word;
    for (int word = 7; word <= 9; ++word) EXPECT_EQ(record.words[word], 0) << word;

    folder_.AddPattern("A000.JPG", 10, At(9, 0));
    record = Poll(source);
    EXPECT_EQ(record.words[0], 3);
    EXPECT_EQ(record.words[6], 1);
    EXPECT_EQ(ListedNames(source), (std::vector<std::string>{"A000.JPG", "A001.TIF", "A002.TIF"}));
    EXPECT_EQ(Poll(source).words[6], 0);

    folder_.Remove("A001.TIF");
    record = Poll(source);
    EXPECT_EQ(record.words[0], 2);
    EXPECT_EQ(record.words[6], 1);

    // Same count, another file: still a change. So is a new modification time.
    folder_.Remove("A002.TIF");
    folder_.AddPattern("A003.TIF", 10, At(10, 1));
    EXPECT_EQ(Poll(source).words[6], 1);
    folder_.SetTime("A003.TIF", At(10, 2));
    EXPECT_EQ(Poll(source).words[6], 1);
    EXPECT_EQ(Poll(source).words[6], 0);
}

TEST_F(SdkFileSourceListing, AnOpenImageKeepsItsObjectAndLearnsItsNewIndex) {
    folder_.AddPattern("B001.TIF", 9000, At(10, 0));
    folder_.AddPattern("B002.TIF", 9000, At(10, 5));
    SdkSourceDescriptor& source = OpenFolder();
    SdkImageDescriptor& image = OpenImage(source, 1);
    ASSERT_EQ(factory_.Created().size(), 1u);
    FakeFileImage* opened = factory_.Created().back();

    folder_.AddPattern("A001.TIF", 10, At(9, 0));
    folder_.AddPattern("A002.TIF", 10, At(9, 1));
    EXPECT_EQ(Poll(source).words[0], 4);
    EXPECT_EQ(opened->EntryIndexCalls(), std::vector<int32_t>{3});
    // Deleting by its new index meets the open image.
    EXPECT_EQ(DCDeleteImage(&source, 3, nullptr), sdk_status::kImageIsOpen);
    EXPECT_TRUE(folder_.Exists("B002.TIF"));

    const int destroyedBefore = FakeSdkImage::Destroyed();
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(FakeSdkImage::Destroyed(), destroyedBefore + 1);
    EXPECT_EQ(DCDeleteImage(&source, 3, nullptr), 0);
    EXPECT_FALSE(folder_.Exists("B002.TIF"));
}

TEST_F(SdkFileSourceListing, AnImageWhoseFileVanishedIsReleasedFromTheOrphans) {
    folder_.AddPattern("A001.TIF", 9000, At(10, 0));
    folder_.AddPattern("A002.TIF", 9000, At(10, 5));
    SdkSourceDescriptor& source = OpenFolder();
    SdkImageDescriptor& image = OpenImage(source, 0);

    folder_.Remove("A001.TIF");
    EXPECT_EQ(Poll(source).words[0], 1);
    const int destroyedBefore = FakeSdkImage::Destroyed();
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(FakeSdkImage::Destroyed(), destroyedBefore + 1);
}

// An image reads its file through its index: one whose file vanished must not read the file
// that took its place, and an earlier object of an image opened twice follows its file.
TEST_F(SdkFileSourceListing, ImagesAmongTheOrphansNeverSelectAnotherFile) {
    folder_.AddPattern("A001.TIF", 9000, At(10, 0), 1);
    folder_.AddPattern("A002.TIF", 9000, At(10, 5), 2);
    SdkSourceDescriptor& source = OpenFolder();
    OpenImage(source, 0);
    FakeFileImage* vanished = factory_.Created().back();
    OpenImage(source, 1);
    FakeFileImage* earlier = factory_.Created().back();
    OpenImage(source, 1);
    FakeFileImage* later = factory_.Created().back();

    folder_.Remove("A001.TIF");
    folder_.AddPattern("A000.TIF", 9000, At(9, 0), 3);
    EXPECT_EQ(Poll(source).words[0], 2);
    EXPECT_EQ(vanished->EntryIndexCalls(), std::vector<int32_t>{-1});
    EXPECT_EQ(earlier->EntryIndexCalls(), std::vector<int32_t>{1});
    EXPECT_EQ(later->EntryIndexCalls(), std::vector<int32_t>{1});

    // A folder that cannot be listed leaves every waiting image without a file.
    folder_.Remove("A000.TIF");
    folder_.Remove("A002.TIF");
    Poll(source, 2);
    EXPECT_EQ(vanished->EntryIndexCalls().back(), -1);
    EXPECT_EQ(earlier->EntryIndexCalls().back(), -1);
    EXPECT_EQ(later->EntryIndexCalls().back(), -1);
}

TEST_F(SdkFileSourceListing, AFolderThatEmptiedOrVanishedEmptiesTheListButKeepsOpenImages) {
    folder_.AddPattern("A001.TIF", 9000, At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    SdkImageDescriptor& image = OpenImage(source, 0);

    folder_.Remove("A001.TIF");
    SdkPollRecord record = Poll(source, 2);
    EXPECT_EQ(record.words[0], 1);  // the caller's record keeps the previous count
    EXPECT_EQ(record.words[6], 0);
    EXPECT_TRUE(ListedNames(source).empty());

    const int destroyedBefore = FakeSdkImage::Destroyed();
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(FakeSdkImage::Destroyed(), destroyedBefore + 1);

    folder_.AddPattern("A002.TIF", 10, At(10, 0));
    EXPECT_EQ(Poll(source).words[0], 1);
}

TEST_F(SdkFileSourceListing, AVanishedFolderGivesPathNotFound) {
    const std::string sub = folder_.AddFolder("sub");
    folder_.AddPattern("sub/A001.TIF", 10, At(10, 0));
    int32_t status = -1;
    SdkSourceDescriptor& source = OpenFolder(sub, &status);
    ASSERT_EQ(status, 0);
    folder_.Remove("sub");
    Poll(source, 3);
    EXPECT_TRUE(ListedNames(source).empty());
}

TEST_F(SdkFileSourceListing, InfoByNameAndIndex) {
    folder_.AddPattern("A001.TIF", 321, At(10, 0));
    SdkFileSource source(folder_.Path(), FolderDescriptor(folder_.Path()));
    uint32_t size = 0;
    uint16_t date = 0, time = 0;
    // Before Open there is no list to read.
    EXPECT_EQ(source.GetImageInfo(0, &size, &date, &time), sdk_status::kNoImageList);
    SdkSourceDescriptor descriptor = FolderDescriptor(folder_.Path());
    ASSERT_EQ(source.Open(&descriptor), 0);
    EXPECT_EQ(source.GetImageInfoByName("a001.TIF", &size, &date, &time), 0);
    EXPECT_EQ(size, 321u);
    EXPECT_EQ(source.GetImageInfoByName(nullptr, &size, &date, &time), sdk_status::kNullName);
    EXPECT_EQ(source.GetImageInfoByName("X.TIF", &size, &date, &time), sdk_status::kNoSuchEntry);
    EXPECT_EQ(source.GetImageInfo(1, &size, &date, &time), sdk_status::kNoSuchEntry);
    SdkImageEntry entry{};
    int32_t number = -1;
    EXPECT_EQ(source.FindImage(nullptr, &number, "none.tif", &entry), sdk_status::kNoSuchEntry);
    EXPECT_EQ(entry.kind, SdkImageEntry::kKindNone);
    number = 0;
    EXPECT_EQ(source.FindImage(nullptr, &number, "A001.TIF", &entry), DC_STATUS_AMBIGUOUS_IMAGE);
    number = -1;
    EXPECT_EQ(source.FindImage(nullptr, &number, nullptr, &entry), DC_STATUS_NO_IMAGE_SELECTED);
    EXPECT_EQ(source.Close(), sdk_status::kOk);
}

// This file system keeps IMG1.TIF and img1.tif apart: a name that is listed exactly selects that
// file, and an open image stays with its own file across polls.
TEST_F(SdkFileSourceListing, NamesEqualButForCaseNeverStandForEachOther) {
    folder_.AddPattern("IMG1.TIF", 9000, At(10, 0), 1);
    folder_.AddPattern("img1.tif", 9000, At(10, 0), 2);
    SdkSourceDescriptor& source = OpenFolder();
    ASSERT_EQ(ListedNames(source), (std::vector<std::string>{"IMG1.TIF", "img1.tif"}));

    int32_t status = -1;
    SdkImageDescriptor& lower = OpenImage(source, -1, "img1.tif", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(factory_.Created().back()->Name(), "img1.tif");
    EXPECT_EQ(DCCloseImage(&lower), 0);
    // Without an exact match the name still selects regardless of case.
    OpenImage(source, -1, "Img1.Tif", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(factory_.Created().back()->Name(), "IMG1.TIF");

    // The upper-case file is open; its twin can go, and goes alone.
    EXPECT_EQ(DCDeleteImage(&source, -1, "img1.tif"), 0);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"IMG1.TIF"});

    // The open image does not move onto a newcomer whose name differs only in case.
    folder_.Remove("IMG1.TIF");
    folder_.AddPattern("img1.tif", 9000, At(10, 0), 3);
    EXPECT_EQ(Poll(source).words[0], 1);
    EXPECT_EQ(DCDeleteImage(&source, 0, nullptr), 0);
    // One file swapped for another whose name differs only in case is a change.
    folder_.AddPattern("IMG1.TIF", 9000, At(10, 0), 4);
    EXPECT_EQ(Poll(source).words[0], 1);
    EXPECT_EQ(Poll(source).words[6], 0);
    folder_.Remove("IMG1.TIF");
    folder_.AddPattern("img1.tif", 9000, At(10, 0), 5);
    const SdkPollRecord record = Poll(source);
    EXPECT_EQ(record.words[0], 1);
    EXPECT_EQ(record.words[6], 1);
}

// What only cameras do, a folder of the computer answers with "not supported".
TEST_F(SdkFileSourceListing, CameraOperationsAreNotOfferedByAFolder) {
    folder_.AddPattern("A001.TIF", 10, At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    SdkCameraStatus status{};
    SdkScsiConfig config{};
    const std::string path = folder_.PathOf("A001.TIF");
    EXPECT_EQ(DCCaptureImage(&source), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCFormatCameraDisk(&source), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCRecoverCameraDisk(&source), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCGetStatus(&source, &status), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCGetConfig(&source, &config), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCResetCamera(&source), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCTestCamera(&source), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCLoadFirmware(&source, path.c_str(), nullptr), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCLoadImageFile(&source, path.c_str(), nullptr), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCBackUpFileToFolder(&source, 0, path.c_str()), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(DCGetWorkingDir(&source, nullptr), 0);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"A001.TIF"});
}

TEST_F(SdkFileSourceListing, RenamingIsNotOfferedForFoldersOfTheComputer) {
    folder_.AddPattern("A001.TIF", 10, At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    EXPECT_EQ(DCRenameImage(&source, nullptr, 0, nullptr, "B001.TIF", nullptr), DC_STATUS_SOURCE_NOT_OPEN);
    // Nor by the source itself, whoever calls it.
    SdkFileSource direct(folder_.Path(), FolderDescriptor(folder_.Path()));
    SdkSourceDescriptor descriptor = FolderDescriptor(folder_.Path());
    ASSERT_EQ(direct.Open(&descriptor), 0);
    EXPECT_EQ(direct.RenameImage(0, "A001.TIF", "B001.TIF", nullptr), DC_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(direct.Close(), sdk_status::kOk);
    EXPECT_TRUE(folder_.Exists("A001.TIF"));
    EXPECT_FALSE(folder_.Exists("B001.TIF"));
}

}  // namespace

namespace {

TEST_F(SdkFileSourceListing, AnImageOpenedTwiceReleasesBothObjects) {
    folder_.AddPattern("A001.TIF", 9000, At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    SdkImageDescriptor& first = OpenImage(source, 0);
    int32_t status = -1;
    SdkImageDescriptor& second = OpenImage(source, -1, "a001.tif", &status);
    ASSERT_EQ(status, 0);
    const int destroyedBefore = FakeSdkImage::Destroyed();
    EXPECT_EQ(DCCloseImage(&first), 0);
    EXPECT_EQ(DCCloseImage(&second), 0);
    EXPECT_EQ(FakeSdkImage::Destroyed(), destroyedBefore + 2);
}

// Entries that wait among the orphans count while they wait and stop counting when their
// image closes: a source opened and closed again leaves the memory counter where it was.
TEST_F(SdkFileSourceListing, OrphanedEntriesLeaveTheMemoryCounterWhereItWas) {
    folder_.AddPattern("A001.TIF", 9000, At(10, 0));
    folder_.AddPattern("A002.TIF", 9000, At(10, 5));
    const int32_t memoryBefore = SdkFrameTesting::MemoryCounter();
    SdkSourceDescriptor& source = OpenFolder();

    SdkImageDescriptor& vanished = OpenImage(source, 0);
    folder_.Remove("A001.TIF");
    EXPECT_EQ(Poll(source).words[0], 1);
    EXPECT_EQ(DCCloseImage(&vanished), 0);

    SdkImageDescriptor& first = OpenImage(source, 0);
    SdkImageDescriptor& second = OpenImage(source, 0);
    EXPECT_EQ(DCCloseImage(&first), 0);
    EXPECT_EQ(DCCloseImage(&second), 0);

    EXPECT_EQ(DCCloseSource(&source), 0);
    EXPECT_EQ(SdkFrameTesting::MemoryCounter(), memoryBefore);
}

TEST_F(SdkFileSourceListing, AFailedFactoryLeavesTheEntryClosed) {
    folder_.AddPattern("A001.TIF", 9000, At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    factory_.FailWith(0x6001);
    int32_t status = -1;
    OpenImage(source, 0, nullptr, &status);
    EXPECT_EQ(status, 0x6001);
    OpenImage(source, 1, nullptr, &status);
    EXPECT_EQ(status, sdk_status::kNoSuchEntry);
    // Nothing holds the file: it can go.
    EXPECT_EQ(DCDeleteImage(&source, 0, nullptr), 0);
}

TEST_F(SdkFileSourceListing, WritesKeepOrSetTheRightTimes) {
    folder_.AddPattern("A001.TIF", 100, At(10, 0));
    SdkFileSource source(folder_.Path(), FolderDescriptor(folder_.Path()));
    SdkSourceDescriptor descriptor = FolderDescriptor(folder_.Path());
    ASSERT_EQ(source.Open(&descriptor), 0);
    folder_.SetTime("A001.TIF", At(11, 0));
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // An image written through its entry gets the entry's time back.
    ASSERT_EQ(source.WriteImageData(0, 4, bytes, 0, 0), 0);
    EXPECT_EQ(Platform::StatPath(folder_.PathOf("A001.TIF"))->mtimeSeconds, At(10, 0));
    // A file written by name keeps its own time.
    folder_.AddPattern("NOTE.TXT", 10, At(9, 0));
    ASSERT_EQ(source.WriteFileByName("NOTE.TXT", 4, bytes, 2, 0), 0);
    EXPECT_EQ(Platform::StatPath(folder_.PathOf("NOTE.TXT"))->mtimeSeconds, At(9, 0));
    EXPECT_EQ(source.WriteFileByName("../NOTE.TXT", 4, bytes, 0, 0), sdk_status::kBadEntryName);
    std::vector<uint8_t> head(6);
    ASSERT_EQ(source.ReadFileByName("NOTE.TXT", 6, head.data(), 0, 0, 0), 0);
    EXPECT_EQ(head[2], 1);
    EXPECT_EQ(head[5], 4);
    EXPECT_EQ(source.Close(), sdk_status::kOk);
}

}  // namespace
