// The studio served from inside a program that links the SDK's static core (test programs that
// drive the simulators themselves): the loader finds the built-in module before any file, and
// the studio's buses go into the program's one platform layer, where the program reaches them.
#include <string>

#include "platform/Modules.h"
#include "platform/StudioModule.h"
#include "sim/studio/SdkStudio.h"

namespace {

struct InProcessStudio {
    InProcessStudio() {
        Platform::RegisterBuiltinModule(Platform::studio::kModuleName, [](const std::string& entry) -> void* {
            const Platform::studio::InstallEntry install = &SdkStudio::Install;
            return entry == Platform::studio::kInstallEntry ? reinterpret_cast<void*>(install) : nullptr;
        });
    }
} const kInProcessStudio;

}  // namespace
