#include "install_helpers/support/txWinfo.h"

#include "install_helpers/support/TraceLevels.h"
#include "install_helpers/support/txDebugFunction.h"
#include "install_helpers/support/txRegistryKey.h"
#include "install_helpers/support/txWindowOSVersion.h"
#include "platform/OsVersion.h"

namespace TethrixInstall {

const char* const kWinOpSysNames[kWinOpSysNameCount] = {
    "Microsoft Windows NT ",   "Microsoft Windows 98 ",        "Microsoft Windows 95 ",
    "Microsoft Windows 2000 ", "Microsoft Windows Millenium ", "Microsoft Windows XP ",
};

namespace {

// -1 for a version the table does not name.
int WinOpSysIndex(const OsVersionInfoA& v) {
    if (v.dwPlatformId == Platform::kPlatformWin32Windows && v.dwMajorVersion == 4) {
        if (v.dwMinorVersion == 0) return kWin95;
        if (v.dwMinorVersion == 10) return kWin98;
        if (v.dwMinorVersion == 90) return kWinMe;
        return -1;
    }
    if (v.dwPlatformId == Platform::kPlatformWin32Nt) {
        if (v.dwMajorVersion <= 4) return kWinNT;
        if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) return kWin2000;
        if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1) return kWinXP;
    }
    return -1;
}

}  // namespace

txString txWinfo::GetWinOpSys() const {
    txDebugFunction<kLibraryTraceId> trace("txWinfo::GetWinOpSys");
    const txWindowOSVersion version;
    const int index = version.IsValid() ? WinOpSysIndex(version.Info()) : -1;
    return index < 0 ? txString() : txString(kWinOpSysNames[index]);
}

txString GetCurrentVersionString(const char* name) {
    txRegistryKey key(Platform::registry::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", false);
    return key.QueryString(name);
}

txString GetProgramFilesDir() { return GetCurrentVersionString("ProgramFilesDir") + txString("/"); }

}  // namespace TethrixInstall
