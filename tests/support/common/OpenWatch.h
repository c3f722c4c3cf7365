#pragma once
// Counts the opens of a file (of what a link leads to), so that a test sees whether a road opened
// what it refused: the system queues the notice of an open before the open returns, so the count
// is exact once the opener is back. The system's own files (/dev/null) are opened by others at
// any moment: a test watches files of its own.
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class OpenWatch {
public:
    explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN);
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool Watching() const { return watch_ >= 0; }
    // The opens since the last call.
    int Opens() const {
        int opens = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = read(fd_, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->mask & IN_OPEN) ++opens;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    int fd_;
    int watch_ = -1;
};

}  // namespace testsupport
