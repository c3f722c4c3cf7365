#pragma once
// What the fault tables of the camera roads share: the kinds of fault a row brings, which of
// them a transaction gets, the host faults, and the checks of the destination after a row.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>

#include "platform/testing/ScopedFsFault.h"
#include "tests/support/common/FolderSnapshot.h"

namespace testsupport {

// A fault of a row: on the bus at one transaction, or on this computer at one call.
enum class RoadFault { kUnplug, kReset, kDropped, kShort, kBusy, kError, kDiskFull, kCreateRefused, kRenameRefused };

inline constexpr RoadFault kBusFaults[] = {RoadFault::kUnplug, RoadFault::kReset, RoadFault::kDropped,
                                           RoadFault::kShort,  RoadFault::kBusy,  RoadFault::kError};
inline constexpr RoadFault kHostFaults[] = {RoadFault::kDiskFull, RoadFault::kCreateRefused, RoadFault::kRenameRefused};
// The calls of one kind on this computer a step is looked at for.
inline constexpr int kMostHostCalls = 8;

inline bool OnTheBus(RoadFault kind) { return kind < RoadFault::kDiskFull; }

inline const char* RoadFaultText(RoadFault kind) {
    static const char* const kTexts[] = {
        "unplugged at", "bus reset at",       "answer lost at",       "short answer at",  "busy at",
        "error at",     "disk full at write", "no file made at open", "rename refused at"};
    return kTexts[static_cast<int>(kind)];
}

// Whether a row brings the bus fault `kind` at a transaction: only an answer that carries data
// can come short; the rows that add an answer of the photographer (`every` false) bring only the
// camera leaving, its answer lost and its error, at a transaction that moves a file.
inline bool Brings(RoadFault kind, bool carriesData, bool movesAFile, bool every) {
    if (kind == RoadFault::kShort && !carriesData) return false;
    return every ||
           (movesAFile && (kind == RoadFault::kUnplug || kind == RoadFault::kDropped || kind == RoadFault::kError));
}

// The host fault `kind` at its call after `skip` of them, on the files `pattern` names (the
// full disk meets every write, which knows no path).
inline void BringHostFault(std::optional<Platform::ScopedFsFault>& fault, RoadFault kind, int skip,
                           const std::string& pattern) {
    if (kind == RoadFault::kDiskFull) fault.emplace(Platform::FsOp::kWrite, ENOSPC, std::string(), 1, skip);
    if (kind == RoadFault::kCreateRefused) fault.emplace(Platform::FsOp::kOpen, EACCES, pattern, 1, skip);
    if (kind == RoadFault::kRenameRefused) fault.emplace(Platform::FsOp::kRename, EIO, pattern, 1, skip);
}

// What a step added to a destination: a failure for each earlier file that went or changed (but
// `replaced`, when not empty, which the photographer answered Replace for: it holds its own bytes
// or those of the file that replaced it) and for a folder that came; each file added must hold
// the bytes of one of `files`, by their digests.
template <class Files>
FolderSnapshot AddedFiles(FolderSnapshot before, FolderSnapshot now, const std::string& replaced, const Files& files) {
    FolderSnapshot added;
    if (!replaced.empty()) {
        const auto found = now.find(replaced);
        EXPECT_TRUE(found != now.end()) << "the replaced file is there";
        if (found != now.end() && found->second != before.at(replaced)) added[replaced] = found->second;
        before.erase(replaced);
        now.erase(replaced);
    }
    for (const std::string& name : AddedKeepingTheRest(before, now)) added[name] = now.at(name);
    for (const auto& [name, digest] : added) {
        EXPECT_NE(name.back(), '/') << name << ": no folder stays behind";
        bool known = false;
        for (const auto& [file, bytes] : files) known = known || bytes == digest;
        EXPECT_TRUE(known) << name << " is a whole file of the camera";
    }
    return added;
}

// How many of the files added hold these bytes.
inline int Copies(const FolderSnapshot& added, const std::string& digest) {
    int copies = 0;
    for (const auto& [name, bytes] : added) copies += bytes == digest ? 1 : 0;
    return copies;
}

// The picture a camera file belongs to: a note belongs to the picture of its stem, when `files`
// hold one (its name ends as `picture`'s); any other file to itself.
template <class Files>
std::string PictureOf(const std::string& file, const Files& files, const std::string& pictureEnding = ".TIF") {
    const std::string picture = file.substr(0, file.rfind('.')) + pictureEnding;
    return files.count(picture) != 0 ? picture : file;
}

// A path without its last extension.
inline std::string Stem(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

}  // namespace testsupport
