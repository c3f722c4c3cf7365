// The scene-file reader of the simulated studio on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/plugins/core/SimScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto cameras = qlnxsim::SimScene::Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& spec : cameras) {
        if (spec.cards < 0 || spec.cards > 2 || spec.maxMemoryImages < 1 || spec.maxMemoryImages > 16) __builtin_trap();
    }
    return 0;
}
