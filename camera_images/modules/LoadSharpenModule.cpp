#include "camera_images/modules/LoadSharpenModule.h"

#include "platform/LastError.h"
#include "platform/Modules.h"

namespace PictavelCore {

namespace {

template <class Fn>
bool ResolveModuleEntry(Platform::ModuleHandle module, const char* name, Fn& entry) {
    entry = reinterpret_cast<Fn>(Platform::GetProcAddress(module, name));
    return entry != nullptr;
}

// Every entry point in the module's order, the first missing one ending the walk.
bool ResolveAll(SharpenModuleProcs& p) {
    const Platform::ModuleHandle m = p.module;
    return ResolveModuleEntry(m, "QLNXSharpenInitializeLibrary", p.initializeLibrary) &&
           ResolveModuleEntry(m, "QLNXSharpenTerminateLibrary", p.terminateLibrary) &&
           ResolveModuleEntry(m, "QLNXSharpenCreateSharpenFilter", p.createSharpenFilter) &&
           ResolveModuleEntry(m, "QLNXSharpenReleaseFilter", p.releaseFilter) &&
           ResolveModuleEntry(m, "QLNXSharpenGetBufferSizes", p.getBufferSizes) &&
           ResolveModuleEntry(m, "QLNXSharpenSetStripRects", p.setStripRects) &&
           ResolveModuleEntry(m, "QLNXSharpenStrip", p.strip) &&
           ResolveModuleEntry(m, "QLNXSharpenGetAttributeInfo", p.getAttributeInfo) &&
           ResolveModuleEntry(m, "QLNXSharpenGetAttributeValue", p.getAttributeValue) &&
           ResolveModuleEntry(m, "QLNXSharpenSetAttributeValue", p.setAttributeValue) &&
           ResolveModuleEntry(m, "QLNXSharpenStripWithProgress", p.stripWithProgress);
}

}  // namespace

int32_t LoadSharpenModule(const char* fileName, SharpenModuleProcs* procs) {
    if (!fileName || !procs) return kSharpenBindNullArgument;
    *procs = SharpenModuleProcs();
    procs->module = Platform::LoadLibrary(fileName);
    if (procs->module == 0) return kSharpenBindNotLoaded;
    if (ResolveAll(*procs)) return 0;
    // A half-bound table is never left behind for the renderer.
    const auto status = static_cast<int32_t>(Platform::GetLastError());
    Platform::FreeLibrary(procs->module);
    *procs = SharpenModuleProcs();
    return status;
}

int32_t UnloadSharpenModule(SharpenModuleProcs* procs) {
    if (!procs) return kSharpenBindNullArgument;
    const Platform::ModuleHandle module = procs->module;
    *procs = SharpenModuleProcs();
    if (module == 0 || Platform::FreeLibrary(module)) return 0;
    const auto status = static_cast<int32_t>(Platform::GetLastError());
    return status != 0 ? status : 1;
}

}  // namespace PictavelCore
