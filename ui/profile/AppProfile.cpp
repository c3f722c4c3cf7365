#include "ui/profile/AppProfile.h"

#include <cstring>
#include <vector>

#include "platform/Registry.h"

namespace TethrixUi {

namespace reg = Platform::registry;

namespace {

std::string& Company() {
    static std::string company = "Talvo";
    return company;
}

std::string& ProfileName() {
    static std::string name = "TLX Tethrix";
    return name;
}

// An open key that closes itself.
class Key {
public:
    Key() = default;
    ~Key() {
        if (handle_ != 0) reg::RegCloseKey(handle_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    reg::HKey* Out() { return &handle_; }
    reg::HKey Get() const { return handle_; }

private:
    reg::HKey handle_ = 0;
};

}  // namespace

void AppProfile::SetRegistryKey(const std::string& company) { Company() = company; }

void AppProfile::SetProfileName(const std::string& name) { ProfileName() = name; }

std::string AppProfile::ProfileKeyPath(const std::string& section) {
    return "Software\\" + Company() + "\\" + ProfileName() + "\\" + section;
}

std::string AppProfile::GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& fallback) {
    Key key;
    if (reg::RegOpenKeyEx(reg::kHkeyCurrentUser, ProfileKeyPath(section).c_str(), reg::kKeyRead, key.Out()) != 0) {
        return fallback;
    }
    uint32_t type = 0;
    uint32_t size = 0;
    if (reg::RegQueryValueEx(key.Get(), entry.c_str(), &type, nullptr, &size) != 0 || type != reg::kRegSz) {
        return fallback;
    }
    std::vector<uint8_t> data(size_t(size) + 1, 0);
    uint32_t capacity = size + 1;
    if (reg::RegQueryValueEx(key.Get(), entry.c_str(), &type, data.data(), &capacity) != 0 || type != reg::kRegSz) {
        return fallback;
    }
    // The value ends at its first NUL, and the buffer always holds one.
    return std::string(reinterpret_cast<const char*>(data.data()));
}

int32_t AppProfile::GetProfileInt(const std::string& section, const std::string& entry, int32_t fallback) {
    Key key;
    if (reg::RegOpenKeyEx(reg::kHkeyCurrentUser, ProfileKeyPath(section).c_str(), reg::kKeyRead, key.Out()) != 0) {
        return fallback;
    }
    uint32_t type = 0;
    uint8_t data[4] = {};
    uint32_t size = sizeof(data);
    if (reg::RegQueryValueEx(key.Get(), entry.c_str(), &type, data, &size) != 0 || type != reg::kRegDword ||
        size != sizeof(data)) {
        return fallback;
    }
    uint32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    return int32_t(value);
}

bool AppProfile::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
    Key key;
    if (reg::RegCreateKeyEx(reg::kHkeyCurrentUser, ProfileKeyPath(section).c_str(), reg::kKeyWrite, key.Out(),
                            nullptr) != 0) {
        return false;
    }
    return reg::RegSetValueEx(key.Get(), entry.c_str(), reg::kRegSz, reinterpret_cast<const uint8_t*>(value.c_str()),
                              uint32_t(value.size() + 1)) == 0;
}

bool AppProfile::WriteProfileInt(const std::string& section, const std::string& entry, int32_t value) {
    Key key;
    if (reg::RegCreateKeyEx(reg::kHkeyCurrentUser, ProfileKeyPath(section).c_str(), reg::kKeyWrite, key.Out(),
                            nullptr) != 0) {
        return false;
    }
    uint8_t data[4];
    const uint32_t bits = uint32_t(value);
    std::memcpy(data, &bits, sizeof(data));
    return reg::RegSetValueEx(key.Get(), entry.c_str(), reg::kRegDword, data, sizeof(data)) == 0;
}

}  // namespace TethrixUi
