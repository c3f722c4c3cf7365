// One scene file gives every kind of simulated device: with TETHRIX_SIMULATE naming the shipped
// three-kinds scene, the camera-driver plug-in serves "TLX Zeta" and libtethrixsdk.so finds
// the IEEE-1394 camera "TLXB2C" and the SCSI camera with its generated card; without the
// variable none of them exists. Each test runs in a process of its own (see CMakeLists.txt),
// as the SDK installs its studio once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/client/SimPlugin.h"

namespace {

constexpr SdkVersionRecord kVersion = {2, 1, 2, 0, 28};
constexpr int32_t kNoScsiCamera = 0x5017;  // the SCSI search's end: no supported camera found

SdkSourceDescriptor CameraDescriptor(int32_t kind) {
    SdkSourceDescriptor camera;
    std::memset(&camera, 0, sizeof camera);
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = kind;
    return camera;
}

bool OpenDriver() {
    const int32_t opened = DCOpenDriver(&kVersion, DC_OPEN_WITH_FIRE_MANAGER);
    return opened == DC_STATUS_OPENED_WITH_DEFAULTS || opened == DC_STATUS_OPENED_WITH_PROFILE;
}

std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The names of the cameras the fourth-generation plug-in serves to a fresh session.
std::vector<std::string> PlugInCameraNames() {
    const qlnxsim::SimPlugin sim("TLXGen4Body.dll");
    const auto initialize = sim.Entry<QLNXInitializeProc>("QLNXInitialize");
    const auto terminate = sim.Entry<QLNXTerminateProc>("QLNXTerminate");
    const auto allocIterator = sim.Entry<QLNXAllocCameraIteratorProc>("QLNXAllocCameraIterator");
    const auto next = sim.Entry<QLNXIteratorNextProc>("QLNXIteratorNext");
    const auto value = sim.Entry<QLNXGetAttributeValueProc>("QLNXGetAttributeValue");
    std::vector<std::string> names;
    QLNXRef session = 0, iterator = 0, camera = 0;
    EXPECT_EQ(initialize(QLNX_MODE_CAMERAS, &session), 0);
    EXPECT_EQ(allocIterator(session, &iterator), 0);
    while (next(iterator, &camera) == 0) {
        char name[64] = {};
        int32_t room = sizeof name - 1;
        EXPECT_EQ(value(camera, QLNX_ATTR_CAMERA_NAME, &room, name), 0);
        names.push_back(name);
    }
    EXPECT_EQ(terminate(session), 0);
    return names;
}

}  // namespace

TEST(StudioScene, OneSceneFileGivesEveryKindOfDevice) {
    const char* scene = std::getenv("TETHRIX_SIMULATE");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(std::string(scene).find("three-kinds.scene"), std::string::npos) << scene;
    EXPECT_EQ(PlugInCameraNames(), std::vector<std::string>{"TLX Zeta"});

    ASSERT_TRUE(OpenDriver());
    SdkSourceDescriptor fire = CameraDescriptor(DC_CAMERA_KIND_FIRE);
    ASSERT_EQ(DCFindFirstCamera(&fire), 0);
    EXPECT_EQ(fire.location.fire.count, 1);
    ASSERT_EQ(DCOpenSource(&fire), 0);
    EXPECT_EQ(Field(fire.modelName, sizeof fire.modelName), "TLXB2C");
    EXPECT_EQ(Field(fire.identification, sizeof fire.identification), "TLX00042");
    EXPECT_EQ(DCCloseSource(&fire), 0);

    SdkSourceDescriptor scsi = CameraDescriptor(DC_CAMERA_KIND_SCSI);
    ASSERT_EQ(DCFindFirstCamera(&scsi), 0);
    EXPECT_EQ(Field(scsi.modelName, sizeof scsi.modelName), "TLXE3");
    EXPECT_EQ(scsi.location.scsi.adapter, 0);
    EXPECT_EQ(scsi.location.scsi.target, 2);
    SdkSourceDescriptor further = scsi;
    EXPECT_EQ(DCFindNextCamera(&further), kNoScsiCamera) << "one SCSI camera in the scene";
    ASSERT_EQ(DCOpenSource(&scsi), 0);
    char name[256] = {};
    ASSERT_EQ(DCGetImageName(&scsi, 2, name), 0) << "three charts on the generated card";
    EXPECT_STREQ(name, "IMG00003.TIF");
    EXPECT_EQ(DCCloseSource(&scsi), 0);
    EXPECT_EQ(DCCloseDriver(), 0);
}

TEST(StudioScene, WithoutTheVariableNoSimulatedDeviceExists) {
    unsetenv("TETHRIX_SIMULATE");
    EXPECT_TRUE(PlugInCameraNames().empty());

    ASSERT_TRUE(OpenDriver());
    SdkSourceDescriptor fire = CameraDescriptor(DC_CAMERA_KIND_FIRE);
    EXPECT_EQ(DCFindFirstCamera(&fire), DC_STATUS_NO_MORE);
    SdkSourceDescriptor scsi = CameraDescriptor(DC_CAMERA_KIND_SCSI);
    EXPECT_EQ(DCFindFirstCamera(&scsi), DC_STATUS_SOURCE_NOT_OPEN) << "no SCSI layer at all";
    EXPECT_EQ(DCCloseDriver(), 0);
}
