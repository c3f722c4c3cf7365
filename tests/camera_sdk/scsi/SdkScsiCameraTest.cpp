// The SCSI camera source through the exported functions: the camera search, the status
// handshake and its option, the clock, the list of card and memory images, captures,
// deletes (with the FAT check of the card), format and recovery, and firmware loads.
#include <gtest/gtest.h>

#include <fstream>

#include "FatTools.h"
#include "ScsiCameraFixture.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkSourceTable.h"
#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "tests/support/common/FolderSnapshot.h"

using namespace TethrixSdk;

namespace {

using simscsi::ScsiTargetConfig;

ScsiTargetConfig Product(const std::string& product) {
    ScsiTargetConfig config;
    config.product = product;
    return config;
}

class SdkScsiCameraTest : public ScsiCameraFixture {};

TEST_F(SdkScsiCameraTest, TheSearchSkipsOtherDevicesAndEndsWithNoCamera) {
    Bus().AddAdapter("BT958 SIM");
    Bus().AddAdapter("AHA1542 SIM");
    Bus().Attach(0, 0, std::make_shared<simscsi::ScsiDiskSim>());
    Bus().Attach(0, 1, std::make_shared<simscsi::ScsiCameraSim>(Product("XR2000")));
    ScsiTargetConfig other = Product("TLXE3");
    other.vendor = "OTHERCO";
    Bus().Attach(0, 2, std::make_shared<simscsi::ScsiCameraSim>(other));
    Bus().Attach(0, 6, std::make_shared<simscsi::ScsiCameraSim>(Product("TLXE2V")));
    Bus().Attach(1, 0, std::make_shared<simscsi::ScsiCameraSim>(Product("TLXE1")));

    SdkSourceDescriptor found = SearchDescriptor();
    ASSERT_EQ(DCFindFirstCamera(&found), 0);
    EXPECT_EQ(found.location.scsi.adapter, 0);
    EXPECT_EQ(found.location.scsi.target, 6);
    EXPECT_STREQ(found.modelName, "TLXE2V");
    EXPECT_EQ(found.family, 0);
    EXPECT_EQ(found.modelId, 3);
    EXPECT_STREQ(found.identification, "SN0042");
    EXPECT_EQ(std::string(found.firmware), "1.00  ");
    EXPECT_EQ(found.handle, 0u);
    ASSERT_EQ(DCFindNextCamera(&found), 0) << "target 6 goes on with target 0 of the next adapter";
    EXPECT_EQ(found.location.scsi.adapter, 1);
    EXPECT_EQ(found.location.scsi.target, 0);
    EXPECT_STREQ(found.modelName, "TLXE1");
    EXPECT_EQ(DCFindNextCamera(&found), 0x5017);
    EXPECT_EQ(found.family, 4);
}

TEST_F(SdkScsiCameraTest, WithoutAdaptersTheProbeIsNotOpen) {
    SdkSourceDescriptor search = SearchDescriptor();
    EXPECT_EQ(DCFindFirstCamera(&search), 0x4110);
}

TEST_F(SdkScsiCameraTest, EverySelectorCarriesTheOption) {
    auto camera = CameraWithCard({File("IMG00001.TIF", 1000, 1, At(0))});
    SdkSourceDescriptor& source = OpenCamera();
    SdkScsiConfig config;
    ASSERT_EQ(DCGetConfig(&source, &config), 0);
    EXPECT_EQ(config.options, 1u);
    for (uint8_t option : OptionBytes(*camera)) EXPECT_TRUE(option == 3 || option == 0 || option == 4) << int(option);
    config.options = 0;
    ASSERT_EQ(DCSetConfig(&source, &config), 0);
    const size_t before = camera->Selectors().size();
    Poll(source);
    ASSERT_EQ(DCGetConfig(&source, &config), 0);
    EXPECT_EQ(config.options, 0u);
    const std::vector<uint8_t> after = OptionBytes(*camera);
    for (size_t i = before; i < after.size(); ++i) EXPECT_TRUE(after[i] == 1 || after[i] == 0) << int(after[i]);
}

TEST_F(SdkScsiCameraTest, TheClockReadsAndWritesTheCamerasBytes) {
    auto camera = CameraWithCard({});
    camera->SetClock({101, 3, 4, 5, 6, 7});
    SdkSourceDescriptor& source = OpenCamera();
    SdkScsiConfig config;
    ASSERT_EQ(DCGetConfig(&source, &config), 0);
    EXPECT_EQ(config.second, 7);
    EXPECT_EQ(config.minute, 6);
    EXPECT_EQ(config.hour, 5);
    EXPECT_EQ(config.day, 4);
    EXPECT_EQ(config.month, 2);
    EXPECT_EQ(config.year, 101);
    EXPECT_EQ(std::vector<uint8_t>(config.unused12, config.unused12 + 8), std::vector<uint8_t>(8, 0xFF));
    camera->SetClock({99, 12, 31, 23, 59, 58});
    ASSERT_EQ(DCSetConfig(&source, &config), 0);
    EXPECT_EQ(camera->ClockBytes(), (std::array<uint8_t, 6>{101, 3, 4, 5, 6, 7}));
}

TEST_F(SdkScsiCameraTest, ListsCardTifsThenMemoryImagesThenCardJpgs) {
    ScsiTargetConfig config;
    config.memoryImages = 3;
    CameraWithCard({File("IMG00002.TIF", 1000, 2, At(2)), File("IMG00001.TIF", 1000, 1, At(1)),
                    File("IMG00003.JPG", 500, 3, At(3)), Sound("IMG00001.WAV", 100, At(1, 30))},
                   config);
    SdkSourceDescriptor& source = OpenCamera();
    EXPECT_EQ(ListedNames(source),
              (std::vector<std::string>{"IMG00001.TIF", "IMG00002.TIF", "", "", "", "IMG00003.JPG"}));
    const SdkPollRecord poll = Poll(source);
    EXPECT_EQ(poll.words[0], 6);
    EXPECT_EQ(poll.words[2], 3);
    EXPECT_EQ(poll.words[3], 3);
    EXPECT_EQ(poll.words[4], 0);
    EXPECT_EQ(poll.words[5], 3);
    EXPECT_EQ(poll.words[6], 0);
    EXPECT_EQ(poll.words[7], 1);
    EXPECT_GT(poll.words[1], 10);
    SdkCameraStatus status;
    EXPECT_EQ(DCGetStatus(&source, &status), 0);
    EXPECT_EQ(status.thumbnailWidth, 160);
    EXPECT_EQ(status.imageWidth, 1280u);
    EXPECT_EQ(status.readyLevel, 100);
    EXPECT_EQ(status.poll.words[0], 6);
}

// An image list that takes `room` entries and no more: the next insert finds its storage
// cannot grow, as when memory runs out.
class CrampedList : public SdkGlobalArray {
public:
    explicit CrampedList(int32_t room) : SdkGlobalArray(sizeof(SdkImageEntry), nullptr, false), room_(room) {}

    bool InsertItemsAt(int32_t count, int32_t index, const void* record, uint32_t size) override {
        return Count() + count <= room_ && SdkGlobalArray::InsertItemsAt(count, index, record, size);
    }

private:
    int32_t room_;
};

TEST_F(SdkScsiCameraTest, AListingThatRunsOutOfMemoryIsAnsweredNotPassedOffAsWhole) {
    ScsiTargetConfig config;
    config.memoryImages = 3;
    CameraWithCard({File("IMG00001.TIF", 1000, 1, At(1)), File("IMG00002.TIF", 1000, 2, At(2))}, config);
    SdkSourceDescriptor& source = OpenCamera();
    SdkSource* camera = SdkFrame::Sources()->Find(static_cast<int32_t>(source.handle));
    ASSERT_NE(camera, nullptr);
    struct Case {
        const char* name;
        int32_t room;
        SdkStatus status;
    };
    const Case cases[] = {
        {"room for the two card files and the three memory images", 5, sdk_status::kOk},
        {"no room for the card's second file", 1, sdk_status::kListNotMade},
        {"no room for the last memory image", 4, sdk_status::kListNotMade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrampedList list(c.room);
        EXPECT_EQ(camera->ListImages("tif", SdkImageEntry::kKindTif, &list), c.status);
        EXPECT_EQ(list.Count(), c.room);
    }
}

struct CaptureCase {
    const char* name;
    void (*script)(ScsiTargetConfig& config);
    void (*camera)(simscsi::ScsiCameraSim& camera);
    int32_t status;
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class SdkScsiCameraCapture : public ScsiCameraFixture, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(SdkScsiCameraCapture, FollowsTheCaptureTimeline) {
    ScsiTargetConfig config;
    GetParam().script(config);
    auto camera = CameraWithCard({}, config);
    SdkSourceDescriptor& source = OpenCamera();
    GetParam().camera(*camera);
    EXPECT_EQ(DCCaptureImage(&source), GetParam().status);
    EXPECT_EQ(camera->MemoryImages().size(), GetParam().status == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SdkScsiCameraCapture,
    ::testing::Values(
        CaptureCase{"Taken", [](ScsiTargetConfig&) {}, [](simscsi::ScsiCameraSim&) {}, 0},
        CaptureCase{"ReadyAfterPolls", [](ScsiTargetConfig& c) { c.readyAfterPolls = 5; },
                    [](simscsi::ScsiCameraSim&) {}, 0},
        CaptureCase{"NotReady", [](ScsiTargetConfig&) {}, [](simscsi::ScsiCameraSim& c) { c.SetReady(false); }, 0x5E03},
        CaptureCase{"NoRoom", [](ScsiTargetConfig&) {}, [](simscsi::ScsiCameraSim& c) { c.SetNoRoom(true); }, 0x5E04},
        CaptureCase{"NeverReady", [](ScsiTargetConfig& c) { c.readyAfterPolls = 50; }, [](simscsi::ScsiCameraSim&) {},
                    0x5E05},
        CaptureCase{"NoMode", [](ScsiTargetConfig& c) { c.captureModeBits = 0; }, [](simscsi::ScsiCameraSim&) {},
                    0x5E06},
        CaptureCase{"NeverDone", [](ScsiTargetConfig& c) { c.doneAfterPolls = 500; }, [](simscsi::ScsiCameraSim&) {},
                    0x5E07},
        CaptureCase{"StateChanged",
                    [](ScsiTargetConfig& c) {
                        c.bit4DuringCapture = true;
                        c.doneAfterPolls = 3;
                    },
                    [](simscsi::ScsiCameraSim&) {}, 0x5E0D}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST_F(SdkScsiCameraTest, APictureTakenToTheCardIsListedAtTheNextPoll) {
    ScsiTargetConfig config;
    config.captureTarget = simscsi::CaptureTarget::kCard;
    CameraWithCard({File("IMG00001.TIF", 1000, 1, At(1))}, config);
    SdkSourceDescriptor& source = OpenCamera();
    ASSERT_EQ(DCCaptureImage(&source), 0);
    const SdkPollRecord poll = Poll(source);
    EXPECT_EQ(poll.words[6], 1);
    EXPECT_EQ(poll.words[0], 2);
    // Numbered on from the card's pictures, and dated by the camera's clock (10:00) before them.
    EXPECT_EQ(ListedNames(source), (std::vector<std::string>{"IMG00002.TIF", "IMG00001.TIF"}));
    EXPECT_EQ(Poll(source).words[6], 0);
}

TEST_F(SdkScsiCameraTest, APictureTheCardCannotStoreIsRefusedBeforeItIsTaken) {
    ScsiTargetConfig config;
    config.captureTarget = simscsi::CaptureTarget::kCard;
    config.geometry = {4, 32, 24};  // 1.5 MB: room for one more picture of 1.3 MB
    auto camera = CameraWithCard({File("IMG00001.TIF", 1000, 1, At(1))}, config);
    SdkSourceDescriptor& source = OpenCamera();
    ASSERT_EQ(DCCaptureImage(&source), 0);
    EXPECT_EQ(DCCaptureImage(&source), 0x5E04) << "the photographer is told";
    EXPECT_EQ(camera->Captures(), 1u) << "and no picture was taken only to be lost";
    EXPECT_TRUE(camera->MemoryImages().empty());
    EXPECT_EQ(Poll(source).words[0], 2);
    EXPECT_EQ(ListedNames(source), (std::vector<std::string>{"IMG00002.TIF", "IMG00001.TIF"}));
}

TEST_F(SdkScsiCameraTest, DeletingOneMemoryImageErasesThemAll) {
    ScsiTargetConfig config;
    config.memoryImages = 2;
    auto camera = CameraWithCard({File("IMG00001.TIF", 1000, 1, At(1))}, config);
    SdkSourceDescriptor& source = OpenCamera();
    EXPECT_EQ(DCDeleteImage(&source, -1, ""), 0x4206) << "memory images have no name to delete by";
    EXPECT_EQ(DCDeleteImage(&source, 2, nullptr), 0);
    EXPECT_TRUE(camera->MemoryImages().empty());
    EXPECT_EQ(Poll(source).words[0], 1);
    EXPECT_EQ(DCDeleteImage(&source, 5, nullptr), 0x5E02);
}

// A client saves IMG00001.TIF with its note and deletes it by its name. The camera loses the answer
// to a write of the delete, or refuses one; or it takes a new picture, which gets the freed name:
// meanwhile, of the same size in the same two seconds or of another size, or after the delete.
// The delete asks again only for the picture saved: where the answer was lost, a file its listing
// cannot tell from the new one is read and compared with the saved copy, and one that no saved copy
// shows to be the picture stays. It finishes on the card what the lost answer left half done, also
// when the listing after the lost answer fails too (then the next delete finishes it): the card
// passes the FAT check after every row, and the new picture stays on it, listed at the next poll,
// to be saved and deleted like any other. The card is small and the rows run in three groups of a
// process each, so that each group takes a few seconds.
enum class NewPicture { kNone, kMeanwhile, kAfterTheDelete };

// The card's part whose WRITE(10) the fault meets: a delete writes the directory, then each FAT.
enum class Written { kNothing, kDirectory, kFirstFat };

struct DeleteRow {
    const char* tag;  // the row's name in the test's name
    const char* name;
    Written written;
    uint32_t occurrence;  // of that part's writes: the note goes first (1), then the picture (2)
    simscsi::ScsiFaultKind kind;
    bool saved;  // the client saved the picture before it asked to delete it
    NewPicture picture;
    uint32_t newSize;
    int newSecond;  // the new picture's time is 10:01:ss; the saved one's is 10:01:00
    int32_t answer;
    bool listingRefused = false;  // the listing that follows the lost answer is refused too
};

void PrintTo(const DeleteRow& row, std::ostream* os) { *os << row.name; }

constexpr uint32_t kPictureSize = 60000;
constexpr int32_t kNotThere = 2;
// A card of 4608 sectors: a FAT16 volume of about 4500 clusters of one sector.
constexpr fatgen::FatGeometry kSmallCard{2, 32, 72};

class SdkScsiCameraDeleteTest : public ScsiCameraFixture, public ::testing::WithParamInterface<DeleteRow> {
protected:
    // The outside check counts clusters no file holds; the simulator's own, that both FATs agree.
    // The card's image goes to a folder of its own, away from the copies the test hashes.
    void ExpectCardWhole(simscsi::SectorStore& card) {
        const fattools::Output fsck = fattools::CheckCard(card, cards_.PathOf("card.img"));
        EXPECT_EQ(fsck.exitCode, 0) << fsck.text;
        const fatgen::FatCheckReport report = fatgen::FatCardChecker::Check(card);
        EXPECT_TRUE(report.Clean()) << report.Text();
    }

    hostfix::FolderFixture cards_;
};

TEST_P(SdkScsiCameraDeleteTest, TakesOnlyThePictureSavedAndLeavesTheCardWhole) {
    if (!fattools::HaveTool("fsck.fat")) GTEST_SKIP() << "dosfstools is not installed";
    const DeleteRow& row = GetParam();
    ScsiTargetConfig config;
    config.geometry = kSmallCard;
    config.captureTarget = simscsi::CaptureTarget::kCard;
    config.captureContent = [&row](uint32_t number) { return hostfix::PatternFile::Bytes(row.newSize, 100 + number); };
    auto camera = CameraWithCard({File("IMG00001.TIF", kPictureSize, 1, At(1)), Sound("IMG00001.WAV", 150, At(1, 10)),
                                  File("IMG00002.TIF", kPictureSize, 2, At(2))},
                                 config);
    camera->SetClock({101, 3, 1, 10, 1, uint8_t(row.newSecond)});
    const std::vector<uint8_t> picture = *fatgen::FatCardChecker::ReadFile(camera->Card(), "IMG00001.TIF");
    SdkSourceDescriptor& source = OpenCamera();
    const std::string saved = host_.PathOf("saved.TIF");
    if (row.saved) {
        ASSERT_EQ(DCCopyImageToFolder(&source, -1, saved.c_str(), "IMG00001.TIF", 1), 0);
    }
    if (row.written != Written::kNothing) {
        simscsi::ScsiFaultRule rule;
        rule.match.opcode = 0x2A;
        const bool directory = row.written == Written::kDirectory;
        rule.match.lbaFirst = int64_t(directory ? layout_.rootStart : layout_.fatStart);
        rule.match.lbaLast = rule.match.lbaFirst + (directory ? layout_.rootEntries / 16 : layout_.sectorsPerFat) - 1;
        rule.match.occurrence = row.occurrence;
        rule.action.kind = row.kind;
        rule.action.pictureAfter = row.picture == NewPicture::kMeanwhile;
        Bus().AddFault(rule);
    }
    if (row.listingRefused) {
        // The first read of the directory after the fault: the listing that would tell.
        simscsi::ScsiFaultRule rule;
        rule.match.opcode = 0x28;
        rule.match.lbaFirst = int64_t(layout_.rootStart);
        rule.match.lbaLast = int64_t(layout_.rootStart + layout_.rootEntries / 16 - 1);
        rule.action.kind = simscsi::ScsiFaultKind::kCheckCondition;
        rule.action.value = 3;  // a medium error
        Bus().AddFault(rule);
    }

    const testsupport::FolderSnapshot before = testsupport::SnapshotOf(host_.Path());
    EXPECT_EQ(DCDeleteImage(&source, -1, "IMG00001.TIF"), row.answer);
    if (row.kind == simscsi::ScsiFaultKind::kNeverComplete) {
        EXPECT_EQ(Bus().Counters().neverCompleted, 1u);
    }
    EXPECT_EQ(testsupport::SnapshotOf(host_.Path()), before) << "the saved copies stay as they were";
    if (row.picture == NewPicture::kAfterTheDelete) camera->TakePicture();
    const std::optional<std::vector<uint8_t>> held = fatgen::FatCardChecker::ReadFile(camera->Card(), "IMG00001.TIF");
    EXPECT_FALSE(fatgen::FatCardChecker::ReadFile(camera->Card(), "IMG00001.WAV"));
    EXPECT_NE(held, picture) << "the picture left the card";
    if (row.picture != NewPicture::kNone) {
        ASSERT_TRUE(held) << "the new picture is on the card";
        EXPECT_EQ(held->size(), row.newSize);
        EXPECT_EQ(*held, hostfix::PatternFile::Bytes(row.newSize, 101));
    }
    if (row.listingRefused) {
        // The next delete reads the card afresh, sees the picture's entry gone and frees its chain.
        EXPECT_EQ(DCDeleteImage(&source, -1, "IMG00002.TIF"), 0);
        EXPECT_FALSE(fatgen::FatCardChecker::ReadFile(camera->Card(), "IMG00002.TIF"));
    }
    ExpectCardWhole(camera->Card());

    // The new picture is one like any other.
    if (row.picture != NewPicture::kNone) {
        Poll(source);
        EXPECT_EQ(ListedNames(source), (std::vector<std::string>{"IMG00001.TIF", "IMG00002.TIF"}));
        const std::string again = host_.PathOf("new.TIF");
        ASSERT_EQ(DCCopyImageToFolder(&source, -1, again.c_str(), "IMG00001.TIF", 1), 0);
        EXPECT_EQ(host_.Read("new.TIF"), *held);
        EXPECT_EQ(DCDeleteImage(&source, -1, "IMG00001.TIF"), 0);
        EXPECT_FALSE(fatgen::FatCardChecker::ReadFile(camera->Card(), "IMG00001.TIF"));
        ExpectCardWhole(camera->Card());
    }
    if (!row.listingRefused) {
        EXPECT_TRUE(fatgen::FatCardChecker::ReadFile(camera->Card(), "IMG00002.TIF"));
    }
}

std::string RowTag(const ::testing::TestParamInfo<DeleteRow>& info) { return info.param.tag; }

using simscsi::ScsiFaultKind;

INSTANTIATE_TEST_SUITE_P(
    AnswersLost, SdkScsiCameraDeleteTest,
    ::testing::Values(DeleteRow{"DirectoryWritten", "the picture's directory written, its answer lost",
                                Written::kDirectory, 2, ScsiFaultKind::kNeverComplete, true, NewPicture::kNone, 0, 0,
                                0},
                      DeleteRow{"FirstFatWritten", "the picture's first FAT written, its answer lost",
                                Written::kFirstFat, 2, ScsiFaultKind::kNeverComplete, true, NewPicture::kNone, 0, 0, 0},
                      DeleteRow{"NoteDirectoryWritten", "the note's directory written, its answer lost",
                                Written::kDirectory, 1, ScsiFaultKind::kNeverComplete, true, NewPicture::kNone, 0, 0,
                                0},
                      DeleteRow{"ListingRefusedToo", "its directory's answer lost, the listing after it refused too",
                                Written::kDirectory, 2, ScsiFaultKind::kNeverComplete, true, NewPicture::kNone, 0, 0,
                                ToCode(sdk_status::kScsiTimedOut), true}),
    RowTag);

INSTANTIATE_TEST_SUITE_P(
    NewPictures, SdkScsiCameraDeleteTest,
    ::testing::Values(
        DeleteRow{"AfterAPlainDelete", "a freed name after a plain delete", Written::kNothing, 0, ScsiFaultKind::kBusy,
                  true, NewPicture::kAfterTheDelete, kPictureSize, 30, 0},
        DeleteRow{"OfAnotherSize", "its directory's answer lost, a new picture of another size", Written::kDirectory, 2,
                  ScsiFaultKind::kNeverComplete, true, NewPicture::kMeanwhile, kPictureSize + 5000, 0, kNotThere},
        DeleteRow{"OfTheSameSizeAndSecond", "its directory's answer lost, a new picture of the same size and second",
                  Written::kDirectory, 2, ScsiFaultKind::kNeverComplete, true, NewPicture::kMeanwhile, kPictureSize, 1,
                  kNotThere},
        DeleteRow{"AlikeNeverSaved", "its directory's answer lost, a new picture alike, the picture never saved",
                  Written::kDirectory, 2, ScsiFaultKind::kNeverComplete, false, NewPicture::kMeanwhile, kPictureSize, 1,
                  ToCode(sdk_status::kDeleteUnproven)}),
    RowTag);

INSTANTIATE_TEST_SUITE_P(
    Refused, SdkScsiCameraDeleteTest,
    ::testing::Values(DeleteRow{"DirectoryRefusedOnce", "the picture's directory refused once", Written::kDirectory, 2,
                                ScsiFaultKind::kBusy, true, NewPicture::kNone, 0, 0, 0},
                      DeleteRow{"RefusedNeverSaved", "refused once, the picture never saved", Written::kDirectory, 2,
                                ScsiFaultKind::kBusy, false, NewPicture::kNone, 0, 0, 0}),
    RowTag);

TEST_F(SdkScsiCameraTest, AnEraseThatLeavesImagesSaysSo) {
    ScsiTargetConfig config;
    config.memoryImages = 3;
    config.eraseLeaves = 1;
    CameraWithCard({}, config);
    SdkSourceDescriptor& source = OpenCamera();
    EXPECT_EQ(DCDeleteImage(&source, 0, nullptr), 0x5E0B);
}

TEST_F(SdkScsiCameraTest, FormatAndRecoveryWaitUntilNoImageIsOpen) {
    auto camera = CameraWithCard({File("IMG00001.TIF", 9000, 1, At(1))});
    SdkSourceDescriptor& source = OpenCamera();
    int32_t status = -1;
    SdkImageDescriptor& image = OpenImage(source, 0, &status);
    ASSERT_EQ(status, 0);
    const uint64_t writes = camera->Card().SectorsWritten();
    EXPECT_EQ(DCFormatCameraDisk(&source), 0x7111);
    EXPECT_EQ(DCRecoverCameraDisk(&source), 0x7112);
    EXPECT_EQ(DCDeleteImage(&source, 0, nullptr), 0x6902);
    EXPECT_EQ(camera->Card().SectorsWritten(), writes);
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(DCFormatCameraDisk(&source), 0);
    EXPECT_EQ(Poll(source).words[0], 0);
    EXPECT_TRUE(fatgen::FatCardChecker::Check(camera->Card()).Clean());
}

// --- firmware ------------------------------------------------------------------------------

class SdkScsiCameraFirmware : public ScsiCameraFixture {
protected:
    std::vector<uint8_t> WriteFirmware(uint32_t size) {
        std::vector<uint8_t> bytes = hostfix::PatternFile::Bytes(size, 77);
        host_.AddBytes("TLXE3.BIN", bytes, 1000000000);
        return bytes;
    }

    static int32_t Answer(int32_t, int32_t, int32_t, void* user) {
        int* left = static_cast<int*>(user);
        return (*left)-- > 0 ? 1 : 0;
    }
};

TEST_F(SdkScsiCameraFirmware, StagesCommitsAndReidentifies) {
    auto camera = CameraWithCard({});
    SdkSourceDescriptor& source = OpenCamera();
    const std::vector<uint8_t> firmware = WriteFirmware(0x20010);
    Bus().ClearTranscript();
    EXPECT_EQ(DCLoadFirmware(&source, host_.Path().c_str(), nullptr), 0);
    EXPECT_EQ(camera->Firmware(), firmware);
    EXPECT_EQ(camera->StagingGaps(), 0u);
    std::vector<std::string> vendor;
    for (const auto& entry : Bus().Commands(0xEE)) {
        vendor.push_back(std::to_string(entry.cdb[1]) + "@" +
                         std::to_string(entry.cdb[7] << 16 | entry.cdb[8] << 8 | entry.cdb[9]));
    }
    EXPECT_EQ(vendor, (std::vector<std::string>{"13@0", "12@0", "12@61440", "12@122880", "14@0", "13@0", "11@129024"}));
    EXPECT_EQ(Bus().Commands(0x00).size(), 4u) << "three answers of a restarting camera, then ready";
    EXPECT_EQ(std::string(source.firmware), "1.10  ");
}

TEST_F(SdkScsiCameraFirmware, AMissingFileSendsNothing) {
    auto camera = CameraWithCard({});
    SdkSourceDescriptor& source = OpenCamera();
    Bus().ClearTranscript();
    EXPECT_EQ(DCLoadFirmware(&source, host_.Path().c_str(), nullptr), 2);
    EXPECT_TRUE(Bus().Commands(0xEE).empty());
}

TEST_F(SdkScsiCameraFirmware, FilesOf16MiBAreRefusedBeforeSending) {
    auto camera = CameraWithCard({});
    SdkSourceDescriptor& source = OpenCamera();
    WriteFirmware(1u << 24);
    Bus().ClearTranscript();
    EXPECT_EQ(DCLoadFirmware(&source, host_.Path().c_str(), nullptr), 223);
    EXPECT_TRUE(Bus().Commands(0xEE).empty());
}

TEST_F(SdkScsiCameraFirmware, ACancelCommitsNothing) {
    auto camera = CameraWithCard({});
    SdkSourceDescriptor& source = OpenCamera();
    WriteFirmware(5000);
    for (int allowed : {0, 1}) {
        int left = allowed;
        DCProgressRecord progress{&Answer, &left};
        Bus().ClearTranscript();
        EXPECT_EQ(DCLoadFirmware(&source, host_.Path().c_str(), &progress), 0x4205) << allowed;
        EXPECT_TRUE(camera->Firmware().empty());
        for (const auto& entry : Bus().Commands(0xEE)) EXPECT_NE(entry.cdb[1], 14);
    }
}

// A commit the camera refuses leaves its old firmware: the load is no success, and the caller is
// not kept waiting for a restart that does not come.
TEST_F(SdkScsiCameraFirmware, ARefusedCommitIsReported) {
    auto camera = CameraWithCard({});
    SdkSourceDescriptor& source = OpenCamera();
    WriteFirmware(5000);
    simscsi::ScsiFaultRule refuse;
    refuse.match.opcode = 0xEE;
    refuse.match.subType = 14;
    refuse.action.kind = simscsi::ScsiFaultKind::kCheckCondition;
    refuse.action.value = 5;  // illegal request
    Bus().AddFault(refuse);
    Bus().ClearTranscript();
    EXPECT_EQ(DCLoadFirmware(&source, host_.Path().c_str(), nullptr), 0x5014);
    EXPECT_TRUE(camera->Firmware().empty());
    EXPECT_TRUE(Bus().Commands(0x00).empty()) << "no wait for a restart";
}

}  // namespace
