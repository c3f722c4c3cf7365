#pragma once
// Timers of the running program: one repeating QTimer per (window, id). They fire inside
// nested modal loops too, as the platform's timers do.
#include <map>
#include <memory>
#include <utility>

#include "ui/mfc/TimerHost.h"

class QTimer;

namespace TethrixUi {

class QtTimerHost final : public TimerHost {
public:
    QtTimerHost();
    ~QtTimerHost() override;
    void Set(CWndBase& window, uint32_t id, uint32_t periodMs) override;
    void Kill(CWndBase& window, uint32_t id) override;
    void KillAll(CWndBase& window) override;
    bool IsRunning(const CWndBase& window, uint32_t id) const override;

private:
    using Key = std::pair<const CWndBase*, uint32_t>;
    std::map<Key, std::unique_ptr<QTimer>> timers_;
};

}  // namespace TethrixUi
