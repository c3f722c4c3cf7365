// reghive set  <HKCR|HKCU|HKLM> <key path> <value name> <sz|expand_sz|dword> <data>
// reghive get  <HKCR|HKCU|HKLM> <key path> <value name>
// reghive dump <HKCR|HKCU|HKLM>
//
// The hives are those of $TETHRIX_REGISTRY_DIR (else $XDG_CONFIG_HOME/tethrix). An empty
// value name ("") is the key's default value.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileBytes.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"

namespace reg = Platform::registry;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: reghive set <HKCR|HKCU|HKLM> <key> <name> <sz|expand_sz|dword> <data>\n"
                 "       reghive get <HKCR|HKCU|HKLM> <key> <name>\n"
                 "       reghive dump <HKCR|HKCU|HKLM>\n");
    return 2;
}

bool RootFromName(const std::string& name, reg::HKey* root) {
    if (name == "HKCR")
        *root = reg::kHkeyClassesRoot;
    else if (name == "HKCU")
        *root = reg::kHkeyCurrentUser;
    else if (name == "HKLM")
        *root = reg::kHkeyLocalMachine;
    else
        return false;
    return true;
}

std::string Shown(uint32_t type, const std::string& data) {
    if (type == reg::kRegDword && data.size() == 4) {
        uint32_t v = 0;
        std::memcpy(&v, data.data(), 4);
        return "dword " + std::to_string(v);
    }
    if (type == reg::kRegSz || type == reg::kRegExpandSz) {
        std::string text = data;
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return std::string(type == reg::kRegSz ? "sz " : "expand_sz ") + "\"" + text + "\"";
    }
    return "type " + std::to_string(type) + ", " + std::to_string(data.size()) + " bytes";
}

int Set(reg::HKey root, const char* path, const char* name, const std::string& type, const char* data) {
    reg::HKey key = 0;
    int32_t rc = reg::RegCreateKeyEx(root, path, reg::kKeyAllAccess, &key, nullptr);
    if (rc == 0) {
        if (type == "dword") {
            const uint32_t v = uint32_t(std::strtoul(data, nullptr, 0));
            rc = reg::RegSetValueEx(key, name, reg::kRegDword, reinterpret_cast<const uint8_t*>(&v), 4);
        } else if (type == "sz" || type == "expand_sz") {
            rc = reg::RegSetValueEx(key, name, type == "sz" ? reg::kRegSz : reg::kRegExpandSz,
                                    reinterpret_cast<const uint8_t*>(data), uint32_t(std::strlen(data) + 1));
        } else {
            reg::RegCloseKey(key);
            return Usage();
        }
        reg::RegCloseKey(key);
    }
    if (rc != 0) std::fprintf(stderr, "reghive: error %d\n", int(rc));
    return rc == 0 ? 0 : 1;
}

int Get(reg::HKey root, const char* path, const char* name) {
    reg::HKey key = 0;
    int32_t rc = reg::RegOpenKeyEx(root, path, reg::kKeyRead, &key);
    uint32_t type = 0, size = 0;
    std::vector<uint8_t> data;
    if (rc == 0) rc = reg::RegQueryValueEx(key, name, &type, nullptr, &size);
    if (rc == 0) {
        data.resize(size);
        rc = reg::RegQueryValueEx(key, name, &type, data.data(), &size);
    }
    if (key) reg::RegCloseKey(key);
    if (rc != 0) {
        std::fprintf(stderr, "reghive: error %d\n", int(rc));
        return 1;
    }
    std::printf("%s\n", Shown(type, std::string(data.begin(), data.begin() + size)).c_str());
    return 0;
}

int Dump(reg::HKey root) {
    std::string bytes;
    int err = 0;
    if (!Platform::ReadFileBytes(reg::HiveFilePath(root), reg::RegistryHive::kMaxFileBytes, &bytes, &err)) return 0;
    const auto hive = reg::RegistryHive::Parse(bytes);
    if (!hive) {
        std::fprintf(stderr, "reghive: %s is damaged\n", reg::HiveFilePath(root).c_str());
        return 1;
    }
    hive->ForEachValue([](const std::string& path, const std::string& name, uint32_t type, const std::string& data) {
        std::printf("%s\t%s\t%s\n", path.c_str(), name.c_str(), type == ~0u ? "(key)" : Shown(type, data).c_str());
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    reg::HKey root = 0;
    if (!RootFromName(argv[2], &root)) return Usage();
    if (command == "set" && argc == 7) return Set(root, argv[3], argv[4], argv[5], argv[6]);
    if (command == "get" && argc == 5) return Get(root, argv[3], argv[4]);
    if (command == "dump" && argc == 3) return Dump(root);
    return Usage();
}
