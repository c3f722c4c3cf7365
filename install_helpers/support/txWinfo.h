#pragma once
// What the helper programs ask of the system: its name and the program-files folder.
#include "install_helpers/support/txString.h"

namespace TethrixInstall {

// The names GetWinOpSys gives, in their table order. Each ends with a blank.
enum WinOpSysName { kWinNT, kWin98, kWin95, kWin2000, kWinMe, kWinXP, kWinOpSysNameCount };
extern const char* const kWinOpSysNames[kWinOpSysNameCount];

class txWinfo {
public:
    virtual ~txWinfo() = default;
    // The name of the running Windows version, empty for one the table does not know.
    txString GetWinOpSys() const;
};

// A text value of HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion; empty when missing.
txString GetCurrentVersionString(const char* name);
// "ProgramFilesDir" followed by the path separator.
txString GetProgramFilesDir();

}  // namespace TethrixInstall
