#pragma once
// The version record of the running system, as GetVersionExA fills it.
#include <cstddef>
#include <cstdint>

namespace TethrixInstall {

struct OsVersionInfoA {
    uint32_t dwOSVersionInfoSize = sizeof(OsVersionInfoA);
    uint32_t dwMajorVersion = 0;
    uint32_t dwMinorVersion = 0;
    uint32_t dwBuildNumber = 0;
    uint32_t dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
static_assert(sizeof(OsVersionInfoA) == 148);
static_assert(offsetof(OsVersionInfoA, dwMajorVersion) == 4);
static_assert(offsetof(OsVersionInfoA, dwMinorVersion) == 8);
static_assert(offsetof(OsVersionInfoA, dwBuildNumber) == 12);
static_assert(offsetof(OsVersionInfoA, dwPlatformId) == 16);
static_assert(offsetof(OsVersionInfoA, szCSDVersion) == 20);

// Fills the record from Platform::GetOsVersion(); false when its size field is not 148.
bool GetVersionExA(OsVersionInfoA* info);

class txWindowOSVersion {
public:
    txWindowOSVersion();
    virtual ~txWindowOSVersion() = default;
    const OsVersionInfoA& Info() const { return info_; }
    bool IsValid() const { return valid_; }

private:
    OsVersionInfoA info_;
    bool valid_ = false;
};

}  // namespace TethrixInstall
