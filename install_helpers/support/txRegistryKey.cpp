#include "install_helpers/support/txRegistryKey.h"

#include <cstring>
#include <utility>

#include "install_helpers/support/TraceLevels.h"
#include "install_helpers/support/txDebugFunction.h"

namespace TethrixInstall {

namespace reg = Platform::registry;

txRegistryKey::txRegistryKey(HKey root, const char* path, bool create) {
    lastResult_ = reg::RegOpenKeyEx(root, path, sam_, &handle_);
    if (lastResult_ != 0 && create) *this = CreateKeyPath(root, path);
}

txRegistryKey::txRegistryKey(const txRegistryKey& other) { ReopenFrom(other); }

txRegistryKey::txRegistryKey(txRegistryKey&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)),
      lastResult_(other.lastResult_),
      sam_(std::exchange(other.sam_, reg::kKeyRead)) {}

txRegistryKey& txRegistryKey::operator=(const txRegistryKey& other) {
    if (&other != this) ReopenFrom(other);
    return *this;
}

txRegistryKey& txRegistryKey::operator=(txRegistryKey&& other) noexcept {
    if (&other == this) return *this;
    Close();
    handle_ = std::exchange(other.handle_, 0);
    lastResult_ = other.lastResult_;
    sam_ = std::exchange(other.sam_, reg::kKeyRead);
    return *this;
}

txRegistryKey::~txRegistryKey() { Close(); }

void txRegistryKey::ReopenFrom(const txRegistryKey& other) {
    Close();
    sam_ = other.sam_;
    lastResult_ = reg::RegOpenKeyEx(other.handle_, nullptr, sam_, &handle_);
}

int32_t txRegistryKey::Close() {
    if (handle_ != 0) lastResult_ = reg::RegCloseKey(handle_);
    handle_ = 0;
    sam_ = reg::kKeyRead;
    return lastResult_;
}

int32_t txRegistryKey::UpgradeSam(uint32_t sam) {
    HKey upgraded = 0;
    lastResult_ = reg::RegOpenKeyEx(handle_, nullptr, sam, &upgraded);
    if (lastResult_ == 0) {
        reg::RegCloseKey(handle_);
        handle_ = upgraded;
        sam_ = sam;
    } else {
        TraceLine("txRegistryKey: SAM upgrade failed!");
    }
    return lastResult_;
}

txRegistryKey txRegistryKey::GetWritable() const {
    txRegistryKey writable;
    writable.sam_ = sam_ | reg::kKeyWrite;
    writable.lastResult_ = reg::RegOpenKeyEx(handle_, nullptr, writable.sam_, &writable.handle_);
    return writable;
}

txRegistryKey txRegistryKey::CreateKeyPath(HKey root, const char* path) {
    txRegistryKey key(root, path, false);
    if (key.lastResult_ == 0) return key;
    txRegistryKey rootKey(root, "", false);
    if (rootKey.UpgradeSam(reg::kKeyCreateSubKey) != 0) {
        // The refused root keeps its read handle; give back no handle at all, so that nothing
        // is ever written into the root in place of the key asked for.
        txRegistryKey failed;
        failed.lastResult_ = rootKey.lastResult_;
        return failed;
    }
    HKey created = 0;
    if (reg::RegCreateKeyEx(rootKey.handle_, path, reg::kKeyRead, &created, nullptr) == 0) {
        reg::RegCloseKey(created);
        return txRegistryKey(root, path, false);
    }
    const txString text(path);
    int32_t slash = text.CharacterCount() - 1;
    if (!text.ReverseFindChar('\\', &slash)) return key;
    CreateKeyPath(root, text.Left(slash).GetText());
    return txRegistryKey(root, path, false);
}

bool txRegistryKey::IsKeyPresent(HKey root, const char* path) {
    txDebugFunction<kLibraryTraceId> trace("txRegistryKey::IsKeyPresent");
    HKey probe = 0;
    const int32_t lSuccess = reg::RegOpenKeyEx(root, path, reg::kKeyEnumerateSubKeys | reg::kKeyQueryValue, &probe);
    if (lSuccess == 0) reg::RegCloseKey(probe);
    const bool present = lSuccess == 0;
    if (trace.Word() & kTraceReturns)
        TraceFormat(trace, "Returning %s as 0x%x", "lSuccess == ERROR_SUCCESS", unsigned(present ? 1 : 0));
    return present;
}

txString txRegistryKey::QueryString(const char* name) {
    txString text;
    uint32_t type = 0, size = 0;
    lastResult_ = reg::RegQueryValueEx(handle_, name, &type, nullptr, &size);
    if (lastResult_ != 0 || (type != reg::kRegSz && type != reg::kRegExpandSz) || size == 0) return text;
    char* buffer = text.GetBuffer(size - 1);
    if (!buffer) return text;
    uint32_t got = size;
    lastResult_ = reg::RegQueryValueEx(handle_, name, &type, reinterpret_cast<uint8_t*>(buffer), &got);
    if (lastResult_ != 0) {
        // The value changed between the two reads: the buffer holds nothing of it.
        text.Empty();
        return text;
    }
    text.ReleaseBuffer(int32_t(got - 1));
    return text;
}

int32_t txRegistryKey::QueryDword(const char* name) {
    uint32_t type = 0, size = 0;
    lastResult_ = reg::RegQueryValueEx(handle_, name, &type, nullptr, &size);
    if (lastResult_ != 0 || type != reg::kRegDword) return -1;
    uint32_t value = 0;
    size = sizeof value;
    lastResult_ = reg::RegQueryValueEx(handle_, name, &type, reinterpret_cast<uint8_t*>(&value), &size);
    return lastResult_ == 0 ? int32_t(value) : -1;
}

int32_t txRegistryKey::SetString(const char* name, const char* text) {
    const char* data = text ? text : "";
    lastResult_ = reg::RegSetValueEx(handle_, name, reg::kRegSz, reinterpret_cast<const uint8_t*>(data),
                                     uint32_t(std::strlen(data) + 1));
    return lastResult_;
}

int32_t txRegistryKey::SetDword(const char* name, uint32_t value) {
    lastResult_ =
        reg::RegSetValueEx(handle_, name, reg::kRegDword, reinterpret_cast<const uint8_t*>(&value), sizeof value);
    return lastResult_;
}

}  // namespace TethrixInstall
