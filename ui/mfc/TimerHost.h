#pragma once
// Timers by (window, id), as the platform's SetTimer gives them: setting an id again replaces
// the timer, killing stops it, and every expiry calls the window's OnTimer(id) until killed.
// Production gives each timer its own QTimer; tests install ManualTimers.
#include <cstdint>

namespace TethrixUi {

class CWndBase;

class TimerHost {
public:
    virtual ~TimerHost() = default;
    virtual void Set(CWndBase& window, uint32_t id, uint32_t periodMs) = 0;
    virtual void Kill(CWndBase& window, uint32_t id) = 0;
    // Every timer of a window that goes away.
    virtual void KillAll(CWndBase& window) = 0;
    virtual bool IsRunning(const CWndBase& window, uint32_t id) const = 0;

    // The host in force; the Qt one unless a test installed another.
    static TimerHost& Current();
    // Installs a host (null restores the Qt one); returns the previous one.
    static TimerHost* Install(TimerHost* host);
};

}  // namespace TethrixUi
