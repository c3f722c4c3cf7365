// The fault keys of a scene's IEEE-1394 and SCSI camera lines, met through libtethrixsdk.so as an
// outside client meets them: a camera that leaves at the shutter or in the middle of a copy, answers
// busy, has a full card, fails a read or resets the bus. Whatever happens, no copy is left half
// written and a copy that succeeds holds the generator's bytes. Each case runs in a process of
// its own (the SDK puts its studio in place once per process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/scsi/ScsiScene.h"
#include "sim/studio/FireScene.h"
#include "tests/support/common/Eventually.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr SdkVersionRecord kVersion = {2, 1, 2, 0, 28};
constexpr const char* kChart = "TLX_0001.TIF";
// A chart of 512 x 512 is about 530 KB; opening the camera reads far less than the byte
// count of the read faults, so they strike in the middle of the chart's copy.
constexpr const char* kCamera = "fire model=TLXB2C root=TLX00042 charts=1 sounds=0 size=512x512 ";

struct FaultCase {
    const char* name;
    const char* keys;
    // What the client sees, with the camera open and its card folder open.
    std::function<void(SdkSourceDescriptor& camera, SdkSourceDescriptor& folder, const ScratchFolder& host,
                       const simstudio::FireSceneCamera& expected)>
        check;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.keys; }

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

size_t FileCount(const ScratchFolder& folder) {
    return size_t(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()));
}

int32_t PictureCount(SdkSourceDescriptor& folder) {
    SdkPollRecord poll{};
    return DCPollImages(&folder, &poll) == 0 ? poll.words[0] : -1;
}

void ExpectCameraGone(SdkSourceDescriptor& camera) {
    SdkPollRecord poll{};
    EXPECT_NE(DCPollImages(&camera, &poll), 0) << "the camera left the bus";
}

// The first camera of `kind` on the studio's bus, opened.
void OpenFirstCamera(uint32_t kind, SdkSourceDescriptor& camera) {
    std::memset(&camera, 0, sizeof camera);
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = kind;
    ASSERT_EQ(DCFindFirstCamera(&camera), 0);
    ASSERT_EQ(DCOpenSource(&camera), 0);
}

void CloseDriver() {
    while (DCCloseDriver() == 0) {
    }
    unsetenv("TETHRIX_SIMULATE");
}

// Every host folder holds an earlier picture before the fault.
constexpr const char* kEarlierName = "EARLIER.TIF";
constexpr const char* kEarlierBytes = "a picture saved before the fault";

void SaveEarlierPicture(const ScratchFolder& host) { host.Write(kEarlierName, kEarlierBytes); }

// The host folder holds what it held before the fault, byte for byte, and nothing else.
void ExpectNoCopy(const ScratchFolder& host) {
    EXPECT_EQ(FileCount(host), 1u) << "no half-written copy is left";
    const std::string earlier = kEarlierBytes;
    EXPECT_EQ(FileBytes(host / kEarlierName), std::vector<uint8_t>(earlier.begin(), earlier.end()))
        << "the earlier picture is as it was";
}

void ExpectCopied(SdkSourceDescriptor& folder, const ScratchFolder& host, const simstudio::FireSceneCamera& expected) {
    ASSERT_EQ(DCCopyImageToFolder(&folder, 0, host.Path().c_str(), nullptr, 1), 0);
    EXPECT_EQ(FileBytes(host / kChart), expected.Chart(1));
}

const FaultCase kCases[] = {
    {"UnplugAtTheShutter", "unplug=shutter",
     [](auto& camera, auto& folder, auto&, auto&) {
         EXPECT_NE(DCCaptureImage(&camera), 0);
         ExpectCameraGone(camera);
         (void)folder;
     }},
    {"UnplugInTheMiddleOfACopy", "unplug=200000",
     [](auto& camera, auto& folder, auto& host, auto&) {
         EXPECT_NE(DCCopyImageToFolder(&folder, 0, host.Path().c_str(), nullptr, 1), 0);
         ExpectNoCopy(host);
         ExpectCameraGone(camera);
     }},
    {"BusyOnceThenThePicture", "busy=1",
     [](auto& camera, auto& folder, auto&, auto&) {
         EXPECT_EQ(DCCaptureImage(&camera), 0) << "a busy camera is asked again";
         // The picture reaches the card on the camera's own threads.
         SdkPollRecord poll{};
         EXPECT_TRUE(testsupport::Eventually([&] {
             return DCPollImages(&camera, &poll) == 0 && PictureCount(folder) == 2;
         })) << "the picture reaches the card";
     }},
    {"AFullCardRefusesThePicture", "cardfull=1",
     [](auto& camera, auto& folder, auto&, auto&) {
         SdkPollRecord poll{};
         ASSERT_EQ(DCPollImages(&camera, &poll), 0);
         EXPECT_EQ(poll.words[9], 1) << "the card is full";
         EXPECT_EQ(poll.words[1], 0) << "no picture fits";
         EXPECT_NE(DCCaptureImage(&camera), 0);
         EXPECT_EQ(PictureCount(folder), 1);
     }},
    {"AFailedReadFailsTheCopyOnce", "readfail=200000",
     [](auto&, auto& folder, auto& host, auto& expected) {
         EXPECT_NE(DCCopyImageToFolder(&folder, 0, host.Path().c_str(), nullptr, 1), 0);
         ExpectNoCopy(host);
         ExpectCopied(folder, host, expected);
     }},
    {"ABusResetInTheMiddleOfACopy", "reset=200000",
     [](auto&, auto& folder, auto& host, auto& expected) { ExpectCopied(folder, host, expected); }},
};

class StudioFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(StudioFaults, TheClientMeetsTheFaultAndLosesNothing) {
    const FaultCase& c = GetParam();
    ScratchFolder work;
    const std::string line = std::string(kCamera) + c.keys + "\n";
    const std::string scene = work.Write("faults.scene", line);
    const std::vector<simstudio::FireSceneCamera> parsed = simstudio::FireScene::Parse(line);
    ASSERT_EQ(parsed.size(), 1u) << line;
    setenv("TETHRIX_SIMULATE", scene.c_str(), 1);
    const int32_t opened = DCOpenDriver(&kVersion, DC_OPEN_WITH_FIRE_MANAGER);
    ASSERT_TRUE(opened == DC_STATUS_OPENED_WITH_DEFAULTS || opened == DC_STATUS_OPENED_WITH_PROFILE) << opened;

    SdkSourceDescriptor camera;
    ASSERT_NO_FATAL_FAILURE(OpenFirstCamera(DC_CAMERA_KIND_FIRE, camera));
    SdkSourceDescriptor folder;
    std::memset(&folder, 0, sizeof folder);
    folder.type = DC_DESCRIPTOR_CAMERA_FOLDER;
    std::strncpy(folder.location.path, "CARD0\\100TLX\\", sizeof folder.location.path - 1);
    ASSERT_EQ(DCOpenCameraFolder(&camera, &folder), 0);
    ASSERT_EQ(PictureCount(folder), 1);

    const ScratchFolder host;
    SaveEarlierPicture(host);
    c.check(camera, folder, host, parsed.front());

    EXPECT_EQ(DCCloseSource(&folder), 0);
    EXPECT_EQ(DCCloseSource(&camera), 0);
    CloseDriver();
}

INSTANTIATE_TEST_SUITE_P(SceneKeys, StudioFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The SCSI camera: a chart of sensor 0 is 1.3 MB, and opening the camera reads its card's
// tables, far less than the byte counts below.
constexpr const char* kScsiCamera = "scsi model=TLXE3 charts=1 sounds=0 ";

struct ScsiFaultCase {
    const char* name;
    const char* keys;
    std::function<void(SdkSourceDescriptor& camera, const ScratchFolder& host,
                       const simscsi::ScsiSceneCamera& expected)>
        check;
};

void PrintTo(const ScsiFaultCase& c, std::ostream* out) { *out << c.keys; }

int32_t ScsiPictures(SdkSourceDescriptor& camera) {
    SdkPollRecord poll{};
    return DCPollImages(&camera, &poll) == 0 ? poll.words[0] : -1;
}

void ExpectScsiCopied(SdkSourceDescriptor& camera, const ScratchFolder& host,
                      const simscsi::ScsiSceneCamera& expected) {
    ASSERT_EQ(DCCopyImageToFolder(&camera, 0, host.Path().c_str(), nullptr, 1), 0);
    EXPECT_EQ(FileBytes(host / simscsi::ScsiSceneCamera::ChartName(1)), expected.Chart(1));
}

const ScsiFaultCase kScsiCases[] = {
    {"UnplugAtTheShutter", "unplug=shutter",
     [](auto& camera, auto&, auto&) {
         EXPECT_NE(DCCaptureImage(&camera), 0);
         ExpectCameraGone(camera);
     }},
    {"UnplugInTheMiddleOfACopy", "unplug=300000",
     [](auto& camera, auto& host, auto&) {
         EXPECT_NE(DCCopyImageToFolder(&camera, 0, host.Path().c_str(), nullptr, 1), 0);
         ExpectNoCopy(host);
         ExpectCameraGone(camera);
     }},
    {"BusyOnceAtTheTrigger", "busy=1",
     [](auto& camera, auto&, auto&) {
         const int32_t before = ScsiPictures(camera);
         const int32_t status = DCCaptureImage(&camera);
         EXPECT_EQ(ScsiPictures(camera), before + (status == 0 ? 1 : 0)) << status;
     }},
    {"AFullCardRefusesThePicture", "cardfull=1",
     [](auto& camera, auto&, auto&) {
         const int32_t before = ScsiPictures(camera);
         EXPECT_NE(DCCaptureImage(&camera), 0);
         EXPECT_EQ(ScsiPictures(camera), before);
     }},
    {"AFailedReadFailsTheCopyOnce", "readfail=300000",
     [](auto& camera, auto& host, auto& expected) {
         EXPECT_NE(DCCopyImageToFolder(&camera, 0, host.Path().c_str(), nullptr, 1), 0);
         ExpectNoCopy(host);
         ExpectScsiCopied(camera, host, expected);
     }},
    {"ABusResetInTheMiddleOfACopy", "reset=300000",
     [](auto& camera, auto& host, auto& expected) {
         const int32_t status = DCCopyImageToFolder(&camera, 0, host.Path().c_str(), nullptr, 1);
         if (status != 0) ExpectNoCopy(host);
         ExpectScsiCopied(camera, host, expected);
     }},
};

class ScsiStudioFaults : public ::testing::TestWithParam<ScsiFaultCase> {};

TEST_P(ScsiStudioFaults, TheClientMeetsTheFaultAndLosesNothing) {
    const ScsiFaultCase& c = GetParam();
    ScratchFolder work;
    const std::string line = std::string(kScsiCamera) + c.keys + "\n";
    const std::string scene = work.Write("faults.scene", line);
    const std::vector<simscsi::ScsiSceneCamera> parsed = simscsi::ScsiScene::Parse(line);
    ASSERT_EQ(parsed.size(), 1u) << line;
    setenv("TETHRIX_SIMULATE", scene.c_str(), 1);
    ASSERT_EQ(DCOpenDriver(&kVersion, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);

    SdkSourceDescriptor camera;
    ASSERT_NO_FATAL_FAILURE(OpenFirstCamera(DC_CAMERA_KIND_SCSI, camera));

    const ScratchFolder host;
    SaveEarlierPicture(host);
    c.check(camera, host, parsed.front());

    EXPECT_EQ(DCCloseSource(&camera), 0);
    CloseDriver();
}

INSTANTIATE_TEST_SUITE_P(SceneKeys, ScsiStudioFaults, ::testing::ValuesIn(kScsiCases),
                         [](const ::testing::TestParamInfo<ScsiFaultCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
