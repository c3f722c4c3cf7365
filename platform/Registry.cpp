#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "platform/DebugOutput.h"
#include "platform/FileBytes.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/RegistryHive.h"
#include "platform/StandInErrors.h"
#include "platform/folders/SystemFolders.h"

namespace Platform::registry {
namespace {

struct OpenKey {
    HKey root = 0;
    std::string path;  // normalised; "" is the root itself
    uint32_t sam = 0;
};

struct KeyTable {
    std::mutex mutex;  // every registry call runs under it, file work included
    std::map<HKey, OpenKey> keys;
    HKey last = 0;
};

KeyTable& OpenKeys() {
    static KeyTable table;
    return table;
}

const char* HiveName(HKey root) {
    switch (root) {
        case kHkeyClassesRoot:
            return "HKCR";
        case kHkeyCurrentUser:
            return "HKCU";
        case kHkeyLocalMachine:
            return "HKLM";
        default:
            return nullptr;
    }
}

bool Resolve(KeyTable& table, HKey key, OpenKey* out) {
    if (HiveName(key)) {
        *out = OpenKey{key, "", kKeyAllAccess};
        return true;
    }
    auto it = table.keys.find(key);
    if (it == table.keys.end()) return false;
    *out = it->second;
    return true;
}

HKey AddHandle(KeyTable& table, OpenKey key) {
    // Handles are never reused and never meet the predefined roots.
    do {
        ++table.last;
    } while (HiveName(table.last));
    table.keys.emplace(table.last, std::move(key));
    return table.last;
}

// What the hive file holds now, and in what state it was found.
struct LoadedHive {
    enum State { kSound, kMissing, kDamaged, kUnreadable };
    RegistryHive hive;
    State state = kMissing;
    int err = 0;  // errno of an unreadable file
};

LoadedHive ReadHive(const std::string& path) {
    LoadedHive loaded;
    std::string bytes;
    if (!ReadFileBytes(path, RegistryHive::kMaxFileBytes, &bytes, &loaded.err)) {
        // A file too big to be ours is as damaged as one that fails its checks.
        if (loaded.err == EFBIG)
            loaded.state = LoadedHive::kDamaged;
        else if (loaded.err != ENOENT)
            loaded.state = LoadedHive::kUnreadable;
    } else if (auto hive = RegistryHive::Parse(bytes)) {
        loaded.hive = std::move(*hive);
        loaded.state = LoadedHive::kSound;
    } else {
        // An empty file holds nothing that could be lost.
        loaded.state = bytes.empty() ? LoadedHive::kMissing : LoadedHive::kDamaged;
    }
    if (loaded.state == LoadedHive::kDamaged)
        OutputDebugString("Registry hive " + path + " is damaged; its keys and values read as absent");
    return loaded;
}

// The hive as its file holds it now. A missing, damaged or unreadable file is an empty hive.
RegistryHive LoadHive(HKey root) { return ReadHive(HiveFilePath(root)).hive; }

// "<hive>.damaged-YYYYMMDD-HHMMSS", with "-N" after it from the second copy of one second on.
std::string DamagedCopyName(const std::string& path, const std::tm& when, int attempt) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string name = path + ".damaged-" + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name;
}

// Moves a damaged hive file aside under a dated name, never over an earlier copy, so that a
// change that starts the hive afresh loses nothing a person could still recover. The path of
// the copy, or "" when it could not be made.
std::string KeepDamagedHive(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm when{};
    localtime_r(&now, &when);
    const uint32_t lastError = GetLastError();  // registry calls report through their results only
    std::string kept;
    for (int attempt = 1; attempt <= 100 && kept.empty(); ++attempt) {
        const std::string name = DamagedCopyName(path, when, attempt);
        if (RenameNoReplace(path, name))
            kept = name;
        else if (errno != EEXIST)
            break;
    }
    SetLastError(lastError);
    return kept;
}

int32_t WriteCode(int err) { return err == EACCES || err == EPERM || err == EROFS ? 5 : kErrorRegistryIoFailed; }

// Replaces the hive file by `hive`.
int32_t StoreHive(const std::string& path, const RegistryHive& hive) {
    const std::string bytes = hive.Serialise();
    if (bytes.size() > RegistryHive::kMaxFileBytes) return 1450;  // no resources left for it
    int err = 0;
    return ReplaceFileBytes(path, bytes, &err) ? 0 : WriteCode(err);
}

// Stores a changed hive over the file that was `loaded`. A damaged file is kept beside first
// (and the user told once); when it cannot be kept, it is left as it is and the change fails.
int32_t StoreChangedHive(const std::string& path, const LoadedHive& loaded) {
    if (loaded.state == LoadedHive::kDamaged) {
        const std::string kept = KeepDamagedHive(path);
        if (kept.empty()) return kErrorRegistryIoFailed;
        OutputNotice("Registry hive " + path + " was damaged: it is kept as " + kept + " and a new hive is started");
    }
    return StoreHive(path, loaded.hive);
}

// Runs `change` on the hive under the hive's lock file and stores the result when `change`
// answers 0 and says that it changed something. A hive file that cannot be read is never
// replaced.
int32_t ChangeHive(HKey root, const std::function<int32_t(RegistryHive&, bool* changed)>& change) {
    const std::string path = HiveFilePath(root);
    std::error_code ec;
    std::filesystem::create_directories(RegistryFolder(), ec);
    const int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return WriteCode(errno);
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    LoadedHive loaded = ReadHive(path);
    int32_t result = 0;
    if (loaded.state == LoadedHive::kUnreadable) {
        result = WriteCode(loaded.err);
    } else {
        bool changed = false;
        result = change(loaded.hive, &changed);
        if (result == 0 && changed) result = StoreChangedHive(path, loaded);
    }
    ::close(lockFd);  // releases the lock
    return result;
}

bool IsText(uint32_t type) { return type == kRegSz || type == kRegExpandSz; }

}  // namespace

std::string HiveFilePath(HKey root) {
    const char* name = HiveName(root);
    return name ? RegistryFolder() + "/" + name + ".hive" : std::string();
}

uint32_t OpenKeyCount() {
    KeyTable& table = OpenKeys();
    std::lock_guard<std::mutex> lock(table.mutex);
    return uint32_t(table.keys.size());
}

int32_t RegOpenKeyEx(HKey key, const char* subKey, uint32_t sam, HKey* result) {
    if (!result) return 87;
    *result = 0;
    KeyTable& table = OpenKeys();
    std::lock_guard<std::mutex> lock(table.mutex);
    OpenKey parent;
    if (!Resolve(table, key, &parent)) return 6;
    const std::string path = RegistryHive::JoinPath(parent.path, subKey ? subKey : "");
    if (int32_t code = RegistryCallError(RegistryOp::kOpen, parent.root, path, sam)) return code;
    if (!LoadHive(parent.root).HasKey(path)) return 2;
    *result = AddHandle(table, OpenKey{parent.root, path, sam});
    return 0;
}

int32_t RegCreateKeyEx(HKey key, const char* subKey, uint32_t sam, HKey* result, uint32_t* disposition) {
    if (!result) return 87;
    *result = 0;
    KeyTable& table = OpenKeys();
    std::lock_guard<std::mutex> lock(table.mutex);
    OpenKey parent;
    if (!Resolve(table, key, &parent)) return 6;
    if (!(parent.sam & kKeyCreateSubKey)) return 5;
    const std::string path = RegistryHive::JoinPath(parent.path, subKey ? subKey : "");
    if (int32_t code = RegistryCallError(RegistryOp::kCreate, parent.root, path, sam)) return code;
    bool created = false;
    if (!LoadHive(parent.root).HasKey(path)) {
        const int32_t code = ChangeHive(parent.root, [&](RegistryHive& hive, bool* changed) {
            created = *changed = hive.CreateKey(path);
            return 0;
        });
        if (code != 0) return code;
    }
    if (disposition) *disposition = created ? kRegCreatedNewKey : kRegOpenedExistingKey;
    *result = AddHandle(table, OpenKey{parent.root, path, sam});
    return 0;
}

int32_t RegQueryValueEx(HKey key, const char* valueName, uint32_t* type, uint8_t* data, uint32_t* cbData) {
    if (data && !cbData) return 87;
    KeyTable& table = OpenKeys();
    std::lock_guard<std::mutex> lock(table.mutex);
    OpenKey open;
    if (!Resolve(table, key, &open)) return 6;
    if (!(open.sam & kKeyQueryValue)) return 5;
    if (int32_t code = RegistryCallError(RegistryOp::kQuery, open.root, open.path, open.sam)) return code;
    const RegistryHive hive = LoadHive(open.root);
    const RegistryHive::Value* value = hive.FindValue(open.path, valueName ? valueName : "");
    if (!value) return 2;
    const bool addNul = IsText(value->type) && (value->data.empty() || value->data.back() != '\0');
    const uint32_t needed = uint32_t(value->data.size()) + (addNul ? 1 : 0);
    if (type) *type = value->type;
    if (!data) {
        if (cbData) *cbData = needed;
        return 0;
    }
    if (*cbData < needed) {
        *cbData = needed;
        return kErrorMoreData;
    }
    if (!value->data.empty()) std::memcpy(data, value->data.data(), value->data.size());
    if (addNul) data[value->data.size()] = 0;
    *cbData = needed;
    return 0;
}

int32_t RegSetValueEx(HKey key, const char* valueName, uint32_t type, const uint8_t* data, uint32_t cbData) {
    if ((!data && cbData != 0) || (type == kRegDword && cbData != 4)) return 87;
    if (cbData > RegistryHive::kMaxValueBytes) return 87;
    KeyTable& table = OpenKeys();
    std::lock_guard<std::mutex> lock(table.mutex);
    OpenKey open;
    if (!Resolve(table, key, &open)) return 6;
    if (!(open.sam & kKeySetValue) || open.path.empty()) return 5;
    if (int32_t code = RegistryCallError(RegistryOp::kSet, open.root, open.path, open.sam)) return code;
    std::string bytes(reinterpret_cast<const char*>(data), cbData);
    return ChangeHive(open.root, [&](RegistryHive& hive, bool* changed) -> int32_t {
        // The key went away (a damaged hive was replaced) since it was opened.
        if (!hive.SetValue(open.path, valueName ? valueName : "", type, std::move(bytes))) return 2;
        *changed = true;
        return 0;
    });
}

int32_t RegCloseKey(HKey key) {
    if (HiveName(key)) return 0;
    KeyTable& table = OpenKeys();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.keys.erase(key) ? 0 : 6;
}

}  // namespace Platform::registry
