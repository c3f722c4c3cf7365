#include "sim/studio/SdkStudio.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/Fw1394.h"
#include "sim/fire/SimFireBus.h"
#include "sim/scsi/ScsiStudio.h"
#include "sim/studio/FireScene.h"

namespace SdkStudio {
namespace {

void InstallFireBus() {
    const std::vector<simstudio::FireSceneCamera> cameras =
        simstudio::FireScene::CamerasFor(std::getenv("TETHRIX_SIMULATE"));
    if (cameras.empty()) return;
    // Every camera is on the bus before the client first looks: charts kept from an earlier
    // start are read back, the others made side by side.
    std::vector<simfire::CameraConfig> configs = simstudio::FireScene::Configs(cameras);
    // The bus lives as long as the process: the cameras' status threads may use it until
    // the very end, whenever (and whether) the client closes the SDK.
    auto* bus = new simfire::SimFireBus();
    for (simfire::CameraConfig& config : configs) bus->Plug(std::move(config));
    bus->StartLinkThread();
    platform::fw1394::InstallBus(bus);
}

}  // namespace

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        InstallFireBus();
        ScsiStudio::InstallOnce();
    });
}

}  // namespace SdkStudio
