#include "sim/scsi/ScsiStudio.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "platform/Clock.h"
#include "sim/scsi/ScsiCalibrationFile.h"
#include "sim/scsi/ScsiCameraSim.h"
#include "sim/scsi/ScsiScene.h"
#include "sim/scsi/SimScsiBus.h"

namespace ScsiStudio {
namespace {

// The computer's local time as the camera's clock bytes: year since 1900, month, day, hour,
// minute, second.
std::array<uint8_t, 6> HostClockBytes() {
    const time_t now = static_cast<time_t>(Platform::WallSeconds());
    struct tm local {};
    if (localtime_r(&now, &local) == nullptr) return {101, 3, 1, 10, 0, 0};
    return {uint8_t(std::clamp(local.tm_year, 0, 255)),
            uint8_t(local.tm_mon + 1),
            uint8_t(local.tm_mday),
            uint8_t(local.tm_hour),
            uint8_t(local.tm_min),
            uint8_t(std::min(local.tm_sec, 59))};
}

}  // namespace

simscsi::SimScsiBus* BusFor(const char* simulate, simcache::PictureCache& cache) {
    if (simulate == nullptr || *simulate == '\0') return nullptr;
    const std::vector<simscsi::ScsiSceneCamera> cameras = simscsi::ScsiScene::CamerasFor(simulate);
    // Every camera's first charts at once: those kept from an earlier start are read back, the
    // others made side by side.
    std::vector<simcache::PictureRequest> requests;
    for (const simscsi::ScsiSceneCamera& camera : cameras) {
        for (const uint32_t n : camera.StartingCharts()) requests.push_back(camera.ChartRequest(n));
    }
    std::vector<simcache::Picture> charts = cache.GetAll(requests);
    auto next = charts.begin();
    auto take = [&next](uint32_t count) {
        std::vector<std::vector<uint8_t>> bytes;
        for (uint32_t i = 0; i < count; ++i, ++next) bytes.push_back((*next)->TakeBytes());
        return bytes;
    };
    // The bus lives as long as the process, whenever (and whether) the client closes the SDK;
    // no one reads what it or its cameras did, so they keep no record of it.
    auto* bus = new simscsi::SimScsiBus();
    bus->KeepTranscript(false);
    for (const simscsi::ScsiSceneCamera& camera : cameras) {
        while (bus->Adapters().size() <= camera.adapter) bus->AddAdapter("BT958 SIM");
        auto device = std::make_shared<simscsi::ScsiCameraSim>(camera.Config());
        device->KeepSelectors(false);
        device->SetMemoryImages(take(camera.memory));
        if (camera.card) camera.FillCard(device->Card(), take(camera.charts));
        device->SetNoRoom(camera.faults.cardFull);
        device->SetClock(HostClockBytes());
        bus->Attach(uint8_t(camera.adapter), uint8_t(camera.target), device);
        bus->SetRate(uint8_t(camera.adapter), uint8_t(camera.target), camera.bytesPerSecond);
        for (const simscsi::ScsiFaultRule& rule : camera.Faults()) bus->AddFault(rule);
        // What the body's software supplies for its pictures to develop.
        if (camera.NeedsCalibration())
            simscsi::ScsiCalibrationFile::Install(camera.CalibrationFolder(), camera.model, camera.colour);
    }
    return bus;
}

}  // namespace ScsiStudio
