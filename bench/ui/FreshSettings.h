// A fresh home, registry and runtime folder for one run of the program, as on a first run, on
// the default simulated studio (or the scene file given). The studio's pictures stay in the
// user's cache folder, where a machine keeps them from one start to the next. The folder goes
// with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

class FreshSettings {
public:
    explicit FreshSettings(const std::string& tag, const std::string& scene = "default") {
        namespace fs = std::filesystem;
        KeepUsersCacheFolder();
        std::string pattern = (fs::temp_directory_path() / ("tethrix-bench-" + tag + "-XXXXXX")).string();
        folder_ = ::mkdtemp(pattern.data());
        fs::create_directories(folder_ + "/registry");
        fs::create_directories(folder_ + "/run");
        fs::permissions(folder_ + "/run", fs::perms::owner_all);
        ::setenv("TETHRIX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
        ::setenv("HOME", folder_.c_str(), 1);
        ::setenv("TETHRIX_SIMULATE", scene.c_str(), 1);
    }
    ~FreshSettings() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    FreshSettings(const FreshSettings&) = delete;
    FreshSettings& operator=(const FreshSettings&) = delete;

    const std::string& Folder() const { return folder_; }

private:
    // The cache folder of the user who runs the benchmark, before HOME names a fresh one.
    static void KeepUsersCacheFolder() {
        const char* cache = ::getenv("XDG_CACHE_HOME");
        const char* home = ::getenv("HOME");
        if ((cache == nullptr || cache[0] != '/') && home != nullptr && home[0] == '/')
            ::setenv("XDG_CACHE_HOME", (std::string(home) + "/.cache").c_str(), 1);
    }

    std::string folder_;
};
