#pragma once
// Test fault injection for the platform's file-system calls. CI runs as root, so failures
// that permissions would cause elsewhere are made here.
#include <string>

namespace Platform {

enum class FsOp { kOpen, kRename, kChmod, kCopyData, kClose, kUnlink, kStat, kWrite, kSync };

// Lets `skip` calls of `op` pass, then makes the next `times` fail with `err` (only calls on
// `path` count when it is not empty; it may be a shell pattern, whose '*' and '?' stay within
// one folder level). kCopyData is asked before every chunk of a copy. kWrite
// is asked before every write through a file handle (ENOSPC: the disk is full). kSync is asked
// before a file's bytes are flushed to the disk (fsync) and before a folder is, with the
// folder's path. A call through an open file is matched by the path the file has at the time.
class ScopedFsFault {
public:
    ScopedFsFault(FsOp op, int err, std::string path = {}, int times = 1, int skip = 0);
    ~ScopedFsFault();
    ScopedFsFault(const ScopedFsFault&) = delete;
    ScopedFsFault& operator=(const ScopedFsFault&) = delete;

    // How many calls this fault has failed so far.
    int Hits() const;

private:
    int id_;
};

// Called by the platform's file-system calls before they act: the errno to fail with, or 0.
// A call on two paths (a rename, a copy) passes both; a fault for either path applies.
int TakeFsFault(FsOp op, const std::string& path, const std::string& otherPath = {});
// The same for a call through the open descriptor `fd`.
int TakeFsFaultOnFd(FsOp op, int fd);

}  // namespace Platform
