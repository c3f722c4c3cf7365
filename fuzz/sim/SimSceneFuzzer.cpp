// The scene-file reader of the simulated studio on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/plugins/core/SimScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto cameras = qlnxsim::SimScene::Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& setup : cameras) {
        if (setup.cards < 0 || setup.cards > 2 || setup.maxMemoryImages < 1 || setup.maxMemoryImages > 16) __builtin_trap();
    }
    return 0;
}
