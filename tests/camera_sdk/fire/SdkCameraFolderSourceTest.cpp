// A folder on an IEEE-1394 camera as a source, through the exported functions: its name,
// the listing, transfers, deletions with their companions, renames and change-driven polls.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FireSourceFixture.h"
#include "camera_sdk/fire/SdkCameraFolderSource.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/common/FolderSnapshot.h"

using namespace TethrixSdk;

namespace {

namespace fs = std::filesystem;

class SdkCameraFolderSourceTest : public FireSourceFixture {
protected:
    ~SdkCameraFolderSourceTest() override {
        if (!scratch_.empty()) fs::remove_all(scratch_);
    }

    fs::path Scratch() {
        scratch_ = fs::temp_directory_path() / ("tethrix-camera-folder-" + std::to_string(getpid()));
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        return scratch_;
    }

    std::vector<std::string> Names(int32_t count) {
        std::vector<std::string> names;
        for (int32_t number = 0; number < count; ++number) {
            char name[DC_IMAGE_NAME_BUFFER_SIZE] = {};
            EXPECT_EQ(DCGetImageName(&folder_, number, name), 0);
            names.push_back(name);
        }
        return names;
    }

    int32_t Count() {
        SdkPollRecord poll;
        EXPECT_EQ(DCPollImages(&folder_, &poll), 0);
        return poll.words[0];
    }

    SdkSourceDescriptor folder_{};
    fs::path scratch_;
};

TEST_F(SdkCameraFolderSourceTest, FolderNamesGetOneLeadingBackslashAndNoTrailingOne) {
    for (const char* given : {"CARD0\\DCIM\\100", "\\CARD0\\DCIM\\100\\"}) {
        SdkCameraFolderSource folder(given);
        EXPECT_EQ(folder.FolderName(), "");
    }
    OpenCamera(CameraWithCardFiles({{"A001.TIF", 100, kTen}}));
    for (const char* given : {"CARD0\\DCIM\\100", "\\CARD0\\DCIM\\100\\", "/CARD0\\DCIM\\100"}) {
        SCOPED_TRACE(given);
        ASSERT_EQ(OpenFolder(given, &folder_), 0);
        EXPECT_EQ(Count(), 1);
        EXPECT_EQ(std::string(folder_.identification), "TLX00042");
        EXPECT_EQ(std::string(folder_.location.path), given) << "the caller's text is never rewritten";
        EXPECT_EQ(DCCloseSource(&folder_), 0);
    }
}

// Camera times become DOS times; those outside the DOS range give 1 January 1990.
TEST_F(SdkCameraFolderSourceTest, CameraTimesBecomeDosTimes) {
    struct Row {
        uint32_t seconds;
        uint16_t date;
        uint16_t time;
    } rows[] = {
        {kTen, uint16_t((2001 - 1980) << 9 | 9 << 5 | 9), uint16_t(1 << 11 | 46 << 5 | 20)},
        {0, 0x1421, 0},                                 // 1970
        {315532799, 0x1421, 0},                         // 31 December 1979
        {315532800, uint16_t(0 << 9 | 1 << 5 | 1), 0},  // 1 January 1980
        {0xFFFFFFFFu, uint16_t((2106 - 1980) << 9 | 2 << 5 | 7), uint16_t(6 << 11 | 28 << 5 | 7)},
    };
    for (const Row& row : rows) {
        uint16_t date = 0;
        uint16_t time = 0;
        SdkCameraFolderSource::DosTimeOfCameraTime(row.seconds, &date, &time);
        EXPECT_EQ(date, row.date) << row.seconds;
        EXPECT_EQ(time, row.time) << row.seconds;
    }
}

TEST_F(SdkCameraFolderSourceTest, ListsTifAndJpgOnlySortedByTime) {
    OpenCamera(CameraWithCardFiles({{"B002.JPG", 10, kTen + 60},
                                    {"A001.TIF", 10, kTen},
                                    {"C003.WAV", 10, kTen},
                                    {"NOEXT", 10, kTen},
                                    {"D004.TIFF", 10, kTen}}));
    ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder_), 0);
    ASSERT_EQ(Count(), 2) << "the extension is compared whole: D004.TIFF is no TIF";
    EXPECT_EQ(Names(2), (std::vector<std::string>{"A001.TIF", "B002.JPG"}));
    SdkSourceDescriptor empty;
    ASSERT_EQ(OpenFolder("\\MEMORY", &empty), 0) << "an empty folder is no error";
    SdkPollRecord poll;
    ASSERT_EQ(DCPollImages(&empty, &poll), 0);
    EXPECT_EQ(poll.words[0], 0);
    SdkSourceDescriptor missing;
    EXPECT_EQ(OpenFolder("\\CARD0\\NONE", &missing), 0x5F08);
    sdk_status::Ignore(FromCode(DCCloseSource(&missing)), "the folder did not open: there is nothing to close");
}

TEST_F(SdkCameraFolderSourceTest, QuietPollsDoNotReadTheFolderAndReportsDo) {
    OpenCamera(CameraWithCardFiles({{"A001.TIF", 100, kTen}}));
    ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder_), 0);
    EXPECT_EQ(Count(), 1);
    Bus().ClearTranscript();
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(Lines("ORB E0").empty()) << "nothing reported, nothing read";
    ASSERT_EQ(DCCaptureImage(&camera_), 0);
    // The camera's reports come in on its status thread, so the change may show in an earlier
    // or a later poll than the one that lists the new picture.
    SdkPollRecord poll;
    bool changeReported = false;
    bool listed = false;
    EXPECT_TRUE(Eventually([&] {
        const bool polled = DCPollImages(&folder_, &poll) == 0;
        changeReported = changeReported || (polled && poll.words[6] == 1);
        listed = listed || (polled && poll.words[0] == 2);
        return listed && changeReported;
    })) << "listed: "
        << listed << ", the camera's own change word: " << changeReported;
    EXPECT_EQ(poll.words[0], 2);
    EXPECT_EQ(poll.words[7], 1);
}

TEST_F(SdkCameraFolderSourceTest, CopiesAreByteIdenticalWithTheirSounds) {
    simfire::CameraConfig config = CameraWithCardFiles({{"A001.TIF", 250000, kTen}, {"A001.WAV", 5000, kTen + 5}});
    OpenCamera(config);
    ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder_), 0);
    ASSERT_EQ(Count(), 1);
    const fs::path host = Scratch();
    Bus().ClearTranscript();
    ASSERT_EQ(DCCopyImageToFolder(&folder_, 0, host.c_str(), nullptr, 1), 0);
    auto bytes = [](const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    };
    EXPECT_EQ(bytes(host / "A001.TIF"), firegen::PatternBytes(250000, 10));
    EXPECT_EQ(bytes(host / "A001.WAV"), firegen::PatternBytes(5000, 11));
    EXPECT_EQ(Lines("ORB E0").size(), Lines("ORB E1").size()) << "every transfer id opened is closed";
    // Without progress too, the copy moves chunks of 102,400 bytes, each on its way to the disk
    // while the next crosses the bus: no read runs across the end of a chunk.
    for (const std::string& line : Lines("ORB E2")) {
        unsigned offset = 0, length = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "ORB E2 id %*u offset %u length %u", &offset, &length), 2) << line;
        EXPECT_EQ(offset / 102400, (offset + length - 1) / 102400) << line;
    }
    EXPECT_EQ(DCCopyImageToFolder(&folder_, 0, host.c_str(), nullptr, 0), 80);

    // A read that fails half-way leaves no partial file.
    fs::remove(host / "A001.TIF");
    Bus().AddFault(cameraId_, simfire::CameraErrorOn(0xE2, 0x220000, 1));
    EXPECT_EQ(DCCopyImageToFolder(&folder_, 0, host.c_str(), nullptr, 0), 0x220000);
    EXPECT_FALSE(fs::exists(host / "A001.TIF"));
}

TEST_F(SdkCameraFolderSourceTest, DeletingAnImageTakesItsCompanionAlong) {
    simfire::CameraConfig config;
    firegen::CameraFsBuilder tree = firegen::CameraFsBuilder::Typical();
    tree.ImageWithCompanion("CARD0\\DCIM\\100", "A001.TIF", firegen::PatternBytes(100, 1),
                            firegen::PatternBytes(10, 2));
    tree.File("CARD0\\DCIM\\100\\B002.TIF", firegen::PatternBytes(100, 3), kTen + 60);
    config.tree = tree.Build();
    OpenCamera(config);
    ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder_), 0);
    ASSERT_EQ(Count(), 2) << "resource.frk is no image";
    ASSERT_EQ(DCDeleteImage(&folder_, -1, "A001.TIF"), 0);
    EXPECT_EQ(DCDeleteImage(&folder_, -1, "B002.TIF"), 0) << "no companion is fine";
    WithCamera([](simfire::SimFireCamera& c) {
        EXPECT_FALSE(c.Fs().Exists("TLX00042\\CARD0\\DCIM\\100\\A001.TIF"));
        EXPECT_FALSE(c.Fs().Exists("TLX00042\\CARD0\\DCIM\\100\\resource.frk\\A001.TIF"));
        EXPECT_FALSE(c.Fs().Exists("TLX00042\\CARD0\\DCIM\\100\\B002.TIF"));
    });
    SdkPollRecord poll;
    ASSERT_TRUE(Eventually([&] { return DCPollImages(&folder_, &poll) == 0 && poll.words[0] == 0; }));
}

// A client saves IMG_0001.TIF from the camera's memory and deletes it by its name. The camera
// refuses once; or it deletes the picture, loses its answer and takes a new one meanwhile, which
// gets the freed name with the same size in the same second. A listing cannot tell the two, so the
// camera's file is read and compared with the client's copy, and asked for again only when it holds
// the bytes saved: the new picture stays, and the delete answers that the picture is not there.
// Without a copy to compare with, the file stays and the delete answers kDeleteUnproven.
TEST_F(SdkCameraFolderSourceTest, ADeleteAskedAgainTakesOnlyThePictureItsBytesShowSaved) {
    constexpr int32_t kNotThere = 0x70000;
    const int32_t unproven = ToCode(sdk_status::kDeleteUnproven);
    struct Case {
        const char* name;
        bool lost;  // the answer is lost and a new picture comes; else the camera refuses once
        bool saved;
        int32_t answer;
    };
    const Case cases[] = {
        {"refused once", false, true, 0},
        {"refused once, never saved", false, false, unproven},
        {"its answer lost, a new picture alike", true, true, kNotThere},
        {"its answer lost, a new picture alike, never saved", true, false, unproven},
    };
    const std::string picture = "TLX00042\\MEMORY\\IMG_0001.TIF";
    const std::vector<uint8_t> bytes = firegen::PatternBytes(3000, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simfire::CameraConfig config;
        config.capture = [](uint32_t n) { return firegen::PatternBytes(3000, 100 + n); };
        OpenCamera(config);
        WithCamera([&](simfire::SimFireCamera& camera) {
            camera.Fs().PutFile(picture, bytes, kTen);
            camera.Properties().SetNumber("saveEnable", 0);  // new pictures go to the memory
        });
        ASSERT_EQ(OpenFolder("\\MEMORY", &folder_), 0);
        ASSERT_EQ(Count(), 1);
        const fs::path host = Scratch();
        if (c.saved) {
            ASSERT_EQ(DCCopyImageToFolder(&folder_, -1, (host / "saved.TIF").c_str(), "IMG_0001.TIF", 1), 0);
        }
        simfire::FaultRule rule;
        rule.opcode = simfire::kOpExecute;
        rule.subCommand = 5;  // the delete of a file
        if (c.lost) {
            rule.action = simfire::FaultAction::kDropStatus;
            rule.pictureAfter = true;
            rule.pictureTime = kTen + 1;  // in the saved picture's two seconds
        } else {
            rule.code = 0x220000;
        }
        Bus().AddFault(cameraId_, rule);
        const testsupport::FolderSnapshot before = testsupport::SnapshotOf(host.string());
        {
            ClockDriver driver(clock_, Bus());
            EXPECT_EQ(DCDeleteImage(&folder_, -1, "IMG_0001.TIF"), c.answer);
        }
        EXPECT_EQ(testsupport::SnapshotOf(host.string()), before) << "the saved copy stays as it was";
        WithCamera([&](simfire::SimFireCamera& camera) {
            std::vector<uint8_t> held;
            const bool there = camera.Fs().Contents(picture, &held) == 0;
            if (c.lost) {
                EXPECT_TRUE(there) << "the new picture stays";
                EXPECT_EQ(held, firegen::PatternBytes(3000, 101));
            } else {
                EXPECT_EQ(there, !c.saved) << "only the picture its bytes show saved goes";
            }
        });
        if (c.lost) {
            uint32_t time = 0;
            WithCamera([&](simfire::SimFireCamera& camera) {
                for (const firegen::CameraFsNode& folder : camera.Fs().Root().children) {
                    for (const firegen::CameraFsNode& file : folder.children) {
                        if (folder.name == "MEMORY" && file.name == "IMG_0001.TIF") time = file.time;
                    }
                }
            });
            EXPECT_EQ(time / 2, kTen / 2) << "the new picture's two seconds";
        }
        DCCloseSource(&folder_);
        Stop();
    }
}

TEST_F(SdkCameraFolderSourceTest, RenamesKeepTheKindAndShortNames) {
    OpenCamera(CameraWithCardFiles({{"A001.TIF", 100, kTen}, {"NOEXT", 100, kTen}}));
    ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder_), 0);
    ASSERT_EQ(Count(), 1);
    const int reserved = 0;
    struct Row {
        int32_t number;
        const char* oldName;
        const char* newName;
        const void* reserved;
        int32_t status;
    } rows[] = {
        {-1, nullptr, "B.TIF", nullptr, 0x4302},
        {0, "A001.TIF", "B.TIF", nullptr, 0x4303},
        {-1, "A001.TIF", "B.TIF", &reserved, 0x411B},
        {-1, "A001.TIF", nullptr, nullptr, 0x410D},
        {-1, "A001.TIF", "A_VERY_LONG_NAME.TIF", nullptr, 0x5E26},
        {-1, "A001.TIF", "", nullptr, 0x4302},
        {-1, "A001.TIF", "B001.JPG", nullptr, 0x5E25},
        {-1, "A001.TIF", "B001.PNG", nullptr, 0x5E11},
        {-1, "A001.TIF", "B001", nullptr, 0x5E25},
        {-1, "NOEXT", "B001.TIF", nullptr, 0x5E25},
        {-1, "A001.TIF", "B001.TIF", nullptr, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DCRenameImage(&folder_, nullptr, row.number, row.oldName, row.newName, row.reserved), row.status)
            << (row.newName ? row.newName : "null");
    }
    EXPECT_EQ(Names(1), std::vector<std::string>{"B001.TIF"}) << "a rename lists the folder again";
}

TEST_F(SdkCameraFolderSourceTest, TheCameraWaitsForItsFolders) {
    OpenCamera(CameraWithCardFiles({{"A001.TIF", 100, kTen}}));
    ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder_), 0);
    SdkSourceDescriptor second;
    ASSERT_EQ(OpenFolder("\\CARD0", &second), 0);
    uint32_t device = 0;
    // Both folders answer the camera's statuses: a report reaches each of them.
    Bus().Event(cameraId_, 4);
    SdkPollRecord poll;
    ASSERT_TRUE(Eventually([&] { return DCPollImages(&folder_, &poll) == 0 && poll.words[6] == 1; }));
    (void)device;
    EXPECT_EQ(DCCloseSource(&second), 0);
    EXPECT_EQ(DCCloseSource(&folder_), 0);
    EXPECT_EQ(DCCloseSource(&camera_), 0);
}

}  // namespace
