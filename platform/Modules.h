#pragma once
// Loadable modules over dlopen, with the program's search rule for bare names.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// 32-bit module handle; 0 means failure. Handles are never reused.
using ModuleHandle = uint32_t;

// A bare "X.dll" is looked up as libX.so, then X.so, in the program folder, its PlugIns
// folder, then the folders of TETHRIX_MODULE_PATH. A name with a '/' is opened as given, when
// it is a regular file (or a link to one).
// Modules registered as built-in are served from memory before any file search.
// Failure: 0 with last error 126 (and the loader's text through OutputDebugString).
ModuleHandle LoadLibrary(const std::string& name);
// The entry point, or nullptr with last error 127.
void* GetProcAddress(ModuleHandle module, const char* entry);
// True when the module was unloaded (dlclose's own answer).
bool FreeLibrary(ModuleHandle module);
// The file a module was loaded from (empty for built-in modules or an unknown handle).
std::string ModulePath(ModuleHandle module);

// The folders searched for bare names, in order.
std::vector<std::string> ModuleSearchPath();
// The file names a bare name is looked up as in each folder, in order ("X.dll": libX.so, X.so).
std::vector<std::string> ModuleFileNames(const std::string& bare);
// The file a bare name is loaded from: the first of its file names in the first folder of the
// search path that holds one; empty when none does.
std::string FindModuleFile(const std::string& bare);

// A system module served from inside the program ("Wnaspi32.dll", "Setupapi.dll").
// `lookup` answers an entry point's address or nullptr.
using BuiltinLookup = std::function<void*(const std::string& entry)>;
void RegisterBuiltinModule(const std::string& name, BuiltinLookup lookup);
void UnregisterBuiltinModule(const std::string& name);

}  // namespace Platform
