#pragma once
// The scoped trace object of a function: "Entering" when it starts, its duration in
// performance-counter ticks and "Exiting" when it ends, as the word of trace id `Id` says.
#include <cstdint>

#include "install_helpers/support/TraceLevels.h"
#include "install_helpers/support/Tracing.h"
#include "install_helpers/support/txDebugBase.h"
#include "platform/Clock.h"

namespace TethrixInstall {

template <uint32_t Id>
class txDebugFunction : public txDebugBase {
public:
    explicit txDebugFunction(const char* name) : txDebugBase(name) {
        if (Word() & kTraceEnterExit) TraceFormat(*this, "Entering");
        if (Word() & kTraceDuration) start_ = Platform::PerformanceCounter();
    }
    ~txDebugFunction() override {
        if (Word() & kTraceDuration) {
            end_ = Platform::PerformanceCounter();
            TraceFormat(*this, "Duration: %d ticks.", int32_t(end_ - start_));
        }
        if (Word() & kTraceEnterExit) TraceFormat(*this, "Exiting");
    }
    uint32_t Word() const override { return TraceWord(Id); }

private:
    uint64_t start_ = 0;
    uint64_t end_ = 0;
};

}  // namespace TethrixInstall
