#include "install_helpers/support/ProductPaths.h"

#include "platform/Text.h"

namespace TethrixInstall {

std::string HostProgramName(const char* windowsName) {
    const std::string name = windowsName ? windowsName : "";
    if (name.size() > 4 && Platform::CompareNoCase(name.substr(name.size() - 4), ".exe") == 0)
        return Platform::FoldAscii(name.substr(0, name.size() - 4));
    return name;
}

}  // namespace TethrixInstall
