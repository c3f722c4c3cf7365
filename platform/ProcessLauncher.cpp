#include "platform/ProcessLauncher.h"

#include <poll.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>

extern char** environ;

namespace platform {
namespace {

struct LaunchControl {
    std::mutex mutex;
    int scopes = 0;
    uint32_t deadlineMs = 0;
    std::vector<pid_t> started;
};

LaunchControl& Control() {
    static LaunchControl control;
    return control;
}

uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

uint32_t EffectiveTimeout(uint32_t requested, pid_t pid) {
    LaunchControl& c = Control();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.scopes == 0) return requested;
    c.started.push_back(pid);
    return c.deadlineMs;
}

bool Reaped(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD: the child was reaped already (SIGCHLD ignored), so it has ended too.
    return r == pid || (r < 0 && errno == ECHILD);
}

// Waits for the child through a process file descriptor; nothing when the kernel has none.
std::optional<bool> WaitWithPidfd(pid_t pid, uint32_t timeoutMs) {
    const int fd = ::pidfd_open(pid, 0);
    if (fd < 0) return std::nullopt;
    const uint64_t deadline = MonotonicMs() + timeoutMs;
    bool ended = false;
    for (;;) {
        const uint64_t now = MonotonicMs();
        const int wait = now >= deadline ? 0 : int(std::min<uint64_t>(deadline - now, 1u << 30));
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        ended = r > 0;
        break;
    }
    ::close(fd);
    return ended;
}

bool WaitByPolling(pid_t pid, uint32_t timeoutMs) {
    const uint64_t deadline = MonotonicMs() + timeoutMs;
    for (;;) {
        if (Reaped(pid)) return true;
        if (MonotonicMs() >= deadline) return false;
        const timespec step{0, 5 * 1000000L};
        ::nanosleep(&step, nullptr);
    }
}

}  // namespace

LaunchOutcome LaunchAndWait(const std::string& program, const std::string& argument, const std::string& folder,
                            uint32_t timeoutMs) {
    LaunchOutcome outcome;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return outcome;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return outcome;
    }
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string programArg = program, argumentArg = argument;
    char* argv[] = {programArg.data(), argumentArg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return outcome;
    outcome.started = true;
    outcome.pid = pid;
    const uint32_t timeout = EffectiveTimeout(timeoutMs, pid);
    const std::optional<bool> waited = WaitWithPidfd(pid, timeout);
    const bool ended = waited ? (*waited && Reaped(pid)) : WaitByPolling(pid, timeout);
    outcome.waitResult = ended ? 0 : 258;
    return outcome;
}

ScopedLaunchDeadline::ScopedLaunchDeadline(uint32_t deadlineMs) {
    LaunchControl& c = Control();
    std::lock_guard<std::mutex> lock(c.mutex);
    ++c.scopes;
    c.deadlineMs = deadlineMs;
    c.started.clear();
}

ScopedLaunchDeadline::~ScopedLaunchDeadline() {
    LaunchControl& c = Control();
    std::lock_guard<std::mutex> lock(c.mutex);
    --c.scopes;
}

std::vector<pid_t> ScopedLaunchDeadline::Started() const {
    LaunchControl& c = Control();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.started;
}

}  // namespace platform
