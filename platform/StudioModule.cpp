#include "platform/StudioModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/DebugOutput.h"
#include "platform/Fw1394.h"
#include "platform/LastError.h"
#include "platform/Modules.h"

namespace Platform::studio {
namespace {

// The folder of the shared library this code was linked into (the SDK's): the studio module is
// installed beside it, so that a client in any folder finds it. Empty when the code is part of
// the program itself, whose folder the module path has already.
std::string OwnLibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnLibraryFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    std::error_code error;
    if (std::filesystem::equivalent(info.dli_fname, "/proc/self/exe", error) || error) return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

std::string SearchedFolders() {
    std::string folders;
    for (const std::string& folder : ModuleSearchPath()) folders += (folders.empty() ? "" : ", ") + folder;
    const std::string own = OwnLibraryFolder();
    if (!own.empty()) folders += ", " + own;
    return folders;
}

// On the module path first, then beside the SDK.
ModuleHandle LoadStudioModule() {
    const ModuleHandle module = LoadLibrary(kModuleName);
    if (module != 0) return module;
    const std::string own = OwnLibraryFolder();
    return own.empty() ? 0 : LoadLibrary(own + "/libTethrixStudio.so");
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
    const ModuleHandle module = LoadStudioModule();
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

}  // namespace Platform::studio
