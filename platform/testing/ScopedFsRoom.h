#pragma once
// A volume with only so much room left, for the writes through file handles (Platform::WriteFile)
// of the files whose paths match a pattern: they take bytes until the room is used up, and the
// write that finds too little room writes what fits and fails with ENOSPC, as on a full disk.
#include <cstdint>
#include <string>

namespace Platform {

class ScopedFsRoom {
public:
    // `pattern` is a path or a shell pattern whose '*' and '?' stay within one folder level,
    // matched against the path the written file has at the time.
    ScopedFsRoom(std::string pattern, uint64_t bytes);
    ~ScopedFsRoom();
    ScopedFsRoom(const ScopedFsRoom&) = delete;
    ScopedFsRoom& operator=(const ScopedFsRoom&) = delete;

    // The room still left.
    uint64_t Left() const;
};

}  // namespace Platform
