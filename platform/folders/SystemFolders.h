#pragma once
// Where the program, its system files, temporary files, colour profiles and settings live.
#include <string>

namespace Platform {

std::string ProgramPath();     // the running executable, links resolved
std::string ProgramFolder();   // its folder, without a trailing '/'
std::string TempFolder();      // $TMPDIR else /tmp, with a trailing '/'
std::string SystemFolder();    // $TETHRIX_SYSTEM_DIR else <program folder>/system
std::string ColorFolder();     // $TETHRIX_COLOR_DIR else <program folder>/color
std::string RegistryFolder();  // $TETHRIX_REGISTRY_DIR else $XDG_CONFIG_HOME/tethrix (~/.config/tethrix)
std::string WindowsFolder();   // $TETHRIX_WINDOWS_DIR else <program folder>/windows, without a trailing '/'
std::string DriveCFolder();    // where "c:\" lies: $TETHRIX_DRIVE_C else the temporary folder, without a trailing '/'

// A path on drive C ("c:\logfile", either case) as a host path below DriveCFolder(), its
// backslashes turned into '/'. Any other path is given back unchanged.
std::string HostPathFromDosPath(const std::string& path);

}  // namespace Platform
