#pragma once
// Child processes that a test can stop itself, through the stand-in of platform/StandIns.h.
#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace Platform {

// While it lives, every wait lasts at most `deadlineMs` instead of the time its caller asked
// for, and the ids of the processes started are recorded, so that a test can run a program
// that blocks and stop it itself.
class ScopedLaunchDeadline {
public:
    explicit ScopedLaunchDeadline(uint32_t deadlineMs);
    ~ScopedLaunchDeadline();
    ScopedLaunchDeadline(const ScopedLaunchDeadline&) = delete;
    ScopedLaunchDeadline& operator=(const ScopedLaunchDeadline&) = delete;

    std::vector<pid_t> Started() const;
};

}  // namespace Platform
