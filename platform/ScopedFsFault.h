#pragma once
// Test fault injection for the platform's file-system calls. CI runs as root, so failures
// that permissions would cause elsewhere are made here.
#include <string>

namespace platform {

enum class FsOp { kOpen, kRename, kChmod, kCopyData, kClose, kUnlink, kStat };

// Makes the next `times` calls of `op` (only on `path` when it is not empty) fail with `err`.
class ScopedFsFault {
public:
    ScopedFsFault(FsOp op, int err, std::string path = {}, int times = 1);
    ~ScopedFsFault();
    ScopedFsFault(const ScopedFsFault&) = delete;
    ScopedFsFault& operator=(const ScopedFsFault&) = delete;

    // How many calls this fault has failed so far.
    int Hits() const;

private:
    int id_;
};

// Called by the platform's file-system calls before they act: the errno to fail with, or 0.
int TakeFsFault(FsOp op, const std::string& path);

}  // namespace platform
