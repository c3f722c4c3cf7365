#pragma once
// The errors that stand-ins make the platform's calls fail with: each call asks before it acts.
// Unset (as in the program), the asking is one relaxed load of a null hook; the fault scopes of
// platform/testing set the hooks, and CI, which runs as root, makes with them the refusals that
// permissions and access rights would cause elsewhere.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

// kLink, kRenameNoReplace and kSetTimes are asked before link(2), a rename that must not replace
// and a change of a file's times; kChmod before a change of mode, by path or through a descriptor.
enum class FsOp {
    kOpen,
    kRename,
    kChmod,
    kCopyData,
    kClose,
    kUnlink,
    kStat,
    kWrite,
    kSync,
    kLink,
    kRenameNoReplace,
    kSetTimes
};

namespace registry {
enum class RegistryOp { kOpen, kCreate, kQuery, kSet };
}

namespace devices {
enum class SetupCall { kCopyOemInf, kGetClassDevs, kEnumDeviceInfo, kGetDeviceInstanceId, kRemoveDevice };
}

namespace stand_ins {

// The errno a file-system call on `path` (and `otherPath`, for a rename or a copy) fails with, or 0.
using FsError = int (*)(FsOp op, const std::string& path, const std::string& otherPath);
extern std::atomic<FsError> fsError;
// The same for a call through the open descriptor `fd`.
using FsErrorOnFd = int (*)(FsOp op, int fd);
extern std::atomic<FsErrorOnFd> fsErrorOnFd;
// How many of the `count` bytes a write through `fd` is about to write its volume still takes
// (a full disk takes fewer than asked, and the write ends with ENOSPC), or `count`.
using FsWriteRoom = size_t (*)(int fd, size_t count);
extern std::atomic<FsWriteRoom> fsWriteRoom;
// The code a call on the registry key `path` of hive `root`, asking for `access`, fails with, or 0.
using RegistryError = int32_t (*)(registry::RegistryOp op, uintptr_t root, const std::string& path, uint32_t access);
extern std::atomic<RegistryError> registryError;
// The last error a call of the INF store or the device store fails with, or 0.
using SetupError = uint32_t (*)(devices::SetupCall call);
extern std::atomic<SetupError> setupError;

}  // namespace stand_ins

inline int FsCallError(FsOp op, const std::string& path, const std::string& otherPath) {
    const stand_ins::FsError hook = stand_ins::fsError.load(std::memory_order_relaxed);
    return hook ? hook(op, path, otherPath) : 0;
}

inline int FsCallError(FsOp op, const std::string& path) {
    const stand_ins::FsError hook = stand_ins::fsError.load(std::memory_order_relaxed);
    return hook ? hook(op, path, std::string()) : 0;
}

inline int FsCallErrorOnFd(FsOp op, int fd) {
    const stand_ins::FsErrorOnFd hook = stand_ins::fsErrorOnFd.load(std::memory_order_relaxed);
    return hook ? hook(op, fd) : 0;
}

inline size_t FsRoomForWrite(int fd, size_t count) {
    const stand_ins::FsWriteRoom hook = stand_ins::fsWriteRoom.load(std::memory_order_relaxed);
    return hook ? hook(fd, count) : count;
}

namespace registry {
inline int32_t RegistryCallError(RegistryOp op, uintptr_t root, const std::string& path, uint32_t access) {
    const stand_ins::RegistryError hook = stand_ins::registryError.load(std::memory_order_relaxed);
    return hook ? hook(op, root, path, access) : 0;
}
}  // namespace registry

namespace devices {
inline uint32_t SetupCallError(SetupCall call) {
    const stand_ins::SetupError hook = stand_ins::setupError.load(std::memory_order_relaxed);
    return hook ? hook(call) : 0;
}
}  // namespace devices

}  // namespace Platform
