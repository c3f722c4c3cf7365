#include "platform/ProcessLauncher.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <utility>

#include "platform/StandIns.h"

extern char** environ;

namespace Platform {

std::atomic<const stand_ins::LaunchWatch*> stand_ins::launchWatch{nullptr};

namespace {

void RecordStart(pid_t pid) {
    if (const stand_ins::LaunchWatch* watch = stand_ins::launchWatch.load(std::memory_order_relaxed))
        watch->started(pid);
}

uint32_t EffectiveTimeout(uint32_t requested) {
    const stand_ins::LaunchWatch* watch = stand_ins::launchWatch.load(std::memory_order_relaxed);
    return watch ? watch->timeoutMs(requested) : requested;
}

uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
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

bool ReadableWithin(int fd, uint64_t deadline) {
    for (;;) {
        const uint64_t now = MonotonicMs();
        const int wait = now >= deadline ? 0 : int(std::min<uint64_t>(deadline - now, 1u << 30));
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

bool EndsByPolling(pid_t pid, uint64_t deadline) {
    for (;;) {
        if (Reaped(pid)) return true;
        if (MonotonicMs() >= deadline) return false;
        const timespec step{0, 5 * 1000000L};
        ::nanosleep(&step, nullptr);
    }
}

}  // namespace

ChildProcess::~ChildProcess() { Reset(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), pidfd_(std::exchange(other.pidfd_, -1)), ended_(other.ended_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (&other != this) {
        Reset();
        pid_ = std::exchange(other.pid_, 0);
        pidfd_ = std::exchange(other.pidfd_, -1);
        ended_ = other.ended_;
    }
    return *this;
}

void ChildProcess::Reset() {
    if (pidfd_ >= 0) ::close(pidfd_);
    pidfd_ = -1;
    pid_ = 0;
}

uint32_t ChildProcess::Wait(uint32_t timeoutMs) {
    if (!IsStarted() || ended_) return 0;
    const uint64_t deadline = MonotonicMs() + EffectiveTimeout(timeoutMs);
    ended_ = pidfd_ >= 0 ? ReadableWithin(pidfd_, deadline) && Reaped(pid_) : EndsByPolling(pid_, deadline);
    return ended_ ? 0 : 258;
}

ChildProcess StartProcess(const std::string& program, const std::string& argument, const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return ChildProcess();
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return ChildProcess();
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
    if (rc != 0) return ChildProcess();
    RecordStart(pid);
    return ChildProcess(pid, int(::syscall(SYS_pidfd_open, pid, 0)));
}

}  // namespace Platform
