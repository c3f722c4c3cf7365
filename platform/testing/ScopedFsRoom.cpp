#include "platform/testing/ScopedFsRoom.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/StandInErrors.h"

namespace Platform {
namespace {

struct Room {
    std::mutex mutex;
    bool set = false;
    std::string pattern;
    uint64_t left = 0;
};

Room& TheRoom() {
    static Room room;
    return room;
}

std::string PathOfFd(int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = fd >= 0 ? ::readlink(link, target, sizeof target) : -1;
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

size_t TakeRoom(int fd, size_t count) {
    Room& room = TheRoom();
    const std::lock_guard<std::mutex> lock(room.mutex);
    if (!room.set) return count;
    const std::string path = PathOfFd(fd);
    if (path != room.pattern && ::fnmatch(room.pattern.c_str(), path.c_str(), FNM_PATHNAME) != 0) return count;
    const auto taken = size_t(std::min<uint64_t>(count, room.left));
    room.left -= taken;
    return taken;
}

}  // namespace

ScopedFsRoom::ScopedFsRoom(std::string pattern, uint64_t bytes) {
    Room& room = TheRoom();
    {
        const std::lock_guard<std::mutex> lock(room.mutex);
        room.set = true;
        room.pattern = std::move(pattern);
        room.left = bytes;
    }
    stand_ins::fsWriteRoom.store(&TakeRoom);
}

ScopedFsRoom::~ScopedFsRoom() {
    stand_ins::fsWriteRoom.store(nullptr);
    Room& room = TheRoom();
    const std::lock_guard<std::mutex> lock(room.mutex);
    room.set = false;
}

uint64_t ScopedFsRoom::Left() const {
    Room& room = TheRoom();
    const std::lock_guard<std::mutex> lock(room.mutex);
    return room.left;
}

}  // namespace Platform
