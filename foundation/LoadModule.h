#pragma once
// Loading modules by path, one at a time or every entry of a folder.
#include <string>
#include <vector>

#include "foundation/LoadableModule.h"
#include "foundation/OrxRef.h"

namespace PictavelCore {

// The loaded module, or null when it cannot be loaded.
OrxRef<LoadableModule> LoadModule(const std::string& path);

// Every entry of the folder that loads, in listing order; other entries are skipped.
// Throws 1000 when the folder is missing and 1002 when the path is not a folder.
std::vector<OrxRef<LoadableModule>> LoadModulesInFolder(const std::string& folder);

}  // namespace PictavelCore
