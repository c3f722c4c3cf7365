#pragma once
// The clock of the program that loaded the studio module, in the module's own copy of the
// platform layer: every timestamp, sleep and wait of the module's simulators follows the
// program's clock. (A WaitDrivenClock of the program's stays the program's: the module's
// simulators keep real time then, as they never meet one outside the in-process tests.)
#include "platform/Clock.h"

namespace simstudio {

class HostClock final : public Platform::Clock {
public:
    explicit HostClock(Platform::Clock& (*host)()) : host_(host) {}

    uint64_t NowMs() override { return host_().NowMs(); }
    uint64_t NowUs() override { return host_().NowUs(); }
    int64_t WallSeconds() override { return host_().WallSeconds(); }
    void SleepMs(uint32_t ms) override { host_().SleepMs(ms); }
    void BusyWaitMs(uint32_t ms) override { host_().BusyWaitMs(ms); }
    bool IsVirtual() const override { return host_().IsVirtual(); }
    bool AdvanceForWait(uint64_t deadline) override { return host_().AdvanceForWait(deadline); }

private:
    Platform::Clock& (*host_)();
};

}  // namespace simstudio
