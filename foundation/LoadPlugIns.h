#pragma once
// Binds every plug-in module of a folder.
#include <vector>

#include "foundation/BBPlugIn.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxRef.h"

namespace PictavelCore {

// The valid plug-ins of the folder whose initialisation answered 0, in listing order; empty
// when the folder does not exist. The others are released (session terminated, module unloaded).
std::vector<OrxRef<BBPlugIn>> LoadPlugIns(const FilePathSpec& folder);

}  // namespace PictavelCore
