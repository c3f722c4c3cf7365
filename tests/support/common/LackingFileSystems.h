#pragma once
// File systems that lack a step of a write, as photographers meet them (FAT and exFAT drives
// through FUSE, network mounts): each step they lack answers as they answer it, for every path
// and for ever, through the fault scopes. A test puts a writer on the road such a file system
// leaves it, and the writer must take the step as not offered, never as a failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ScopedFsFault.h"

namespace testsupport {

struct FsLack {
    Platform::FsOp op;
    int err;
};

struct LackingFileSystem {
    const char* name;
    std::vector<FsLack> lacks;
    // Neither hard links nor a rename that never replaces: a free name is claimed by an empty
    // file, which is all a writer cut off there may leave under it.
    bool claims = false;
};

inline const std::vector<LackingFileSystem>& LackingFileSystems() {
    using Platform::FsOp;
    static const std::vector<LackingFileSystem> kinds = {
        {"no hard links (EPERM, as FAT)", {{FsOp::kLink, EPERM}}},
        {"no hard links (ENOSYS)", {{FsOp::kLink, ENOSYS}}},
        {"no hard links (EOPNOTSUPP)", {{FsOp::kLink, EOPNOTSUPP}}},
        {"exFAT through FUSE", {{FsOp::kLink, EPERM}, {FsOp::kRenameNoReplace, EINVAL}}, true},
        {"no links, no rename flag (ENOSYS)", {{FsOp::kLink, ENOSYS}, {FsOp::kRenameNoReplace, ENOSYS}}, true},
        {"no links, no rename flag (EOPNOTSUPP)",
         {{FsOp::kLink, EOPNOTSUPP}, {FsOp::kRenameNoReplace, EOPNOTSUPP}},
         true},
        {"FAT through FUSE", {{FsOp::kLink, EPERM}, {FsOp::kRenameNoReplace, EINVAL}, {FsOp::kChmod, ENOSYS}}, true},
        {"no modes (EPERM, as a FAT mount)", {{FsOp::kChmod, EPERM}}},
        {"no modes (EOPNOTSUPP)", {{FsOp::kChmod, EOPNOTSUPP}}},
        {"no times (ENOSYS)", {{FsOp::kSetTimes, ENOSYS}}},
        {"no flush (ENOSYS)", {{FsOp::kSync, ENOSYS}}},
        {"no flush (EOPNOTSUPP)", {{FsOp::kSync, EOPNOTSUPP}}},
    };
    return kinds;
}

// The kind of that name; the test fails on a name that is none.
inline const LackingFileSystem& LackingFileSystemNamed(const std::string& name) {
    for (const LackingFileSystem& kind : LackingFileSystems()) {
        if (name == kind.name) return kind;
    }
    ADD_FAILURE() << "no file system is named " << name;
    return LackingFileSystems().front();
}

// The lacks of one file system, in force while the object lives.
class ScopedLacks {
public:
    explicit ScopedLacks(const LackingFileSystem& kind) {
        for (const FsLack& lack : kind.lacks)
            faults_.push_back(std::make_unique<Platform::ScopedFsFault>(lack.op, lack.err, std::string(), 1 << 30));
    }
    // How many calls met a lack.
    int Hits() const {
        int hits = 0;
        for (const auto& fault : faults_) hits += fault->Hits();
        return hits;
    }

private:
    std::vector<std::unique_ptr<Platform::ScopedFsFault>> faults_;
};

}  // namespace testsupport
