#include "ui/mfc/TimerHost.h"

#include "ui/mfc/InstalledService.h"
#include "ui/mfc/QtTimerHost.h"

namespace tethrix::ui {

TimerHost& TimerHost::Current() {
    if (TimerHost* installed = InstalledService<TimerHost>()) return *installed;
    static QtTimerHost qtHost;
    return qtHost;
}

TimerHost* TimerHost::Install(TimerHost* host) { return InstallService(host); }

}  // namespace tethrix::ui
