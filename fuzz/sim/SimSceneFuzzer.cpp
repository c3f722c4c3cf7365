// The scene-file readers of the simulated studio (plug-in bodies, the SDK's IEEE-1394 and
// SCSI cameras) on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "sim/plugins/core/SimScene.h"
#include "sim/scsi/ScsiScene.h"
#include "sim/studio/FireScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto cameras = qlnxsim::SimScene::Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& setup : cameras) {
        if (setup.cards < 0 || setup.cards > 2 || setup.maxMemoryImages < 1 || setup.maxMemoryImages > 16)
            __builtin_trap();
    }
    for (const auto& camera : simstudio::FireScene::Parse(std::string(reinterpret_cast<const char*>(data), size))) {
        if (camera.root.empty() || camera.root.size() > 16 || camera.sounds > camera.charts || camera.cards > 2)
            __builtin_trap();
    }
    // Every SCSI camera sits at an address of its own that the bus has.
    std::set<std::pair<uint32_t, int32_t>> addresses;
    for (const auto& camera : simscsi::ScsiScene::Parse(std::string(reinterpret_cast<const char*>(data), size))) {
        if (camera.adapter > 3 || camera.target < 0 || camera.target > 6 || camera.sounds > camera.charts ||
            camera.charts > 20 || camera.memory > 9 || camera.sensor > 2 || camera.model.empty() ||
            camera.model.size() > 16 || !addresses.insert({camera.adapter, camera.target}).second)
            __builtin_trap();
    }
    return 0;
}
