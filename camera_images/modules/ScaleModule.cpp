#include "camera_images/modules/ScaleModule.h"

#include <cstring>

namespace PictavelCore {

namespace {

ScaleModule* g_global = nullptr;

}  // namespace

ScaleModule* ScaleModule::Global() { return g_global; }

// One object serves the whole process: filters that outlive a close of the pool keep a valid
// object to ask, which answers that nothing is loaded.
ScaleModule* ScaleModule::Create() {
    static ScaleModule module;
    g_global = &module;
    return g_global;
}

void ScaleModule::Forget() { g_global = nullptr; }

int32_t ScaleModule::Load() {
    if (IsLoaded()) return kLoadFailed;
    char name[280] = {};
    std::strncpy(name, kModuleName, sizeof name - 1);
    const int32_t status = LoadFilterPlugin(name, &handle_, &procs_, &info_);
    if (status == 1) return 0;
    Clear();
    return status == 2075 ? kNotFound : kLoadFailed;
}

int32_t ScaleModule::Unload() {
    if (!IsLoaded()) return kLoadFailed;
    procs_.close(handle_);
    const int32_t status = UnloadFilterPlugin(handle_);
    Clear();
    return status == 1 ? 0 : kLoadFailed;
}

void ScaleModule::Clear() {
    handle_ = 0;
    procs_ = FilterPluginProcs();
    info_.fill(0);
}

}  // namespace PictavelCore
