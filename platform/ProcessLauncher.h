#pragma once
// Starting a program and waiting for it, in the shape of CreateProcess and a bounded wait.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// A started child. Dropping it closes only our handle on it: the child is never killed.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsStarted() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Waits up to `timeoutMs` for the child to end: 0 when it ended (it is reaped), 258
    // (kWaitTimeout) when it still runs at the deadline.
    uint32_t Wait(uint32_t timeoutMs);

private:
    void Reset();
    pid_t pid_ = 0;
    int pidfd_ = -1;  // -1 when the kernel gives none: the wait polls instead
    bool ended_ = false;
};

// Starts `program` with the arguments {program, argument} in `folder`, in a process group of
// its own, with this process's environment. A program that cannot be started (missing, not
// executable, a folder that does not exist) gives a child that is not started.
ChildProcess StartProcess(const std::string& program, const std::string& argument, const std::string& folder);

}  // namespace Platform
