#pragma once
// A shared library loaded through the platform's module layer ("X.dll" is found as libX.so
// on the module path; a name with a '/' is opened as given).
#include <string>

#include "foundation/LoadableModule.h"
#include "platform/Modules.h"

namespace PictavelCore {

class WinDLLModule : public LoadableModule {
public:
    explicit WinDLLModule(std::string path) : path_(std::move(path)) {}
    ~WinDLLModule() override;
    WinDLLModule(const WinDLLModule&) = delete;
    WinDLLModule& operator=(const WinDLLModule&) = delete;

    // Loads when not loaded yet; whether a module is held.
    bool Load() override;
    // True when nothing is loaded; otherwise whether the module was unloaded.
    bool Unload() override;
    void* GetProc(const std::string& name) override;

    const std::string& GetPath() const { return path_; }
    bool IsLoaded() const { return instance_ != 0; }

private:
    Platform::ModuleHandle instance_ = 0;
    std::string path_;
};

}  // namespace PictavelCore
