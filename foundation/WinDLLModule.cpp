#include "foundation/WinDLLModule.h"

namespace PictavelCore {

WinDLLModule::~WinDLLModule() { Unload(); }

bool WinDLLModule::Load() {
    if (!instance_) instance_ = Platform::LoadLibrary(path_);
    return instance_ != 0;
}

bool WinDLLModule::Unload() {
    if (!instance_) return true;
    const Platform::ModuleHandle instance = instance_;
    instance_ = 0;
    return Platform::FreeLibrary(instance);
}

void* WinDLLModule::GetProc(const std::string& name) {
    if (!instance_) return nullptr;
    return Platform::GetProcAddress(instance_, name.c_str());
}

}  // namespace PictavelCore
