// Every IEEE-1394 model of the studio at its real sensor size, through libtethrixsdk.so as an
// outside client meets it: all twelve cameras of one scene are on the bus as soon as the driver
// is open, and one chart of each copies to the computer byte for byte and opens as an image of
// the sensor's size; the largest develops. The charts come from the studio's
// picture cache of the build (made once, then kept).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/StudioChart.h"
#include "sim/studio/FireScene.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

constexpr SdkVersionRecord kVersion = {2, 1, 2, 0, 28};
// The commands of an IEEE-1394 camera address 24 bits of a file.
constexpr size_t kLargestCameraFile = size_t{1} << 24;

const char* const kModels[] = {"TLXB1C", "ALT DXC", "TLXB2C", "ALT DYC", "TLXB2M", "TLXB1X",
                               "TLXA1C", "TLXA2C",  "TLXC1C", "TLXC2C",  "TLXC2M", "TLXC1X"};
// Developing decodes the whole stored mosaic, which takes a while at real size: the largest
// chart develops (small charts of every family develop in StudioChartColourTest).
const std::set<std::string> kDeveloped = {"TLXC2M"};

// A whole file in one read: real-size charts are megabytes.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(file ? static_cast<size_t>(file.tellg()) : 0);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// One camera line a model, each its own root, one chart on the card and no sound.
std::string SceneOfEveryModel() {
    std::string scene;
    int root = 0;
    for (const char* model : kModels)
        scene +=
            std::string("fire model=\"") + model + "\" root=TLXROOT" + std::to_string(++root) + " charts=1 sounds=0\n";
    return scene;
}

std::string ModelOf(const SdkSourceDescriptor& camera) {
    return std::string(camera.modelName, strnlen(camera.modelName, sizeof camera.modelName));
}

// Develops a small window of the chart's grey patch; the whole stored mosaic is decoded for it.
int32_t DevelopGreyPatch(SdkImageDescriptor& image, const std::string& model, std::vector<uint8_t>* pixels) {
    const rawgen::ChartRect patch = rawgen::StudioChart::GreyPatch(rawgen::StudioChart::RealSize(model));
    if (const int32_t status = DCSetImageType(&image, image.colorFlag != 0 ? 4 : 2)) return status;
    // The window lies in the net frame, behind the margin of 4 pixels, on even pixels.
    const SdkRect16 window{static_cast<uint16_t>((patch.left + patch.width / 2) & ~7u),
                           static_cast<uint16_t>((patch.top + patch.height / 2) & ~7u), 16, 16};
    if (const int32_t status = DCSetOutputWindow(&image, &window)) return status;
    StripSink sink(image.geometry.outputBytes);
    SdkImageBuffer record = sink.Record();
    const int32_t status = DCGetImage(&image, &record, nullptr);
    *pixels = sink.Joined();
    return status;
}

// Copies the chart of the camera's folder and opens it; a model that fails leaves the others
// to be tried.
void CopyAndOpenTheChart(SdkSourceDescriptor& folder, const simstudio::FireSceneCamera& line) {
    const rawgen::ChartSize sensor = rawgen::StudioChart::RealSize(line.model);
    EXPECT_EQ(line.PictureSize().width, sensor.width);
    const ScratchFolder host;
    ASSERT_EQ(DCCopyImageToFolder(&folder, 0, host.Path().c_str(), nullptr, 0), 0);
    const std::vector<uint8_t> copied = FileBytes(host / simstudio::FireSceneCamera::ChartName(1));
    EXPECT_LE(copied.size(), kLargestCameraFile);
    EXPECT_TRUE(copied == line.Chart(1)) << "the copy holds the camera's chart, " << copied.size() << " bytes";

    SdkImageDescriptor image;
    std::memset(&image, 0, sizeof image);
    ASSERT_EQ(DCOpenImage(&folder, 0, nullptr, &image), 0);
    // The image is the sensor's active area, within a margin of 4 pixels.
    EXPECT_EQ(image.geometry.width, sensor.width - 8);
    EXPECT_EQ(image.geometry.height, sensor.height - 8);
    if (kDeveloped.count(line.model) != 0) {
        std::vector<uint8_t> pixels;
        EXPECT_EQ(DevelopGreyPatch(image, line.model, &pixels), 0);
        EXPECT_EQ(pixels.size(), 16u * 16u * (image.colorFlag != 0 ? 3u : 1u));
    }
    EXPECT_EQ(DCCloseImage(&image), 0);
}

}  // namespace

TEST(StudioModels, EveryModelIsOnTheBusAtOnceAndItsRealSizeChartCopiesAndOpens) {
    ScratchFolder work;
    const std::string text = SceneOfEveryModel();
    const std::vector<simstudio::FireSceneCamera> scene = simstudio::FireScene::Parse(text);
    ASSERT_EQ(scene.size(), std::size(kModels));
    setenv("TETHRIX_SIMULATE", work.Write("models.scene", text).c_str(), 1);
    const int32_t opened = DCOpenDriver(&kVersion, DC_OPEN_WITH_FIRE_MANAGER);
    ASSERT_TRUE(opened == DC_STATUS_OPENED_WITH_DEFAULTS || opened == DC_STATUS_OPENED_WITH_PROFILE) << opened;

    // Every camera is there the moment the driver is open: nothing to wait for.
    std::vector<SdkSourceDescriptor> cameras(1);
    cameras[0].type = DC_DESCRIPTOR_CAMERA;
    cameras[0].kind = DC_CAMERA_KIND_FIRE;
    ASSERT_EQ(DCFindFirstCamera(&cameras[0]), 0) << "a camera is on the bus right after the driver opened";
    for (SdkSourceDescriptor next = cameras[0]; DCFindNextCamera(&next) == 0;) cameras.push_back(next);
    ASSERT_EQ(cameras.size(), std::size(kModels));

    std::map<std::string, const simstudio::FireSceneCamera*> expected;
    for (const simstudio::FireSceneCamera& camera : scene) expected[camera.model] = &camera;
    for (SdkSourceDescriptor& camera : cameras) {
        ASSERT_EQ(DCOpenSource(&camera), 0);
        const std::string model = ModelOf(camera);
        SCOPED_TRACE(model);
        ASSERT_EQ(expected.count(model), 1u);
        SdkSourceDescriptor folder;
        std::memset(&folder, 0, sizeof folder);
        folder.type = DC_DESCRIPTOR_CAMERA_FOLDER;
        std::strncpy(folder.location.path, "CARD0\\100TLX\\", sizeof folder.location.path - 1);
        ASSERT_EQ(DCOpenCameraFolder(&camera, &folder), 0);
        CopyAndOpenTheChart(folder, *expected[model]);
        EXPECT_EQ(DCCloseSource(&folder), 0);
        EXPECT_EQ(DCCloseSource(&camera), 0);
    }
    while (DCCloseDriver() == 0) {
    }
    unsetenv("TETHRIX_SIMULATE");
}
