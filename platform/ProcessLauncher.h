#pragma once
// Starting a program and waiting for it, in the shape of CreateProcess and a bounded wait.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct LaunchOutcome {
    bool started = false;
    uint32_t waitResult = 0;  // 0: it ended within the time; 258 (kWaitTimeout): still running
    pid_t pid = 0;            // 0 when it did not start
};

// Starts `program` with the arguments {program, argument} in `folder`, in a process group
// of its own, with this process's environment, and waits up to `timeoutMs` for it to end
// (a child that ended is reaped). A child still running at the deadline is left running:
// it is never killed. A program that cannot be started (missing, not executable, a folder
// that does not exist) gives started = false.
LaunchOutcome LaunchAndWait(const std::string& program, const std::string& argument, const std::string& folder,
                            uint32_t timeoutMs);

// While it lives, every launch waits at most `deadlineMs` instead of the time its caller
// asked for, and the ids of the processes started are recorded, so that a test can run a
// program that blocks and stop it itself.
class ScopedLaunchDeadline {
public:
    explicit ScopedLaunchDeadline(uint32_t deadlineMs);
    ~ScopedLaunchDeadline();
    ScopedLaunchDeadline(const ScopedLaunchDeadline&) = delete;
    ScopedLaunchDeadline& operator=(const ScopedLaunchDeadline&) = delete;

    std::vector<pid_t> Started() const;
};

}  // namespace platform
