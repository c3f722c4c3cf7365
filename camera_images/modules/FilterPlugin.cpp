#include "camera_images/modules/FilterPlugin.h"

#include "platform/Modules.h"
#include "platform/colour/talvocms.h"

namespace PictavelCore {

namespace {

Platform::ModuleHandle ModuleOf(QvFiltHandle handle) {
    const auto* record = static_cast<const FilterModuleRecord*>(lockBuffer(handle));
    if (!record) return 0;
    const auto module = static_cast<Platform::ModuleHandle>(record->module);
    unlockBuffer(handle);
    return module;
}

template <class Fn>
bool ResolvePluginEntry(QvFiltHandle handle, const char* name, Fn& entry) {
    entry = reinterpret_cast<Fn>(FilterPluginEntry(handle, name));
    return entry != nullptr;
}

bool ResolveAll(QvFiltHandle handle, FilterPluginProcs& p) {
    return ResolvePluginEntry(handle, "QvFiltSetup", p.setup) &&
           ResolvePluginEntry(handle, "QvFiltRectangles", p.rectangles) &&
           ResolvePluginEntry(handle, "QvFiltClose", p.close) &&
           ResolvePluginEntry(handle, "QvFiltStripBegin", p.stripBegin) &&
           ResolvePluginEntry(handle, "QvFiltStripEnd", p.stripEnd) &&
           ResolvePluginEntry(handle, "QvFiltProcess", p.process);
}

}  // namespace

int32_t OpenPluginModule(const char* name, QvFiltHandle* handle) {
    *handle = 0;
    const Platform::ModuleHandle module = name ? Platform::LoadLibrary(name) : 0;
    if (module == 0) return kFilterModuleNotLoaded;
    const uint32_t buffer = allocBufferHandle(sizeof(FilterModuleRecord));
    auto* record = buffer ? static_cast<FilterModuleRecord*>(lockBuffer(buffer)) : nullptr;
    if (!record) {
        if (buffer) freeBuffer(buffer);
        Platform::FreeLibrary(module);
        return kFilterNoBuffer;
    }
    *record = FilterModuleRecord{module, 0, module};
    unlockBuffer(buffer);
    *handle = buffer;
    return kFilterModuleOpened;
}

int32_t ClosePluginModule(QvFiltHandle handle) {
    const Platform::ModuleHandle module = ModuleOf(handle);
    const bool freed = module != 0 && Platform::FreeLibrary(module);
    freeBuffer(handle);
    return freed ? kFilterModuleOpened : kFilterModuleNotFreed;
}

int32_t MapFilterStatus(int32_t status) {
    switch (status) {
        case 10:
            return 1;
        case 11:
            return -1;
        case 12:
            return 2066;
        case 13:
            return 2064;
        case 14:
            return 2077;
        case 15:
            return 2075;
        case 16:
            return 2076;
        case 17:
            return 2078;
        default:
            return status;
    }
}

void* FilterPluginEntry(QvFiltHandle handle, const char* name) {
    const Platform::ModuleHandle module = ModuleOf(handle);
    return module ? Platform::GetProcAddress(module, name) : nullptr;
}

int32_t LoadFilterPlugin(const char* name, QvFiltHandle* handle, FilterPluginProcs* procs, FilterInfo* info) {
    const int32_t opened = OpenPluginModule(name, handle);
    if (opened != kFilterModuleOpened) return MapFilterStatus(opened);
    *procs = FilterPluginProcs();
    auto getInfo = reinterpret_cast<QvFiltGetInfoPrivFn>(FilterPluginEntry(*handle, "QvFiltGetInfoPriv"));
    const int32_t answer = getInfo ? getInfo(*handle, info->data()) : 0;
    if (getInfo && ResolveAll(*handle, *procs)) return answer;
    ClosePluginModule(*handle);
    *handle = 0;
    *procs = FilterPluginProcs();
    return kFilterEntryMissing;
}

int32_t UnloadFilterPlugin(QvFiltHandle handle) {
    if (auto unload = reinterpret_cast<QvFiltUnloadPluginFn>(FilterPluginEntry(handle, "QvFiltUnloadPlugin"))) {
        unload(handle);
    }
    return MapFilterStatus(ClosePluginModule(handle));
}

}  // namespace PictavelCore
