#include "sim/studio/SdkStudio.h"

#include <cstdlib>
#include <mutex>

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
    // The bus lives as long as the process: the cameras' status threads may use it until
    // the very end, whenever (and whether) the client closes the SDK.
    auto* bus = new simfire::SimFireBus();
    for (const simstudio::FireSceneCamera& camera : cameras) bus->Plug(camera.Config());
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
