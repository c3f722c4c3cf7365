#include "sim/studio/SdkStudio.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/LastError.h"
#include "sim/fire/SimFireBus.h"
#include "sim/scsi/ScsiStudio.h"
#include "sim/scsi/SimScsiBus.h"
#include "sim/studio/FireScene.h"

namespace SdkStudio {
namespace {

void InstallFireBus(const Platform::studio::HostLayer& host, const char* simulate) {
    const std::vector<simstudio::FireSceneCamera> cameras = simstudio::FireScene::CamerasFor(simulate);
    if (cameras.empty()) return;
    // Every camera is on the bus before the client first looks: charts kept from an earlier
    // start are read back, the others made side by side.
    std::vector<simfire::CameraConfig> configs = simstudio::FireScene::Configs(cameras);
    // The bus lives as long as the process: the cameras' status threads may use it until
    // the very end, whenever (and whether) the client closes the SDK. No one reads its
    // transcript, which would grow with every command.
    auto* bus = new simfire::SimFireBus();
    bus->KeepTranscript(false);
    for (simfire::CameraConfig& config : configs) bus->Plug(std::move(config));
    bus->StartLinkThread();
    host.installFireBus(bus);
}

constexpr uint32_t kErrorFunctionFailed = 1627;

uint32_t Failed(uint32_t status, const std::string& why) {
    Platform::OutputNotice("tethrix studio: the simulated studio could not be built: " + why);
    return status;
}

}  // namespace

bool Accepts(const Platform::studio::HostLayer* host) {
    return host != nullptr && host->size >= sizeof(Platform::studio::HostLayer) && host->installFireBus != nullptr &&
           host->installScsiBus != nullptr && host->clock != nullptr;
}

uint32_t Install(const Platform::studio::HostLayer* host, const char* simulate) {
    if (!Accepts(host)) return Platform::kErrorInvalidParameter;
    try {
        InstallFireBus(*host, simulate);
        if (simscsi::SimScsiBus* bus = ScsiStudio::BusFor(simulate)) host->installScsiBus(bus);
        return 0;
    } catch (const std::bad_alloc&) {
        return Failed(Platform::kErrorNotEnoughMemory, "out of memory");
    } catch (const std::exception& error) {
        return Failed(kErrorFunctionFailed, error.what());
    } catch (...) {
        return Failed(kErrorFunctionFailed, "an unknown error");
    }
}

}  // namespace SdkStudio
