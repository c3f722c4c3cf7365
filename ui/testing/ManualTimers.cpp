#include "ui/testing/ManualTimers.h"

#include <algorithm>

#include "ui/mfc/CWndBase.h"

namespace TethrixUi {

ManualTimers::ManualTimers(Platform::FakeClock& clock) : clock_(clock), previous_(TimerHost::Install(this)) {}

ManualTimers::~ManualTimers() { TimerHost::Install(previous_); }

void ManualTimers::Set(CWndBase& window, uint32_t id, uint32_t periodMs) {
    Kill(window, id);
    // A period of 0 fires at the next chance, as the platform's minimum does.
    const uint32_t period = std::max<uint32_t>(periodMs, 1);
    timers_.push_back(Entry{&window, id, period, clock_.NowMs() + period, nextOrder_++});
}

void ManualTimers::Kill(CWndBase& window, uint32_t id) {
    std::erase_if(timers_, [&](const Entry& e) { return e.window == &window && e.id == id; });
}

void ManualTimers::KillAll(CWndBase& window) {
    std::erase_if(timers_, [&](const Entry& e) { return e.window == &window; });
}

bool ManualTimers::IsRunning(const CWndBase& window, uint32_t id) const { return Find(window, id) != nullptr; }

uint64_t ManualTimers::DueAt(const CWndBase& window, uint32_t id) const {
    const Entry* entry = Find(window, id);
    return entry ? entry->due : 0;
}

ManualTimers::Entry* ManualTimers::Find(const CWndBase& window, uint32_t id) {
    for (Entry& e : timers_) {
        if (e.window == &window && e.id == id) return &e;
    }
    return nullptr;
}

const ManualTimers::Entry* ManualTimers::Find(const CWndBase& window, uint32_t id) const {
    for (const Entry& e : timers_) {
        if (e.window == &window && e.id == id) return &e;
    }
    return nullptr;
}

ManualTimers::Entry* ManualTimers::NextDue(uint64_t limit) {
    Entry* best = nullptr;
    for (Entry& e : timers_) {
        if (e.due > limit) continue;
        if (best == nullptr || e.due < best->due || (e.due == best->due && e.order < best->order)) best = &e;
    }
    return best;
}

void ManualTimers::Advance(uint64_t ms) {
    const uint64_t target = clock_.NowMs() + ms;
    while (Entry* entry = NextDue(target)) {
        if (entry->due > clock_.NowMs()) clock_.Advance(entry->due - clock_.NowMs());
        entry->due += entry->period;
        entry->order = nextOrder_++;
        CWndBase* window = entry->window;
        const uint32_t id = entry->id;
        window->FireTimer(id);  // may set, kill or add timers
    }
    if (target > clock_.NowMs()) clock_.Advance(target - clock_.NowMs());
}

}  // namespace TethrixUi
