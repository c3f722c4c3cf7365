#include "platform/testing/ScopedFsFault.h"

#include <fnmatch.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include <algorithm>

#include "platform/testing/FaultTable.h"

namespace Platform {
namespace {

struct CallRule {
    FsOp op;
    std::string path;
};

FaultTable<CallRule>& FsFaults() {
    static FaultTable<CallRule> table;
    return table;
}

bool Names(const std::string& rulePath, const std::string& path) {
    return !path.empty() && (rulePath == path || ::fnmatch(rulePath.c_str(), path.c_str(), FNM_PATHNAME) == 0);
}

// A call on two paths (a rename, a copy) passes both; a fault for either path applies. A fault
// that raises a signal keeps it as a negative code (errors are positive).
int TakeFsFault(FsOp op, const std::string& path, const std::string& otherPath) {
    const int code = FsFaults().Take([&](const CallRule& rule) {
        return rule.op == op && (rule.path.empty() || Names(rule.path, path) || Names(rule.path, otherPath));
    });
    if (code >= 0) return code;
    ::raise(-code);
    return 0;
}

int TakeFsFaultOnFd(FsOp op, int fd) {
    if (!FsFaults().Armed()) return 0;
    // The path the descriptor has now, as the system names it; none when it cannot say.
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = fd >= 0 ? ::readlink(link, target, sizeof target) : -1;
    const std::string path = length > 0 ? std::string(target, size_t(length)) : std::string();
    return TakeFsFault(op, path, std::string());
}

// The first fault puts the table in place of the calls' answers; it stays there, asked only
// while a fault is armed.
int AddFault(FsOp op, int err, std::string path, int times, int skip) {
    const int id = FsFaults().Add(CallRule{op, std::move(path)}, err, times, skip);
    stand_ins::fsError.store(&TakeFsFault);
    stand_ins::fsErrorOnFd.store(&TakeFsFaultOnFd);
    return id;
}

}  // namespace

// A fault of no times (or fewer) never fails a call.
ScopedFsFault::ScopedFsFault(FsOp op, int err, std::string path, int times, int skip)
    : id_(AddFault(op, err, std::move(path), std::max(times, 0), skip)) {}

ScopedFsFault::ScopedFsFault(FsOp op, Signal signal, std::string path, int times, int skip)
    : id_(AddFault(op, -signal.number, std::move(path), std::max(times, 0), skip)) {}

ScopedFsFault::~ScopedFsFault() { FsFaults().Remove(id_); }

int ScopedFsFault::Hits() const { return FsFaults().Hits(id_); }

}  // namespace Platform
