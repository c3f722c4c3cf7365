#include "platform/WriteTarget.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/StandInErrors.h"

namespace Platform {

namespace {

constexpr int kMaxLinksFollowed = 40;  // as the system follows them

// The process's file-creation mask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t FileCreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::stoul(line.substr(6), nullptr, 8) & 0777);
    }
    return 022;
}

std::string FolderOfTarget(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The path `path` stands for once the symbolic links on its way are followed; false for a
// chain of links that never ends (a loop).
bool FollowTargetLinks(const std::string& path, std::string& resolved) {
    resolved = path;
    for (int i = 0; i < kMaxLinksFollowed; ++i) {
        struct stat info {};
        if (::lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::vector<char> link(size_t(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(resolved.c_str(), link.data(), link.size() - 1);
        if (length <= 0) return true;  // the link is examined as it is, and refused
        const std::string leadsTo(link.data(), size_t(length));
        resolved = leadsTo[0] == '/' ? leadsTo : FolderOfTarget(resolved) + "/" + leadsTo;
    }
    return false;
}

}  // namespace

WriteTarget WriteTarget::Examine(const std::string& path) {
    WriteTarget target;
    if (!FollowTargetLinks(path, target.resolved_)) {
        target.Refuse(path, "is a symbolic link whose chain of links never ends in a file (a loop)",
                      kErrorAccessDenied);
        return target;
    }
    target.ExamineResolved(path);
    return target;
}

WriteTarget WriteTarget::ExamineAsItStands(const std::string& path) {
    WriteTarget target;
    target.resolved_ = path;
    target.ExamineResolved(path);
    return target;
}

void WriteTarget::ExamineResolved(const std::string& given) {
    if (::lstat(resolved_.c_str(), &existing_) != 0) {
        const int err = errno;
        existing_ = {};
        if (err == ENOENT) return;
        Refuse(given, std::string("cannot be examined (") + std::strerror(err) + ")", Win32FromErrno(err, resolved_));
        return;
    }
    if (S_ISREG(existing_.st_mode)) {
        exists_ = true;
        return;
    }
    const std::string kind = std::string(FileKindInWords(existing_.st_mode)) + ", not a regular file";
    if (resolved_ == given)
        Refuse(given, "is " + kind, kErrorAccessDenied);
    else
        Refuse(given, "leads to \"" + resolved_ + "\", " + kind, kErrorAccessDenied);
}

void WriteTarget::Refuse(const std::string& given, const std::string& why, uint32_t win32Error) {
    refusal_ = "the target \"" + given + "\" " + why + "; nothing was written";
    win32Error_ = win32Error;
    exists_ = false;
}

bool WriteTarget::GiveModeAndOwner(int fd, bool* ownerTaken) const {
    if (ownerTaken != nullptr) *ownerTaken = true;
    if (exists_) {
        const bool owner =
            ::fchown(fd, existing_.st_uid, existing_.st_gid) == 0 || ::fchown(fd, uid_t(-1), existing_.st_gid) == 0;
        if (ownerTaken != nullptr) *ownerTaken = owner;
    }
    // After the owner, whose change may clear the set-id bits. A file system that keeps no
    // modes (FAT) gives the file its own.
    const mode_t mode = exists_ ? existing_.st_mode & 07777 : 0666 & ~FileCreationMask();
    int err = FsCallErrorOnFd(FsOp::kChmod, fd);
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (err == 0 || FileSystemLacks(FsStep::kModeOfOwnFile, err)) return true;
    errno = err;
    return false;
}

}  // namespace Platform
