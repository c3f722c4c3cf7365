#include "platform/StudioModule.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/Fw1394.h"
#include "platform/LastError.h"
#include "platform/Modules.h"

namespace platform::studio {
namespace {

std::string SearchedFolders() {
    std::string folders;
    for (const std::string& folder : ModuleSearchPath()) folders += (folders.empty() ? "" : ", ") + folder;
    return folders;
}

uint32_t Refused(uint32_t status, const std::string& why) {
    OutputNotice("tethrix studio: TETHRIX_SIMULATE is set, but " + why + ": no simulated device");
    return status;
}

}  // namespace

HostLayer ThisLayer() {
    HostLayer layer;
    layer.installFireBus = &fw1394::InstallBus;
    layer.installScsiBus = &aspi::InstallBus;
    layer.clock = &Clock::Current;
    return layer;
}

uint32_t LoadStudio(const char* scene) {
    const ModuleHandle module = LoadLibrary(kModuleName);
    if (module == 0) {
        return Refused(kErrorModNotFound, std::string("the studio module ") + kModuleName +
                                              " (libTethrixStudio.so) cannot be loaded from the module path (" +
                                              SearchedFolders() + "; TETHRIX_DEBUG=1 tells why)");
    }
    const auto install = reinterpret_cast<InstallEntry>(GetProcAddress(module, kInstallEntry));
    if (install == nullptr) {
        FreeLibrary(module);
        return Refused(kErrorProcNotFound, std::string("the studio module has no entry ") + kInstallEntry);
    }
    const HostLayer host = ThisLayer();
    const uint32_t status = install(&host, scene);
    if (status != 0) {
        return Refused(status, "the studio module failed to install (error " + std::to_string(status) + ")");
    }
    return 0;
}

uint32_t InstallOnce() {
    static std::once_flag once;
    static uint32_t status = 0;
    std::call_once(once, [] {
        const char* scene = std::getenv("TETHRIX_SIMULATE");
        if (scene != nullptr && *scene != '\0') status = LoadStudio(scene);
    });
    return status;
}

}  // namespace platform::studio
