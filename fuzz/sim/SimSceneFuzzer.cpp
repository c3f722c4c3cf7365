// The scene-file readers of the simulated studio (plug-in bodies and the SDK's cameras) on
// arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/plugins/core/SimScene.h"
#include "sim/studio/FireScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto cameras = qlnxsim::SimScene::Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& setup : cameras) {
        if (setup.cards < 0 || setup.cards > 2 || setup.maxMemoryImages < 1 || setup.maxMemoryImages > 16) __builtin_trap();
    }
    for (const auto& camera : simstudio::FireScene::Parse(std::string(reinterpret_cast<const char*>(data), size))) {
        if (camera.root.empty() || camera.root.size() > 16 || camera.sounds > camera.charts || camera.cards > 2)
            __builtin_trap();
    }
    return 0;
}
