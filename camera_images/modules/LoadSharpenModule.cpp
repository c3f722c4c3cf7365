#include "camera_images/modules/LoadSharpenModule.h"

#include "platform/LastError.h"
#include "platform/Modules.h"

namespace PictavelCore {

namespace {

template <class Fn>
bool Resolve(platform::ModuleHandle module, const char* name, Fn& entry) {
    entry = reinterpret_cast<Fn>(platform::GetProcAddress(module, name));
    return entry != nullptr;
}

// Every entry point in the module's order, the first missing one ending the walk.
bool ResolveAll(SharpenModuleProcs& p) {
    const platform::ModuleHandle m = p.module;
    return Resolve(m, "QLNXSharpenInitializeLibrary", p.initializeLibrary) &&
           Resolve(m, "QLNXSharpenTerminateLibrary", p.terminateLibrary) &&
           Resolve(m, "QLNXSharpenCreateSharpenFilter", p.createSharpenFilter) &&
           Resolve(m, "QLNXSharpenReleaseFilter", p.releaseFilter) &&
           Resolve(m, "QLNXSharpenGetBufferSizes", p.getBufferSizes) &&
           Resolve(m, "QLNXSharpenSetStripRects", p.setStripRects) && Resolve(m, "QLNXSharpenStrip", p.strip) &&
           Resolve(m, "QLNXSharpenGetAttributeInfo", p.getAttributeInfo) &&
           Resolve(m, "QLNXSharpenGetAttributeValue", p.getAttributeValue) &&
           Resolve(m, "QLNXSharpenSetAttributeValue", p.setAttributeValue) &&
           Resolve(m, "QLNXSharpenStripWithProgress", p.stripWithProgress);
}

}  // namespace

int32_t LoadSharpenModule(const char* fileName, SharpenModuleProcs* procs) {
    if (!fileName || !procs) return kSharpenBindNullArgument;
    *procs = SharpenModuleProcs();
    procs->module = platform::LoadLibrary(fileName);
    if (procs->module == 0) return kSharpenBindNotLoaded;
    if (ResolveAll(*procs)) return 0;
    // A half-bound table is never left behind for the renderer.
    const auto status = static_cast<int32_t>(platform::GetLastError());
    platform::FreeLibrary(procs->module);
    *procs = SharpenModuleProcs();
    return status;
}

int32_t UnloadSharpenModule(SharpenModuleProcs* procs) {
    if (!procs) return kSharpenBindNullArgument;
    const platform::ModuleHandle module = procs->module;
    *procs = SharpenModuleProcs();
    if (module == 0 || platform::FreeLibrary(module)) return 0;
    const auto status = static_cast<int32_t>(platform::GetLastError());
    return status != 0 ? status : 1;
}

}  // namespace PictavelCore
