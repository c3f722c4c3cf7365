#include "install_helpers/support/txWindowOSVersion.h"

#include "platform/OsVersion.h"

namespace TethrixInstall {

bool GetVersionExA(OsVersionInfoA* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OsVersionInfoA)) return false;
    const Platform::OsVersion version = Platform::GetOsVersion();
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwBuildNumber = version.build;
    info->dwPlatformId = version.platformId;
    info->szCSDVersion[0] = 0;
    return true;
}

txWindowOSVersion::txWindowOSVersion() { valid_ = GetVersionExA(&info_); }

}  // namespace TethrixInstall
