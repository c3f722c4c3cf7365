#include "ui/mfc/TimerHost.h"

#include "ui/mfc/InstalledService.h"
#include "ui/mfc/QtTimerHost.h"

namespace TethrixUi {

TimerHost& TimerHost::Current() {
    if (TimerHost* installed = InstalledService<TimerHost>()) return *installed;
    static QtTimerHost qtHost;
    return qtHost;
}

TimerHost* TimerHost::Install(TimerHost* host) { return InstallService(host); }

}  // namespace TethrixUi
