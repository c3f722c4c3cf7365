// The SDK family on the SDK's own static core, over an empty simulated IEEE-1394 bus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "camera_core/CameraWerks.h"
#include "foundation/OrxErrp.h"
#include "platform/Modules.h"
#include "platform/NamedMutex.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "sim/fire/ScopedSimFireBus.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using TethrixCore::CameraWerks;

int32_t WerksCallErrorCode(void (CameraWerks::*call)()) {
    try {
        (CameraWerks::GetInstance()->*call)();
    } catch (const OrxErrp& error) {
        return error->GetCode();
    }
    return 0;
}

TEST(SdkSmoke, TheFamilyOpensListsNothingAndClosesOnce) {
    const std::string prefix = "tethrix-core-test-" + std::to_string(getpid());
    setenv("TETHRIX_IPC_PREFIX", prefix.c_str(), 1);
    simfire::ScopedSimFireBus bus;
    ScratchFolder noModules;
    Platform::ScopedModuleSearchPath search({noModules.Path()});
    ASSERT_EQ(DCCloseDriver(), DC_STATUS_INVALID) << "the SDK starts closed";

    EXPECT_EQ(WerksCallErrorCode(&CameraWerks::OpenDriver), 10401) << "no plug-in module is found";
    CameraWerks& root = *CameraWerks::GetInstance();
    EXPECT_TRUE(root.IsFamilyOpen(CameraWerks::kSdkFamily));
    EXPECT_EQ(WerksCallErrorCode(&CameraWerks::UpdateCameraList), 10402) << "the bus has no camera";
    EXPECT_EQ(root.GetCameraList().GetCount(), 0);

    // A second client of the SDK nests its own open inside the root's.
    const SdkVersionRecord version{2, 1, 2, 0, 28};
    ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER), 0);
    root.CloseDriver();
    EXPECT_FALSE(root.IsFamilyOpen(CameraWerks::kSdkFamily));
    root.CloseDriver();
    CameraWerks::DestroyInstance();
    EXPECT_EQ(DCCloseDriver(), 0) << "the root closed its own open once, and only that";
    EXPECT_EQ(DCCloseDriver(), DC_STATUS_INVALID);
    Platform::NamedMutex::RemoveForTesting("CindraMutex");
}

}  // namespace
