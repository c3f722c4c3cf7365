#include "foundation/WinDLLModule.h"

namespace PictavelCore {

WinDLLModule::~WinDLLModule() { Unload(); }

bool WinDLLModule::Load() {
    if (!instance_) instance_ = platform::LoadLibrary(path_);
    return instance_ != 0;
}

bool WinDLLModule::Unload() {
    if (!instance_) return true;
    const platform::ModuleHandle instance = instance_;
    instance_ = 0;
    return platform::FreeLibrary(instance);
}

void* WinDLLModule::GetProc(const std::string& name) {
    if (!instance_) return nullptr;
    return platform::GetProcAddress(instance_, name.c_str());
}

}  // namespace PictavelCore
