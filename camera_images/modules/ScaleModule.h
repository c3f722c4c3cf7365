#pragma once
// The process-wide scaling module "VmqScale": loaded when the image pool starts, unloaded when
// it ends, and used by every ScaleFilter in between.
#include <cstdint>

#include "camera_images/modules/FilterPlugin.h"

namespace PictavelCore {

class ScaleModule {
public:
    static constexpr const char* kModuleName = "VmqScale";
    static constexpr int32_t kNotFound = 2800;
    static constexpr int32_t kLoadFailed = 2801;

    // The process-wide module while the image pool has it, else null.
    static ScaleModule* Global();
    // Makes the process-wide module the global one (not loaded yet) and answers it.
    static ScaleModule* Create();
    // Forgets the global module.
    static void Forget();

    ScaleModule() = default;
    ScaleModule(const ScaleModule&) = delete;
    ScaleModule& operator=(const ScaleModule&) = delete;

    // 0; 2800 when the module is not found; 2801 when it is loaded already or does not bind.
    int32_t Load();
    // 0; 2801 when nothing is loaded or the module does not unload.
    int32_t Unload();

    bool IsLoaded() const { return handle_ != 0; }
    QvFiltHandle GetHandle() const { return handle_; }
    // The entry points while loaded, else null.
    const FilterPluginProcs* GetProcs() const { return handle_ ? &procs_ : nullptr; }

private:
    void Clear();

    QvFiltHandle handle_ = 0;
    FilterPluginProcs procs_;
    FilterInfo info_{};
};

}  // namespace PictavelCore
