#include "platform/Modules.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "platform/DebugOutput.h"
#include "platform/LastError.h"
#include "platform/StandIns.h"
#include "platform/Text.h"
#include "platform/folders/SystemFolders.h"

namespace Platform {
namespace {

struct LoadedModule {
    void* dl = nullptr;       // dlopen handle, null for a built-in module
    std::string builtinName;  // folded name of a built-in module
    std::string path;
};

struct ModuleTable {
    std::mutex mutex;
    std::map<ModuleHandle, LoadedModule> loaded;
    std::map<std::string, BuiltinLookup> builtins;  // by folded name
    ModuleHandle next = 1;
};

// Never destroyed: modules are freed from destructors of other static objects too (a camera a
// client left open when it ended), which may run after this table's would have.
ModuleTable& LoadedModules() {
    static ModuleTable* const table = new ModuleTable;
    return *table;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

ModuleHandle Register(LoadedModule module) {
    auto& t = LoadedModules();
    std::lock_guard<std::mutex> lock(t.mutex);
    const ModuleHandle handle = t.next++;
    t.loaded.emplace(handle, std::move(module));
    return handle;
}

ModuleHandle Fail(const std::string& why) {
    OutputDebugString("LoadLibrary: " + why);
    SetLastError(kErrorModNotFound);
    return 0;
}

}  // namespace

Replaceable<std::optional<std::vector<std::string>>> stand_ins::moduleSearchPath;

std::vector<std::string> ModuleFileNames(const std::string& bare) {
    std::string stem = bare;
    const auto dot = stem.find_last_of('.');
    if (dot != std::string::npos && FoldAscii(stem.substr(dot)) == ".dll") stem.resize(dot);
    return {"lib" + stem + ".so", stem + ".so"};
}

std::string FindModuleFile(const std::string& bare) {
    for (const auto& folder : ModuleSearchPath()) {
        for (const auto& file : ModuleFileNames(bare)) {
            std::string full = folder;
            if (!full.empty() && full.back() != '/') full += '/';
            full += file;
            if (IsRegularFile(full)) return full;
        }
    }
    return {};
}

std::vector<std::string> ModuleSearchPath() {
    if (std::optional<std::vector<std::string>> folders = stand_ins::moduleSearchPath.Current()) return *folders;
    std::vector<std::string> folders{ProgramFolder(), ProgramFolder() + "/PlugIns"};
    if (const char* extra = std::getenv("TETHRIX_MODULE_PATH")) {
        std::string list = extra;
        size_t start = 0;
        while (start <= list.size()) {
            const size_t colon = list.find(':', start);
            const std::string item = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!item.empty()) folders.push_back(item);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    return folders;
}

ModuleHandle LoadLibrary(const std::string& name) {
    if (name.empty()) return Fail("empty module name");
    {
        auto& t = LoadedModules();
        std::unique_lock<std::mutex> lock(t.mutex);
        const std::string folded = FoldAscii(name);
        if (t.builtins.count(folded)) {
            lock.unlock();
            LoadedModule m;
            m.builtinName = folded;
            return Register(std::move(m));
        }
    }
    std::string path = name;
    if (name.find('/') == std::string::npos) {
        path = FindModuleFile(name);
        if (path.empty()) return Fail(name + ": not found on the module path");
    } else if (struct stat st{}; stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // The loader's open would wait for ever on a named pipe without a writer.
        return Fail(path + ": not a regular file");
    }
    dlerror();
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        const char* why = dlerror();
        return Fail(path + ": " + (why ? why : "cannot be loaded"));
    }
    LoadedModule m;
    m.dl = dl;
    m.path = path;
    return Register(std::move(m));
}

void* GetProcAddress(ModuleHandle module, const char* entry) {
    if (!entry) {
        SetLastError(kErrorProcNotFound);
        return nullptr;
    }
    void* dl = nullptr;
    BuiltinLookup lookup;
    {
        auto& t = LoadedModules();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.loaded.find(module);
        if (it == t.loaded.end()) {
            SetLastError(kErrorInvalidHandle);
            return nullptr;
        }
        dl = it->second.dl;
        if (!dl) {
            auto b = t.builtins.find(it->second.builtinName);
            if (b != t.builtins.end()) lookup = b->second;
        }
    }
    void* address = nullptr;
    if (dl) {
        dlerror();
        address = dlsym(dl, entry);
    } else if (lookup) {
        address = lookup(entry);
    }
    if (!address) SetLastError(kErrorProcNotFound);
    return address;
}

bool FreeLibrary(ModuleHandle module) {
    LoadedModule m;
    {
        auto& t = LoadedModules();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.loaded.find(module);
        if (it == t.loaded.end()) {
            SetLastError(kErrorInvalidHandle);
            return false;
        }
        m = std::move(it->second);
        t.loaded.erase(it);
    }
    if (!m.dl) return true;
    if (dlclose(m.dl) != 0) {
        const char* why = dlerror();
        OutputDebugString("FreeLibrary: " + m.path + ": " + (why ? why : "failed"));
        SetLastError(kErrorGenFailure);
        return false;
    }
    return true;
}

std::string ModulePath(ModuleHandle module) {
    auto& t = LoadedModules();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.loaded.find(module);
    return it == t.loaded.end() ? std::string() : it->second.path;
}

void RegisterBuiltinModule(const std::string& name, BuiltinLookup lookup) {
    auto& t = LoadedModules();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.builtins[FoldAscii(name)] = std::move(lookup);
}

void UnregisterBuiltinModule(const std::string& name) {
    auto& t = LoadedModules();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.builtins.erase(FoldAscii(name));
}

}  // namespace Platform
