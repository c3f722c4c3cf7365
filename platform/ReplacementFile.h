#pragma once
// A file written beside the file it is to become and put in that file's place only once it is
// whole, so that whatever happens meanwhile (a failure, a full disk, a kill) the target shows
// its old bytes or the complete new ones, never a part. The picture writers (the export, the
// SDK's JPEG conversion and its copies, CopyFile) go through it, with one policy:
//
// - a regular file at the target is replaced by one rename; where nothing may be replaced the
//   finished file is linked to the target's name (moved there without replacing, on a file
//   system without hard links; claimed and renamed over its claim, on one that has no such
//   move either: RenameOverClaim), which fails when anything stands there;
// - a target whose owner may not write it (read-only, 0444) is refused, with words: the rename
//   would need only the folder's permission, and someone made that file read-only;
// - a target with more than one hard link is replaced under the given name only: the other
//   names keep the old picture (a backup made of hard links stays a backup);
// - a symbolic link is written through: the file it leads to is replaced beside itself and the
//   link stays; where nothing may be replaced, a link at the target counts as something there;
// - a named pipe, a device, a socket, a folder, a link to one of them and a loop of links are
//   refused before anything is written (WriteTarget).
//
// The file beside the target is named ".<target's name>.~tx" and six letters or digits. While
// it is written its process holds a write lock on it (an open-file-description lock, released
// by the system when the process dies however it dies). Making one first removes every file of
// that naming pattern in the folder that no process holds: what a killed writer left behind.
// The sweep takes the file's lock itself before it removes it, so a writer that has just made
// its file and not yet locked it can never lose it: its lock fails and it makes another. Files
// of any other name are never touched.
#include <cstdint>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace Platform {

class ReplacementFile {
public:
    enum class Placement {
        kReplace,       // a regular file at the target is replaced
        kNeverReplace,  // the target's name must be free, also when the file is put there
    };

    // The steps of a write, told to the observer that tests install (to stop a process there).
    // kSweepHolds: the sweep of Begin holds a file of the pattern that no one held, and is
    // about to remove it. kClaimed: a free name is claimed (RenameOverClaim) and the file is
    // about to be renamed over the claim.
    enum class Step { kMade, kCommitting, kSynced, kPlaced, kScratchNameGone, kSweepHolds, kClaimed };
    using StepObserver = void (*)(Step);
    static void SetStepObserverForTesting(StepObserver observer);

    // Why a file could not be begun or put in place: a Win32 code and words that say what
    // stood in the way ("the target "x" is read-only; nothing was written").
    struct Failure {
        uint32_t win32Error = 0;
        std::string words;
    };

    // Examines `target`, refuses what the policy refuses, sweeps the folder and makes the file
    // beside the file to be replaced (or made), open for writing and held. It takes the mode
    // of the file it will replace, and its owner and group where the process may give them
    // (`ownerTaken`, may be null, tells whether it could); a file system that keeps no modes
    // gives the file its own. For kNeverReplace, a claim a cut-off writer left at the target
    // (IsLeftClaim) counts as a free name. Null with `failure` filled.
    static std::unique_ptr<ReplacementFile> Begin(const std::string& target, Placement placement, Failure& failure,
                                                  bool* ownerTaken = nullptr);
    // A work file of the same naming and hold beside `target`, mode 0600, never put in place;
    // for a writer that has begun its file for that target already (which swept the folder).
    static std::unique_ptr<ReplacementFile> BeginWorkFile(const std::string& target, Failure& failure);

    // Removes the file unless it was put in place. Never throws.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The open descriptor; it stays this object's (its lock lives with it): writers use a
    // duplicate or write through it.
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // The path that is replaced or made (links followed where the target is replaced).
    const std::string& Target() const { return target_; }

    // Flushes the file to the disk (FlushToDisk), puts it in the target's place and flushes
    // the folder that names it; the caller has written everything. False with `failure` filled
    // when anything but a regular file (or, for kNeverReplace, anything at all) has come to the
    // target meanwhile, the target has become read-only, or the system refuses a step; the file
    // is then removed and the target is as it was. The one exception is a folder that cannot be
    // flushed once a file was replaced: the new file stays in its place, and the answer is
    // false all the same.
    bool Commit(Failure& failure);
    // Whether Commit gave the file the target's name (also when it answered false for a folder
    // that could not be flushed: the replaced file stays gone).
    bool Placed() const { return placed_; }

    // Gives the file `from` the name `to` without replacing anything there, on a file system
    // that has neither hard links nor a rename that refuses to replace (FAT and exFAT through
    // FUSE, some network mounts): the name is claimed by an empty file made exclusively (which
    // every file system offers) and held by a lock while it stands, and `from` is renamed over
    // that claim, the one file the rename can replace. A claim that a cut-off writer left is
    // taken as a free name. 0, EEXIST when anything else stands at `to`, or the errno of the
    // step that failed; `to` is then as it was.
    static int RenameOverClaim(const std::string& from, const std::string& to);
    // Whether `path` holds what a writer cut off between its claim and its rename leaves: an
    // empty regular file (no link) that no process holds. Holding no bytes, it is nobody's
    // picture; the next file put in place under that name takes it.
    static bool IsLeftClaim(const std::string& path);

    // Removes the files of the naming pattern in `folder` that no process holds, each locked
    // while it is removed (also one the process may write but not read); the number removed.
    // A file the process may neither read nor write (another user's) stays. Begin does this
    // itself.
    static int SweepStaleFiles(const std::string& folder);
    // True for a name of the pattern.
    static bool IsScratchName(const std::string& name);

private:
    ReplacementFile() = default;
    static std::unique_ptr<ReplacementFile> Make(const std::string& folder, const std::string& name, bool sweep,
                                                 Failure& failure);
    bool PlaceUnderFreeName(Failure& failure);
    bool PlaceOver(Failure& failure);
    bool FailUnflushedName(Failure& failure);
    void Remove();

    int fd_ = -1;
    std::string path_;
    std::string target_;
    Placement placement_ = Placement::kReplace;
    bool placed_ = false;
};

}  // namespace Platform
