#pragma once
// What the operating system tells the colour engine: whether its colour module is there, its
// colour folder, the system folder (whose spool/drivers/color may hold more profiles) and the
// profile of the screen. Tests install a replacement before the engine is first set up.
#include <optional>
#include <string>

namespace Platform {

class ColorSystem {
public:
    ColorSystem() = default;
    ColorSystem(const ColorSystem&) = delete;
    ColorSystem& operator=(const ColorSystem&) = delete;
    virtual ~ColorSystem() = default;

    // On Linux the module is always there.
    virtual bool ColorModuleAvailable() const;
    // $TETHRIX_COLOR_DIR, else <program folder>/color; nullopt when the system cannot tell.
    virtual std::optional<std::string> ColorDirectory() const;
    // The system folder, without a trailing '/'.
    virtual std::string SystemDirectory() const;
    // $TETHRIX_MONITOR_PROFILE, else "" (the screen has no profile).
    virtual std::string MonitorProfilePath() const;

    // The installed replacement, else the host's own.
    static const ColorSystem& Current();
    // Installs a replacement (nullptr restores the host's); answers the one it replaces.
    static const ColorSystem* Install(const ColorSystem* replacement);
};

}  // namespace Platform
