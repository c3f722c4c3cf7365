#include "ui/mfc/QtTimerHost.h"

#include <QTimer>

#include "ui/mfc/CWndBase.h"

namespace TethrixUi {

QtTimerHost::QtTimerHost() = default;
QtTimerHost::~QtTimerHost() = default;

void QtTimerHost::Set(CWndBase& window, uint32_t id, uint32_t periodMs) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(int(periodMs));
    CWndBase* target = &window;
    QObject::connect(timer.get(), &QTimer::timeout, [target, id] { target->FireTimer(id); });
    timer->start();
    // A timer being replaced may be the one whose expiry runs right now: let it go later.
    auto& slot = timers_[Key(&window, id)];
    if (slot) slot.release()->deleteLater();
    slot = std::move(timer);
}

void QtTimerHost::Kill(CWndBase& window, uint32_t id) {
    const auto found = timers_.find(Key(&window, id));
    if (found == timers_.end()) return;
    found->second->stop();
    found->second.release()->deleteLater();
    timers_.erase(found);
}

void QtTimerHost::KillAll(CWndBase& window) {
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first.first == &window) {
            it->second->stop();
            it->second.release()->deleteLater();
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

bool QtTimerHost::IsRunning(const CWndBase& window, uint32_t id) const { return timers_.count(Key(&window, id)) != 0; }

}  // namespace TethrixUi
