#include "foundation/LoadPlugIns.h"

#include "foundation/LoadModule.h"

namespace PictavelCore {

std::vector<OrxRef<BBPlugIn>> LoadPlugIns(const FilePathSpec& folder) {
    std::vector<OrxRef<BBPlugIn>> plugins;
    if (!folder.Exists()) return plugins;
    std::vector<OrxRef<LoadableModule>> modules = LoadModulesInFolder(folder.GetPath());
    for (const auto& module : modules) {
        OrxRef<BBPlugIn> plugin(new BBPlugIn(module));
        if (plugin->Load() && plugin->Initialize() == QLNX_OK) plugins.push_back(plugin);
    }
    return plugins;
}

}  // namespace PictavelCore
