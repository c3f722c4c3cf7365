#include "foundation/LoadModule.h"

#include "foundation/Folder.h"
#include "foundation/WinDLLModule.h"

namespace PictavelCore {

OrxRef<LoadableModule> LoadModule(const std::string& path) {
    OrxRef<LoadableModule> module(new WinDLLModule(path));
    if (!module->Load()) module.Release();
    return module;
}

std::vector<OrxRef<LoadableModule>> LoadModulesInFolder(const std::string& folder) {
    Folder listing{FilePathSpec(folder)};
    listing.SetOption(false);
    listing.BuildFileList();
    std::vector<OrxRef<LoadableModule>> modules;
    for (const FilePathSpec& entry : listing.GetFileList()) {
        OrxRef<LoadableModule> module = LoadModule(entry.GetPath());
        if (module) modules.push_back(module);
    }
    return modules;
}

}  // namespace PictavelCore
