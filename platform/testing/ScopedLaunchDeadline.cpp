#include "platform/testing/ScopedLaunchDeadline.h"

#include <mutex>

#include "platform/StandIns.h"

namespace Platform {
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

void RecordStart(pid_t pid) {
    LaunchControl& c = Control();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.scopes > 0) c.started.push_back(pid);
}

uint32_t EffectiveTimeout(uint32_t requested) {
    LaunchControl& c = Control();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.scopes > 0 ? c.deadlineMs : requested;
}

constexpr stand_ins::LaunchWatch kWatch{EffectiveTimeout, RecordStart};

}  // namespace

// The first deadline puts the watch in place; it stays there, acting only while a deadline lives.
ScopedLaunchDeadline::ScopedLaunchDeadline(uint32_t deadlineMs) {
    {
        LaunchControl& c = Control();
        std::lock_guard<std::mutex> lock(c.mutex);
        ++c.scopes;
        c.deadlineMs = deadlineMs;
        c.started.clear();
    }
    stand_ins::launchWatch.store(&kWatch);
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

}  // namespace Platform
