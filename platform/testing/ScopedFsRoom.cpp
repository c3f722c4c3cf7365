#include "platform/testing/ScopedFsRoom.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "platform/StandInErrors.h"
#include "platform/testing/FdPath.h"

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

size_t TakeRoom(int fd, size_t count) {
    Room& room = TheRoom();
    const std::lock_guard<std::mutex> lock(room.mutex);
    if (!room.set) return count;
    if (!PathMatches(room.pattern, PathOfFd(fd))) return count;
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
