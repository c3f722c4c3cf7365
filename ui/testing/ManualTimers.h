#pragma once
// Timers for tests: nothing fires by itself. Advance(ms) moves the fake clock and fires, in
// order of their due times (ties in the order they were set), every timer that falls due,
// moving the clock to each due time before firing it. Installs itself while it lives.
#include <cstdint>
#include <vector>

#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "ui/mfc/TimerHost.h"

namespace TethrixUi {

class ManualTimers final : public TimerHost {
public:
    explicit ManualTimers(Platform::FakeClock& clock);
    ~ManualTimers() override;
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;

    void Set(CWndBase& window, uint32_t id, uint32_t periodMs) override;
    void Kill(CWndBase& window, uint32_t id) override;
    void KillAll(CWndBase& window) override;
    bool IsRunning(const CWndBase& window, uint32_t id) const override;

    void Advance(uint64_t ms);
    // Due time of a running timer in clock milliseconds, or 0.
    uint64_t DueAt(const CWndBase& window, uint32_t id) const;
    size_t Count() const { return timers_.size(); }

private:
    struct Entry {
        CWndBase* window;
        uint32_t id;
        uint32_t period;
        uint64_t due;
        uint64_t order;
    };
    Entry* Find(const CWndBase& window, uint32_t id);
    const Entry* Find(const CWndBase& window, uint32_t id) const;
    // The entry due first at or before `limit`, or null.
    Entry* NextDue(uint64_t limit);

    Platform::FakeClock& clock_;
    TimerHost* previous_;
    std::vector<Entry> timers_;
    uint64_t nextOrder_ = 0;
};

}  // namespace TethrixUi
