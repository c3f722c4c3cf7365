#pragma once
// Test fault injection for the platform's file-system calls, through the stand-in of
// platform/StandInErrors.h. CI runs as root, so failures that permissions would cause elsewhere
// are made here.
#include <string>

#include "platform/StandInErrors.h"

namespace Platform {

// Lets `skip` calls of `op` pass, then makes the next `times` fail with `err` (only calls on
// `path` count when it is not empty; it may be a shell pattern, whose '*' and '?' stay within
// one folder level). kCopyData is asked before every chunk of a copy. kWrite
// is asked before every write through a file handle (ENOSPC: the disk is full). kSync is asked
// before a file's bytes are flushed to the disk (fsync) and before a folder is, with the
// folder's path. A call through an open file is matched by the path the file has at the time.
class ScopedFsFault {
public:
    // A signal that a matching call raises in place of failing, before it acts: a writer run in
    // a child process stops at that very call (SIGKILL, which no handler sees).
    struct Signal {
        int number;
    };

    ScopedFsFault(FsOp op, int err, std::string path = {}, int times = 1, int skip = 0);
    ScopedFsFault(FsOp op, Signal signal, std::string path = {}, int times = 1, int skip = 0);
    ~ScopedFsFault();
    ScopedFsFault(const ScopedFsFault&) = delete;
    ScopedFsFault& operator=(const ScopedFsFault&) = delete;

    // How many calls this fault has failed so far.
    int Hits() const;

private:
    int id_;
};

}  // namespace Platform
