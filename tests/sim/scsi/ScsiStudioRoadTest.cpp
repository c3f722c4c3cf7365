// A client of the exported functions in the studio that TETHRIX_SIMULATE names: it finds the
// scene's SCSI camera, lists its card, copies every picture with its sounds and takes one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <tethrix_sdk.h>
#include "FolderFixture.h"
#include "sim/scsi/ScsiScene.h"

namespace {

TEST(ScsiStudioRoad, FindsListsCopiesAndCaptures) {
    hostfix::FolderFixture folder;
    const std::string scene = folder.PathOf("studio.scene");
    std::ofstream(scene) << "fire model=TLXB2C root=TLX00042 size=192x128\nscsi model=TLXE3 charts=2 sounds=1\n";
    setenv("TETHRIX_SIMULATE", scene.c_str(), 1);
    const SdkVersionRecord version{2, 1, 2, 0, 28};
    ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);

    SdkSourceDescriptor camera;
    std::memset(&camera, 0, sizeof camera);
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = DC_CAMERA_KIND_SCSI;
    ASSERT_EQ(DCFindFirstCamera(&camera), 0);
    EXPECT_STREQ(camera.modelName, "TLXE3");
    EXPECT_EQ(camera.location.scsi.target, 2);
    ASSERT_EQ(DCOpenSource(&camera), 0);
    char name[256];
    ASSERT_EQ(DCGetImageName(&camera, 1, name), 0);
    EXPECT_STREQ(name, "IMG00002.TIF");
    hostfix::FolderFixture copies;
    for (int32_t number = 0; number < 2; ++number) {
        ASSERT_EQ(DCCopyImageToFolder(&camera, number, copies.Path().c_str(), nullptr, 1), 0);
    }
    EXPECT_EQ(copies.Names(), (std::vector<std::string>{"IMG00001.TIF", "IMG00001.WAV", "IMG00002.TIF"}));
    simscsi::ScsiSceneCamera expected;
    EXPECT_EQ(copies.Read("IMG00002.TIF"), expected.Chart(2));

    ASSERT_EQ(DCCaptureImage(&camera), 0);
    SdkPollRecord poll{};
    ASSERT_EQ(DCPollImages(&camera, &poll), 0);
    EXPECT_EQ(poll.words[0], 3);
    EXPECT_EQ(poll.words[3], 1);
    ASSERT_EQ(DCCopyImageToFolder(&camera, 2, (copies.Path() + "/NEW.TIF").c_str(), nullptr, 0), 0);
    EXPECT_EQ(copies.Read("NEW.TIF"), expected.Chart(3));
    EXPECT_EQ(DCCloseSource(&camera), 0);
    EXPECT_EQ(DCCloseDriver(), 0);
    unsetenv("TETHRIX_SIMULATE");
}

}  // namespace
