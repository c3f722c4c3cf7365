#include "sim/scsi/ScsiStudio.h"

#include <cstdlib>
#include <mutex>

#include "sim/scsi/ScsiCameraSim.h"
#include "sim/scsi/ScsiScene.h"
#include "sim/scsi/SimScsiBus.h"

namespace ScsiStudio {

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* simulate = std::getenv("TETHRIX_SIMULATE");
        if (simulate == nullptr || *simulate == '\0') return;
        // The bus lives as long as the process, whenever (and whether) the client closes the SDK.
        static simscsi::SimScsiBus* bus = new simscsi::SimScsiBus();
        for (const simscsi::ScsiSceneCamera& camera : simscsi::ScsiScene::CamerasFor(simulate)) {
            while (bus->Adapters().size() <= camera.adapter) bus->AddAdapter("BT958 SIM");
            auto device = std::make_shared<simscsi::ScsiCameraSim>(camera.Config());
            if (camera.card) camera.FillCard(device->Card());
            std::vector<std::vector<uint8_t>> memory;
            for (uint32_t n = 1; n <= camera.memory; ++n) memory.push_back(camera.Chart(n));
            device->SetMemoryImages(std::move(memory));
            device->SetNoRoom(camera.faults.cardFull);
            bus->Attach(uint8_t(camera.adapter), uint8_t(camera.target), device);
            for (const simscsi::ScsiFaultRule& rule : camera.Faults()) bus->AddFault(rule);
        }
        platform::aspi::InstallBus(bus);
    });
}

}  // namespace ScsiStudio
