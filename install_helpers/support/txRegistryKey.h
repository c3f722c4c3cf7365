#pragma once
// An open registry key and the result of its last registry call. No call throws: every
// result is kept (GetLastError), and a closed key goes back to KEY_READ.
#include <cstdint>

#include "install_helpers/support/txString.h"
#include "platform/Registry.h"

namespace TethrixInstall {

class txRegistryKey {
public:
    using HKey = Platform::registry::HKey;

    // A closed key.
    txRegistryKey() = default;
    // Opens root\path for reading; when that fails and `create` is set, the key becomes
    // CreateKeyPath(root, path).
    txRegistryKey(HKey root, const char* path, bool create);
    // A new handle on the same key, with the other key's access mask.
    txRegistryKey(const txRegistryKey& other);
    txRegistryKey(txRegistryKey&& other) noexcept;
    txRegistryKey& operator=(const txRegistryKey& other);
    txRegistryKey& operator=(txRegistryKey&& other) noexcept;
    virtual ~txRegistryKey();

    // Closes this key and opens the other's key again with its mask.
    void ReopenFrom(const txRegistryKey& other);
    // Closes the handle (its result becomes the last result) and returns to KEY_READ.
    int32_t Close();

    HKey GetHandle() const { return handle_; }
    int32_t GetLastError() const { return lastResult_; }
    uint32_t GetSam() const { return sam_; }

    // Reopens the key with `sam`; on failure traces "txRegistryKey: SAM upgrade failed!" and
    // keeps the old handle. Returns the last result.
    int32_t UpgradeSam(uint32_t sam);
    // A copy of the key opened with its mask plus KEY_WRITE.
    txRegistryKey GetWritable() const;

    // Opens root\path, creating it (and its parents, one level at a time when a create fails)
    // when it is missing.
    static txRegistryKey CreateKeyPath(HKey root, const char* path);
    // True when root\path opens with KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE.
    static bool IsKeyPresent(HKey root, const char* path);

    // A REG_SZ or REG_EXPAND_SZ value as stored (not expanded); empty otherwise.
    txString QueryString(const char* name);
    // A REG_DWORD value; -1 when it is missing (last result non-zero) or of another type
    // (last result 0).
    int32_t QueryDword(const char* name);
    // REG_SZ with its terminating NUL.
    int32_t SetString(const char* name, const char* text);
    int32_t SetDword(const char* name, uint32_t value);

private:
    HKey handle_ = 0;
    int32_t lastResult_ = 0;
    uint32_t sam_ = Platform::registry::kKeyRead;
};

}  // namespace TethrixInstall
