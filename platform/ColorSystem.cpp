#include "platform/ColorSystem.h"

#include <atomic>
#include <cstdlib>

#include "platform/folders/SystemFolders.h"

namespace Platform {
namespace {

std::atomic<const ColorSystem*> g_installedColorSystem{nullptr};

}  // namespace

bool ColorSystem::ColorModuleAvailable() const { return true; }

std::optional<std::string> ColorSystem::ColorDirectory() const { return ColorFolder(); }

std::string ColorSystem::SystemDirectory() const { return SystemFolder(); }

std::string ColorSystem::MonitorProfilePath() const {
    const char* path = std::getenv("TETHRIX_MONITOR_PROFILE");
    return path ? path : "";
}

const ColorSystem& ColorSystem::Current() {
    static const ColorSystem host;
    const ColorSystem* installed = g_installedColorSystem.load();
    return installed ? *installed : host;
}

const ColorSystem* ColorSystem::Install(const ColorSystem* replacement) {
    return g_installedColorSystem.exchange(replacement);
}

}  // namespace Platform
