#include "platform/folders/SystemFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace Platform {
namespace {
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}
}  // namespace

std::string ProgramPath() {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    return std::string(buf.data(), size_t(n));
}

std::string ProgramFolder() {
    const std::string path = ProgramPath();
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TempFolder() {
    std::string folder = EnvOr("TMPDIR", "/tmp");
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string SystemFolder() { return EnvOr("TETHRIX_SYSTEM_DIR", ProgramFolder() + "/system"); }

std::string ColorFolder() { return EnvOr("TETHRIX_COLOR_DIR", ProgramFolder() + "/color"); }

std::string RegistryFolder() {
    if (const char* dir = std::getenv("TETHRIX_REGISTRY_DIR"); dir && *dir) return dir;
    std::string config = EnvOr("XDG_CONFIG_HOME", "");
    if (config.empty()) config = EnvOr("HOME", "/tmp") + "/.config";
    return config + "/tethrix";
}

std::string WindowsFolder() { return EnvOr("TETHRIX_WINDOWS_DIR", ProgramFolder() + "/windows"); }

std::string DriveCFolder() {
    std::string folder = EnvOr("TETHRIX_DRIVE_C", TempFolder());
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string HostPathFromDosPath(const std::string& path) {
    const bool onDriveC = path.size() >= 3 && (path[0] == 'c' || path[0] == 'C') && path[1] == ':' && path[2] == '\\';
    if (!onDriveC) return path;
    std::string rest = path.substr(3);
    for (char& c : rest)
        if (c == '\\') c = '/';
    const std::string drive = DriveCFolder();
    return drive == "/" ? drive + rest : drive + "/" + rest;
}

}  // namespace Platform
