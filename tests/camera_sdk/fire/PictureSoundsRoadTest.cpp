// A picture and its sound from a folder of an IEEE-1394 camera to this computer and off the
// camera, through the exported functions, with the camera's faults while the sounds are
// listed. Every file on the camera and in the destination is kept before the fault and
// compared afterwards: nothing vanishes or changes that the step did not mean to change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "FireSourceFixture.h"

using namespace TethrixSdk;

namespace {

namespace fs = std::filesystem;
using simfire::FaultAction;
using simfire::FaultRule;
using Files = std::map<std::string, std::vector<uint8_t>>;

constexpr char kFolder[] = "TLX00042\\CARD0\\DCIM\\100\\";

class PictureSoundsRoadTest : public FireSourceFixture {
protected:
    ~PictureSoundsRoadTest() override {
        if (!host_.empty()) fs::remove_all(host_);
    }

    // A001.TIF with its sound five seconds later, then B002.TIF a minute on.
    void OpenCard() {
        OpenCamera(CameraWithCardFiles(
            {{"A001.TIF", 3000, kTen}, {"A001.WAV", 500, kTen + 5}, {"B002.TIF", 2000, kTen + 60}}));
        ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder_), 0);
        SdkPollRecord poll;
        ASSERT_EQ(DCPollImages(&folder_, &poll), 0);
        ASSERT_EQ(poll.words[0], 2);
        host_ = fs::temp_directory_path() / ("tethrix-picture-sounds-" + std::to_string(getpid()));
        fs::remove_all(host_);
        fs::create_directories(host_);
    }

    // The files of the card folder, by name.
    Files OnCamera() {
        Files files;
        WithCamera([&](simfire::SimFireCamera& c) {
            for (const char* name : {"A001.TIF", "A001.WAV", "A001B.WAV", "B002.TIF"}) {
                std::vector<uint8_t> bytes;
                if (c.Fs().Exists(kFolder + std::string(name)) &&
                    c.Fs().Contents(kFolder + std::string(name), &bytes) == 0) {
                    files[name] = bytes;
                }
            }
        });
        return files;
    }

    // Every file and folder below the destination, by its relative path.
    Files OnHost() {
        Files files;
        for (const auto& item : fs::recursive_directory_iterator(host_)) {
            std::ifstream file(item.path(), std::ios::binary);
            files[fs::relative(item.path(), host_).string()] =
                std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
        }
        return files;
    }

    static Files Without(Files files, const std::vector<std::string>& names) {
        for (const std::string& name : names) files.erase(name);
        return files;
    }

    SdkSourceDescriptor folder_{};
    fs::path host_;
};

// One transient fault of the camera while the sound list is built costs the picture nothing:
// the copy delivers the picture with its sound, and the delete then takes both.
TEST_F(PictureSoundsRoadTest, ATransientFaultWhileTheSoundsAreListedCostsNoSound) {
    struct Row {
        const char* what;
        FaultRule rule;
    };
    const Row rows[] = {
        {"a dropped status", simfire::ActionOn(0xE2, FaultAction::kDropStatus)},
        {"a status for another ORB", simfire::ActionOn(0xE2, FaultAction::kWrongOrbAddress)},
        {"busy nine times", simfire::CameraErrorOn(0xE0, 0x50000, 9)},
        {"an open refused once", simfire::CameraErrorOn(0xE0, 0x220000, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OpenCard();
        const Files camera = OnCamera();
        Bus().AddFault(cameraId_, row.rule);
        {
            ClockDriver driver(clock_, Bus());
            ASSERT_EQ(DCCopyImageToFolder(&folder_, 0, host_.c_str(), nullptr, 1), 0);
        }
        EXPECT_EQ(OnHost(), (Files{{"A001.TIF", camera.at("A001.TIF")}, {"A001.WAV", camera.at("A001.WAV")}}));
        EXPECT_EQ(OnCamera(), camera) << "a copy changes nothing on the camera";
        ASSERT_EQ(DCDeleteImage(&folder_, 0, nullptr), 0);
        EXPECT_EQ(OnCamera(), Without(camera, {"A001.TIF", "A001.WAV"}));
        Stop();
    }
}

// A sound list that cannot be built fails the copy, which leaves nothing behind, and the
// delete, which then takes nothing: a picture never leaves the camera without its sounds.
TEST_F(PictureSoundsRoadTest, ASoundListThatCannotBeBuiltFailsTheCopyAndTheDelete) {
    OpenCard();
    const Files camera = OnCamera();
    Bus().AddFault(cameraId_, simfire::CameraErrorOn(0xE0, 0x220000, 6));
    {
        ClockDriver driver(clock_, Bus());
        EXPECT_NE(DCCopyImageToFolder(&folder_, 0, host_.c_str(), nullptr, 1), 0);
        EXPECT_TRUE(OnHost().empty()) << "no picture without its sound, no partial file";
        EXPECT_NE(DCDeleteImage(&folder_, 0, nullptr), 0);
    }
    EXPECT_EQ(OnCamera(), camera);
}

// A delete after a copy takes the sounds that copy delivered and no other: one recorded after
// the copy, or one that a copy without sounds left behind, stays on the camera.
TEST_F(PictureSoundsRoadTest, ADeleteTakesOnlyTheSoundsThatTheCopyDelivered) {
    OpenCard();
    ASSERT_EQ(DCCopyImageToFolder(&folder_, 0, host_.c_str(), nullptr, 1), 0);
    WithCamera([](simfire::SimFireCamera& c) {
        c.Fs().PutFile(kFolder + std::string("A001B.WAV"), firegen::PatternBytes(300, 40), kTen + 10);
    });
    const Files camera = OnCamera();
    ASSERT_EQ(DCDeleteImage(&folder_, -1, "A001.TIF"), 0);
    EXPECT_EQ(OnCamera(), Without(camera, {"A001.TIF", "A001.WAV"})) << "the later sound stays";

    Stop();

    OpenCard();
    ASSERT_EQ(DCCopyImageToFolder(&folder_, 0, host_.c_str(), nullptr, 0), 0);
    const Files before = OnCamera();
    ASSERT_EQ(DCDeleteImage(&folder_, 0, nullptr), 0);
    EXPECT_EQ(OnCamera(), Without(before, {"A001.TIF"})) << "a copy without sounds delivered none";
}

// A delete whose sound the camera refuses keeps the picture with its sound: a note never stays
// on the camera without its picture, to be saved again beside the next one. The next delete
// takes both.
TEST_F(PictureSoundsRoadTest, APictureWhoseSoundCannotGoStaysWithItsSound) {
    OpenCard();
    const Files camera = OnCamera();
    ASSERT_EQ(DCCopyImageToFolder(&folder_, 0, (host_ / "IMG_0009.TIF").c_str(), nullptr, 1), 0);
    FaultRule soundDelete;
    soundDelete.subCommand = 5;  // the delete of a file: the sound goes first, asked twice
    soundDelete.code = 0x220000;
    soundDelete.times = 2;
    Bus().AddFault(cameraId_, soundDelete);
    EXPECT_NE(DCDeleteImage(&folder_, -1, "A001.TIF"), 0) << "the sound stayed: the delete failed";
    EXPECT_EQ(OnCamera(), camera) << "the picture stays with its sound";

    ASSERT_EQ(DCDeleteImage(&folder_, -1, "A001.TIF"), 0);
    EXPECT_EQ(OnCamera(), Without(camera, {"A001.TIF", "A001.WAV"}));
    SdkPollRecord poll;
    ASSERT_EQ(DCPollImages(&folder_, &poll), 0);
    ASSERT_EQ(poll.words[0], 1) << "B002.TIF is the only picture";
    const Files host = OnHost();
    ASSERT_EQ(DCCopyImageToFolder(&folder_, 0, (host_ / "IMG_0010.TIF").c_str(), nullptr, 1), 0);
    Files expected = host;
    expected["IMG_0010.TIF"] = camera.at("B002.TIF");
    EXPECT_EQ(OnHost(), expected) << "no IMG_0010.WAV";
}

// The camera deletes a picture but its answer is lost on the bus: asked again, it says the
// picture is not there, and the delete goes on with the picture's sound, which no later copy
// then takes for a note of another picture.
TEST_F(PictureSoundsRoadTest, ADeleteWhoseAnswerWasLostTakesThePicturesSoundAlong) {
    OpenCard();
    const Files camera = OnCamera();
    ASSERT_EQ(DCCopyImageToFolder(&folder_, 0, (host_ / "IMG_0009.TIF").c_str(), nullptr, 1), 0);
    FaultRule lost;
    lost.subCommand = 5;
    lost.occurrence = 3;  // the sound and its resource go first, then the picture: its answer is lost
    lost.action = FaultAction::kDropStatus;
    Bus().AddFault(cameraId_, lost);
    {
        ClockDriver driver(clock_, Bus());
        EXPECT_EQ(DCDeleteImage(&folder_, -1, "A001.TIF"), 0);
    }
    EXPECT_EQ(OnCamera(), Without(camera, {"A001.TIF", "A001.WAV"}));
}

// A picture copied under a name of the caller's has its sound beside it under that name; a
// sound that cannot be written there leaves no picture either, and nothing earlier changes.
TEST_F(PictureSoundsRoadTest, ThePicturesSoundLiesBesideItNamedAfterIt) {
    OpenCard();
    ASSERT_EQ(DCCopyImageToFolder(&folder_, 0, (host_ / "IMG_0007.TIF").c_str(), nullptr, 1), 0);
    const Files camera = OnCamera();
    EXPECT_EQ(OnHost(), (Files{{"IMG_0007.TIF", camera.at("A001.TIF")}, {"IMG_0007.WAV", camera.at("A001.WAV")}}));

    std::ofstream(host_ / "IMG_0008.WAV") << "an earlier note";
    const Files host = OnHost();
    EXPECT_EQ(DCCopyImageToFolder(&folder_, 0, (host_ / "IMG_0008.TIF").c_str(), nullptr, 1), 80);
    EXPECT_EQ(OnHost(), host);
    EXPECT_EQ(OnCamera(), camera);
}

}  // namespace
