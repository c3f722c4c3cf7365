#include "platform/testing/ScopedFsFault.h"

#include <signal.h>

#include <algorithm>

#include "platform/testing/FaultTable.h"
#include "platform/testing/FdPath.h"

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

// A call on two paths (a rename, a copy) passes both; a fault for either path applies. A fault
// that raises a signal keeps it as a negative code (errors are positive).
int TakeFsFault(FsOp op, const std::string& path, const std::string& otherPath) {
    const int code = FsFaults().Take([&](const CallRule& rule) {
        return rule.op == op &&
               (rule.path.empty() || PathMatches(rule.path, path) || PathMatches(rule.path, otherPath));
    });
    if (code >= 0) return code;
    ::raise(-code);
    return 0;
}

int TakeFsFaultOnFd(FsOp op, int fd) {
    if (!FsFaults().Armed()) return 0;
    return TakeFsFault(op, PathOfFd(fd), std::string());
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
