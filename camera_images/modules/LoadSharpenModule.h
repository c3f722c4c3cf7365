#pragma once
// Binding of the sharpening module: its eleven entry points by name into a procedure table.
#include <cstdint>

#include "imaging/SharpenModuleProcs.h"

namespace PictavelCore {

// Statuses of the binding besides the loader's own last-error values.
constexpr int32_t kSharpenBindNullArgument = 105;
constexpr int32_t kSharpenBindNotLoaded = 701;

// Zeroes the table, loads the module by name and resolves every entry point. 0 on success;
// 105 for a null argument, 701 when the module does not load, otherwise the last-error value
// of the first entry point the module lacks (the module is then unloaded again and the table
// left zeroed).
int32_t LoadSharpenModule(const char* fileName, SharpenModuleProcs* procs);
// Unloads the module and zeroes the table. 0 also when no module was loaded; 105 for a null
// argument, else the last-error value of a refused unload.
int32_t UnloadSharpenModule(SharpenModuleProcs* procs);

}  // namespace PictavelCore
