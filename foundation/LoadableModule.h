#pragma once
// A module of code that can be loaded, asked for entry points by name, and unloaded.
#include <string>

#include "foundation/OrxRefCount.h"

namespace PictavelCore {

class LoadableModule : public OrxRefCount<OrxMutex> {
public:
    ~LoadableModule() override = default;
    virtual bool Load() = 0;
    virtual bool Unload() { return true; }
    // The entry point, or nullptr.
    virtual void* GetProc(const std::string& name) = 0;
};

}  // namespace PictavelCore
