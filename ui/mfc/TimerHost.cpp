#include "ui/mfc/TimerHost.h"

#include "ui/mfc/QtTimerHost.h"

namespace tethrix::ui {

namespace {

TimerHost*& Installed() {
    static TimerHost* host = nullptr;
    return host;
}

}  // namespace

TimerHost& TimerHost::Current() {
    if (Installed() != nullptr) return *Installed();
    static QtTimerHost qtHost;
    return qtHost;
}

TimerHost* TimerHost::Install(TimerHost* host) {
    TimerHost* previous = Installed();
    Installed() = host;
    return previous;
}

}  // namespace tethrix::ui
