// An outside client of libtethrixsdk.so on the simulated studio (TETHRIX_SIMULATE naming the
// default studio with small pictures, sim/plugins/scenes/quick.scene),
// through the public header only: find the IEEE-1394 camera, open it, read and set
// properties, take a picture, open its card folder, copy every image with its sound to the
// computer, rename and delete one, and format the card. The expected bytes come from the
// fixture generators, never from the SDK.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/hostfix/WavWriter.h"
#include "sim/studio/FireScene.h"
#include "tests/support/common/Eventually.h"

namespace {

namespace fs = std::filesystem;

struct Events {
    std::vector<int32_t> seen;
};

int32_t OnEvent(int32_t event, void* user) {
    static_cast<Events*>(user)->seen.push_back(event);
    return 0;
}

struct Progress {
    std::vector<int32_t> states;
    std::vector<int32_t> percents;
};

int32_t OnProgress(int32_t state, int32_t percent, int32_t, void* user) {
    auto* progress = static_cast<Progress*>(user);
    progress->states.push_back(state);
    progress->percents.push_back(percent);
    return 1;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

SdkSourceDescriptor CameraDescriptor(Events* events) {
    SdkSourceDescriptor camera;
    std::memset(&camera, 0, sizeof camera);
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = DC_CAMERA_KIND_FIRE;
    camera.eventCallback = &OnEvent;
    camera.eventUser = events;
    return camera;
}

SdkSourceDescriptor FolderDescriptor(const char* path) {
    SdkSourceDescriptor folder;
    std::memset(&folder, 0, sizeof folder);
    folder.type = DC_DESCRIPTOR_CAMERA_FOLDER;
    std::strncpy(folder.location.path, path, sizeof folder.location.path - 1);
    return folder;
}

// Polls until the camera's change report (word 6) arrives; the camera's statuses reach the
// SDK on its own threads.
bool PollUntilChanged(SdkSourceDescriptor* source, SdkPollRecord* poll) {
    return testsupport::Eventually([&] { return DCPollImages(source, poll) == 0 && poll->words[6] != 0; });
}

std::vector<std::string> ImageNames(SdkSourceDescriptor* folder, int32_t count) {
    std::vector<std::string> names;
    for (int32_t number = 0; number < count; ++number) {
        char name[DC_IMAGE_NAME_BUFFER_SIZE] = {};
        EXPECT_EQ(DCGetImageName(folder, number, name), 0);
        names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(FireStudioRoad, FindOpenConfigureCaptureCopyRenameDeleteFormat) {
    const std::vector<simstudio::FireSceneCamera> scene =
        simstudio::FireScene::CamerasFor(std::getenv("TETHRIX_SIMULATE"));
    ASSERT_EQ(scene.size(), 1u);
    const simstudio::FireSceneCamera& expected = scene.front();
    const fs::path host = fs::temp_directory_path() / ("tethrix-studio-road-" + std::to_string(getpid()));
    fs::remove_all(host);
    fs::create_directories(host);
    const SdkVersionRecord version = {2, 1, 2, 0, 28};
    const int32_t opened = DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER);
    ASSERT_TRUE(opened == DC_STATUS_OPENED_WITH_DEFAULTS || opened == DC_STATUS_OPENED_WITH_PROFILE) << opened;

    // Find and open the camera.
    Events events;
    SdkSourceDescriptor camera = CameraDescriptor(&events);
    ASSERT_EQ(DCFindFirstCamera(&camera), 0);
    EXPECT_EQ(camera.location.fire.count, 1);
    ASSERT_EQ(DCOpenSource(&camera), 0);
    EXPECT_EQ(std::string(camera.modelName, strnlen(camera.modelName, 16)), "TLXB2C");
    EXPECT_EQ(std::string(camera.identification), "TLX00042");
    EXPECT_EQ(camera.family, 1);
    EXPECT_EQ(camera.modelId, 14);
    SdkSourceDescriptor probe = CameraDescriptor(nullptr);
    ASSERT_EQ(DCFindFirstCamera(&probe), 0);
    EXPECT_EQ(DCFindNextCamera(&probe), 0x5E0F) << "one camera in the studio";
    SdkSourceDescriptor scsi = CameraDescriptor(nullptr);
    scsi.kind = DC_CAMERA_KIND_SCSI;
    EXPECT_EQ(DCFindFirstCamera(&scsi), DC_STATUS_SOURCE_NOT_OPEN) << "the studio's SCSI bus has no adapter";

    // Properties: the list, one by name, a value set and read back.
    uint32_t bytes = 0;
    void* first = nullptr;
    ASSERT_EQ(DCGetPropertyList(&camera, &bytes, &first), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(static_cast<SdkPropertyRecord*>(first)->key, "Storage") << "the list opens with its first group";
    SdkPropertyRecord clock;
    std::memset(&clock, 0, sizeof clock);
    std::strcpy(clock.key, "clockSec");
    ASSERT_EQ(DCGetPropertyStructByName(&camera, &clock), 0);
    const int32_t seconds = 1234567;
    ASSERT_EQ(DCSetProperty(&camera, clock.id, 4, &seconds), 0);
    int32_t readBack = 0;
    ASSERT_EQ(DCGetProperty(&camera, clock.id, 4, &readBack), 0);
    EXPECT_EQ(readBack, seconds);
    uint8_t oneByte = 0;
    EXPECT_EQ(DCGetProperty(&camera, clock.id, 1, &oneByte), 0x5E21);
    SdkPollRecord poll;
    ASSERT_EQ(DCPollImages(&camera, &poll), 0);
    EXPECT_EQ(poll.words[7], 1) << "a card is in";
    EXPECT_EQ(poll.words[1], 250) << "images that still fit";

    // A picture: a new test chart on CARD0 and the contents event.
    ASSERT_EQ(DCCaptureImage(&camera), 0);
    ASSERT_TRUE(PollUntilChanged(&camera, &poll));
    EXPECT_NE(std::find(events.seen.begin(), events.seen.end(), 4), events.seen.end());

    // The card folder: three charts and the new picture.
    SdkSourceDescriptor folder = FolderDescriptor("CARD0\\100TLX\\");
    ASSERT_EQ(DCOpenCameraFolder(&camera, &folder), 0);
    EXPECT_EQ(std::string(folder.identification), "TLX00042");
    ASSERT_EQ(DCPollImages(&folder, &poll), 0);
    ASSERT_EQ(poll.words[0], 4);
    const std::vector<std::string> names = ImageNames(&folder, 4);
    EXPECT_EQ(names, (std::vector<std::string>{"TLX_0001.TIF", "TLX_0002.TIF", "TLX_0003.TIF", "IMG_0001.TIF"}));

    // Copy every image with its sound; the bytes are the generator's.
    for (int32_t number = 0; number < 4; ++number) {
        ASSERT_EQ(DCCopyImageToFolder(&folder, number, host.c_str(), nullptr, 1), 0) << number;
    }
    for (uint32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(FileBytes(host / simstudio::FireSceneCamera::ChartName(n)), expected.Chart(n)) << n;
    }
    EXPECT_EQ(FileBytes(host / "IMG_0001.TIF"), expected.Chart(4));
    EXPECT_EQ(FileBytes(host / "TLX_0001.WAV"), hostfix::WavWriter::Build(4000, 8000, 1));
    EXPECT_EQ(std::distance(fs::directory_iterator(host), fs::directory_iterator()), 5);
    EXPECT_EQ(DCCopyImageToFolder(&folder, 0, host.c_str(), nullptr, 0), 80) << "never over an existing file";

    // Rename one, delete another (with its sound).
    EXPECT_EQ(DCRenameImage(&folder, nullptr, -1, "TLX_0002.TIF", "RENAMED.JPG", nullptr), 0x5E25);
    ASSERT_EQ(DCRenameImage(&folder, nullptr, -1, "TLX_0002.TIF", "RENAMED.TIF", nullptr), 0);
    ASSERT_EQ(DCDeleteImage(&folder, -1, "TLX_0001.TIF"), 0);
    // The folder lists itself again once the camera reports the change.
    ASSERT_TRUE(PollUntilChanged(&folder, &poll));
    ASSERT_EQ(poll.words[0], 3);
    const std::vector<std::string> after = ImageNames(&folder, 3);
    EXPECT_EQ(std::count(after.begin(), after.end(), "RENAMED.TIF"), 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), "TLX_0001.TIF"), 0);
    SdkFolderRecord record;
    ASSERT_EQ(DCFindFirstFolder(&camera, "\\CARD0", &record), 0);
    EXPECT_STREQ(record.name, "100TLX") << "the one folder level of the family";

    // Format: refused while a folder of the camera is open, then the card is empty.
    EXPECT_EQ(DCFormatCameraDisk(&camera), 0x5E10);
    ASSERT_EQ(DCCloseSource(&folder), 0);
    Progress progress;
    const DCProgressRecord record2 = {&OnProgress, &progress};
    ASSERT_EQ(DCFormatCameraDiskWithProgressCB(&camera, &record2), 0);
    ASSERT_GE(progress.states.size(), 2u);
    EXPECT_EQ(progress.states.front(), 0);
    EXPECT_EQ(progress.states.back(), 2);
    EXPECT_EQ(progress.percents.back(), 100);
    SdkSourceDescriptor again = FolderDescriptor("\\CARD0\\100TLX");
    ASSERT_EQ(DCOpenCameraFolder(&camera, &again), 0);
    ASSERT_EQ(DCPollImages(&again, &poll), 0);
    EXPECT_EQ(poll.words[0], 0) << "the format emptied the card";

    EXPECT_EQ(DCCloseSource(&camera), 0x5E10) << "a folder of the camera is open";
    ASSERT_EQ(DCPollImages(&again, &poll), 0) << "and stays usable";
    ASSERT_EQ(DCCloseSource(&again), 0);
    EXPECT_EQ(DCCloseSource(&camera), 0);
    EXPECT_EQ(DCCloseDriver(), 0);
    fs::remove_all(host);
}
