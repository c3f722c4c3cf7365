#pragma once
// The operating-system version the SDK checks, Win32-shaped.
#include <cstdint>

namespace Platform {

constexpr uint32_t kPlatformWin32Windows = 1;
constexpr uint32_t kPlatformWin32Nt = 2;

struct OsVersion {
    uint32_t platformId = kPlatformWin32Nt;
    uint32_t major = 5;
    uint32_t minor = 1;
    uint32_t build = 2600;
    bool operator==(const OsVersion&) const = default;
};

// {NT, 5, 1, build 2600} unless a test set another.
OsVersion GetOsVersion();
// Returns the previous version.
OsVersion SetOsVersionForTesting(OsVersion version);

class ScopedOsVersion {
public:
    explicit ScopedOsVersion(OsVersion version) : previous_(SetOsVersionForTesting(version)) {}
    ~ScopedOsVersion() { SetOsVersionForTesting(previous_); }
    ScopedOsVersion(const ScopedOsVersion&) = delete;
    ScopedOsVersion& operator=(const ScopedOsVersion&) = delete;

private:
    OsVersion previous_;
};

}  // namespace Platform
