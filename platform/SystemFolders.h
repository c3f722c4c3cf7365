#pragma once
// Where the program, its system files, temporary files, colour profiles and settings live.
#include <string>

namespace platform {

std::string ProgramPath();    // the running executable, links resolved
std::string ProgramFolder();  // its folder, without a trailing '/'
std::string TempFolder();     // $TMPDIR else /tmp, with a trailing '/'
std::string SystemFolder();   // $TETHRIX_SYSTEM_DIR else <program folder>/system
std::string ColorFolder();    // $TETHRIX_COLOR_DIR else <program folder>/color
std::string RegistryFolder(); // $TETHRIX_REGISTRY_DIR else $XDG_CONFIG_HOME/tethrix (~/.config/tethrix)

}  // namespace platform
