#include "sim/studio/SdkStudio.h"

#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Fw1394.h"
#include "sim/fire/SimFireBus.h"
#include "sim/scsi/ScsiStudio.h"
#include "sim/studio/FireScene.h"

namespace SdkStudio {
namespace {

// Charts up to this many pixels are made at once; a camera with larger ones comes onto the bus
// when they are made, as a camera that is switched on, so that the client never waits for them.
constexpr uint64_t kPixelsMadeAtOnce = 1u << 20;

bool PlugsAtOnce(const simstudio::FireSceneCamera& camera) {
    const rawgen::ChartSize size = camera.PictureSize();
    return uint64_t{size.width} * size.height <= kPixelsMadeAtOnce;
}

void InstallFireBus() {
    const std::vector<simstudio::FireSceneCamera> cameras =
        simstudio::FireScene::CamerasFor(std::getenv("TETHRIX_SIMULATE"));
    if (cameras.empty()) return;
    // The bus lives as long as the process: the cameras' status threads may use it until
    // the very end, whenever (and whether) the client closes the SDK.
    auto* bus = new simfire::SimFireBus();
    std::vector<simstudio::FireSceneCamera> later;
    for (const simstudio::FireSceneCamera& camera : cameras) {
        if (PlugsAtOnce(camera)) bus->Plug(camera.Config());
        else later.push_back(camera);
    }
    bus->StartLinkThread();
    platform::fw1394::InstallBus(bus);
    if (later.empty()) return;
    std::thread([bus, later] {
        for (const simstudio::FireSceneCamera& camera : later) bus->Plug(camera.Config());
    }).detach();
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
