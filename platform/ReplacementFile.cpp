#include "platform/ReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/StandInErrors.h"
#include "platform/StandIns.h"
#include "platform/WriteTarget.h"

namespace Platform {

namespace {

constexpr const char kScratchMark[] = ".~tx";
constexpr size_t kMarkLength = sizeof kScratchMark - 1;
constexpr size_t kRandomLength = 6;
constexpr size_t kMaxNameBytes = 255;
constexpr int kMakeAttempts = 16;

void Tell(ReplacementFile::Step step) {
    if (const ReplacementFile::StepObserver observer = stand_ins::replacementSteps.load()) observer(step);
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The whole-file write lock that marks a file as being written. File systems without such
// locks let the file go unmarked (the sweep then never removes it).
bool Hold(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
}

// The file of the pattern at `path`, opened and locked by the sweep, so that no writer can take
// it while the sweep looks at it and removes it: a writer that made the file a moment ago and
// has not yet locked it then fails to, and makes another. A read lock where the file may be
// read; a write lock where it may only be written (the file of a write-only target, mode 0200,
// made by a user other than root). -1 when it is not the regular file `standing` describes,
// cannot be opened either way (another user's file: whether it is held cannot be known), or
// someone holds it (a writer, or a file system without such locks).
int HoldForSweep(const std::string& path, const struct stat& standing) {
    struct Way {
        int access;
        short lock;
    };
    for (const Way way : {Way{O_RDONLY, F_RDLCK}, Way{O_WRONLY, F_WRLCK}}) {
        int err = FsCallError(FsOp::kOpen, path);
        const int fd = err != 0 ? -1 : ::open(path.c_str(), way.access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && err == 0) err = errno;
        if (fd < 0 && err == EACCES && way.lock == F_RDLCK) continue;
        if (fd < 0) return -1;
        struct stat opened {};
        struct flock lock {};
        lock.l_type = way.lock;
        lock.l_whence = SEEK_SET;
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && SameFile(opened, standing) &&
            ::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return fd;
        ::close(fd);
        return -1;
    }
    return -1;
}

// Its owner may not write it: someone made it read-only, and a rename must not get round that.
bool IsReadOnly(const std::string& path, const struct stat& info) {
    if ((info.st_mode & S_IWUSR) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// The claim a cut-off writer left at `path`, opened for writing and held; -1 with errno EEXIST
// when anything else stands there or someone holds it.
int OpenLeftClaim(const std::string& path) {
    struct stat standing {};
    struct stat opened {};
    if (!ReplacementFile::IsLeftClaim(path) || ::lstat(path.c_str(), &standing) != 0) {
        errno = EEXIST;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && SameFile(opened, standing) && opened.st_size == 0 && Hold(fd))
        return fd;
    if (fd >= 0) ::close(fd);
    errno = EEXIST;
    return -1;
}

// The name `path` claimed for a file to be renamed over it: an empty file made exclusively, or
// one a cut-off writer left, open and held. -1 with errno; `made` tells whether it is new.
int OpenClaim(const std::string& path, bool& made) {
    if (const int err = FsCallError(FsOp::kOpen, path)) {
        errno = err;
        return -1;
    }
    // The mode of a new file: the file renamed over the claim keeps its own, and a claim left
    // behind gives the next writer the mode of a new file (WriteTarget).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    made = fd >= 0;
    if (fd < 0 && errno == EEXIST) return OpenLeftClaim(path);
    if (fd >= 0 && !Hold(fd)) {
        // Taken as a left claim between its making and its lock: it is the taker's now.
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
}

bool Fail(ReplacementFile::Failure& failure, uint32_t win32Error, const std::string& words) {
    failure.win32Error = win32Error;
    failure.words = words;
    return false;
}

bool FailFromErrno(ReplacementFile::Failure& failure, int err, const std::string& path, const std::string& doing) {
    return Fail(failure, Win32FromErrno(err, path),
                doing + " \"" + path + "\" failed (" + std::strerror(err) + "); nothing was written");
}

// Why no file could be made in the folder, in the words a photographer understands.
bool FailToMake(ReplacementFile::Failure& failure, int err, const std::string& folder, const std::string& file) {
    std::string what;
    if (err == ENOENT || err == ENOTDIR)
        what = "does not exist";
    else if (err == EACCES || err == EPERM || err == EROFS)
        what = std::string("cannot be written (") + std::strerror(err) + ")";
    else
        what = std::string("refused a new file (") + std::strerror(err) + ")";
    return Fail(failure, Win32FromErrno(err, file), "the folder \"" + folder + "\" " + what + "; nothing was written");
}

std::string TargetWords(const std::string& target, const char* what) {
    return "the target \"" + target + "\" " + what + "; nothing was written";
}

}  // namespace

std::atomic<ReplacementFile::StepObserver> stand_ins::replacementSteps{nullptr};

bool ReplacementFile::IsScratchName(const std::string& name) {
    const size_t tail = kMarkLength + kRandomLength;
    if (name.size() < 2 + tail || name[0] != '.') return false;
    if (name.compare(name.size() - tail, kMarkLength, kScratchMark) != 0) return false;
    for (size_t i = name.size() - kRandomLength; i < name.size(); ++i) {
        if (!IsLetterOrDigit(name[i])) return false;
    }
    return true;
}

int ReplacementFile::SweepStaleFiles(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return 0;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(listing)) {
        if (IsScratchName(entry->d_name)) candidates.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    int removed = 0;
    for (const std::string& name : candidates) {
        const std::string path = folder + "/" + name;
        // Only a regular file is opened: nothing else is ever opened for writing here.
        struct stat listed {};
        if (::lstat(path.c_str(), &listed) != 0 || !S_ISREG(listed.st_mode)) continue;
        const int fd = HoldForSweep(path, listed);
        if (fd < 0) continue;
        Tell(Step::kSweepHolds);
        // Still the file that was locked under that name: nothing else is removed.
        struct stat standing {};
        if (::lstat(path.c_str(), &standing) == 0 && SameFile(listed, standing) && ::unlink(path.c_str()) == 0) {
            ++removed;
            OutputDebugString("ReplacementFile: removed \"" + path + "\", left by a writer that ended unfinished");
        }
        ::close(fd);
    }
    return removed;
}

bool ReplacementFile::IsLeftClaim(const std::string& path) {
    struct stat standing {};
    if (::lstat(path.c_str(), &standing) != 0 || !S_ISREG(standing.st_mode) || standing.st_size != 0 ||
        standing.st_nlink != 1)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // A file system without such locks cannot tell a held claim: it counts as left.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    const bool same = ::fstat(fd, &opened) == 0 && SameFile(opened, standing) && opened.st_size == 0;
    ::close(fd);
    return same && !held;
}

int ReplacementFile::RenameOverClaim(const std::string& from, const std::string& to) {
    bool made = false;
    const int fd = OpenClaim(to, made);
    if (fd < 0) return errno;
    Tell(Step::kClaimed);
    struct stat claim {};
    struct stat standing {};
    // The rename replaces whatever has the name: it must still be the claim.
    int err = ::fstat(fd, &claim) == 0 && ::lstat(to.c_str(), &standing) == 0 && SameFile(claim, standing) &&
                      standing.st_size == 0
                  ? FsCallError(FsOp::kRename, from, to)
                  : EEXIST;
    if (err == 0 && ::rename(from.c_str(), to.c_str()) != 0) err = errno;
    // A claim of its own that it could not use goes; one left by another writer stays as it was.
    if (err != 0 && made && ::lstat(to.c_str(), &standing) == 0 && SameFile(claim, standing)) ::unlink(to.c_str());
    ::close(fd);
    return err;
}

std::unique_ptr<ReplacementFile> ReplacementFile::Make(const std::string& folder, const std::string& name, bool sweep,
                                                       Failure& failure) {
    if (sweep) SweepStaleFiles(folder);
    const size_t room = kMaxNameBytes - 1 - kMarkLength - kRandomLength;
    const std::string pattern =
        folder + "/." + (name.empty() ? std::string("file") : name.substr(0, room)) + kScratchMark + "XXXXXX";
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        std::vector<char> path(pattern.begin(), pattern.end());
        path.push_back('\0');
        if (const int injected = FsCallError(FsOp::kOpen, pattern)) {
            FailToMake(failure, injected, folder, pattern);
            return nullptr;
        }
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) {
            FailToMake(failure, errno, folder, pattern);
            return nullptr;
        }
        std::unique_ptr<ReplacementFile> file(new ReplacementFile);
        file->fd_ = fd;
        file->path_ = path.data();
        // A sweep (of this process or another) that found the file between its making and
        // the lock holds it and removes it: then the lock fails, or the name is gone, and
        // another is made.
        struct stat opened {};
        struct stat standing {};
        if (Hold(fd) && ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 &&
            ::lstat(file->path_.c_str(), &standing) == 0 && SameFile(opened, standing)) {
            Tell(Step::kMade);
            return file;
        }
        file->path_.clear();  // not ours to remove any more
    }
    Fail(failure, kErrorAccessDenied, "no file could be made and held in \"" + folder + "\"; nothing was written");
    return nullptr;
}

std::unique_ptr<ReplacementFile> ReplacementFile::Begin(const std::string& target, Placement placement,
                                                        Failure& failure, bool* ownerTaken) {
    failure = {};
    if (ownerTaken != nullptr) *ownerTaken = true;
    const WriteTarget examined =
        placement == Placement::kReplace ? WriteTarget::Examine(target) : WriteTarget::ExamineAsItStands(target);
    struct stat standing {};
    if (placement == Placement::kNeverReplace && ::lstat(target.c_str(), &standing) == 0 && !IsLeftClaim(target)) {
        Fail(failure, kErrorFileExists, TargetWords(target, "exists and is not replaced"));
        return nullptr;
    }
    if (!examined.Allowed()) {
        Fail(failure, examined.Win32Error(), examined.Refusal());
        return nullptr;
    }
    if (examined.Exists() && IsReadOnly(examined.Resolved(), examined.Existing())) {
        Fail(failure, kErrorAccessDenied, TargetWords(target, "is read-only"));
        return nullptr;
    }
    const std::string& resolved = examined.Resolved();
    std::unique_ptr<ReplacementFile> file = Make(FolderOfPath(resolved), NameOfPath(resolved), true, failure);
    if (!file) return nullptr;
    file->target_ = resolved;
    file->placement_ = placement;
    if (!examined.GiveModeAndOwner(file->fd_, ownerTaken)) {
        FailFromErrno(failure, errno, file->path_, "giving the mode to");
        return nullptr;
    }
    if (examined.Exists() && examined.Existing().st_nlink > 1)
        OutputDebugString("ReplacementFile: \"" + resolved +
                          "\" has more names; they keep the old file and this name gets the new one");
    return file;
}

std::unique_ptr<ReplacementFile> ReplacementFile::BeginWorkFile(const std::string& target, Failure& failure) {
    failure = {};
    const WriteTarget examined = WriteTarget::Examine(target);
    return Make(FolderOfPath(examined.Resolved()), NameOfPath(examined.Resolved()), false, failure);
}

void ReplacementFile::Remove() {
    if (!path_.empty() && !placed_) ::unlink(path_.c_str());
    path_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

ReplacementFile::~ReplacementFile() { Remove(); }

// link() never replaces: whatever came to the name meanwhile stays, and wins. A file system
// without hard links (FAT) refuses the link; there a rename that never replaces puts the file
// in place, with the same guarantee, by whatever road that file system offers (RenameNoReplace).
bool ReplacementFile::PlaceUnderFreeName(Failure& failure) {
    int err = FsCallError(FsOp::kRename, path_, target_);
    if (err == 0) err = FsCallError(FsOp::kLink, path_, target_);
    if (err == 0 && ::link(path_.c_str(), target_.c_str()) != 0) err = errno;
    if (FileSystemLacks(FsStep::kLink, err)) {
        if (RenameNoReplace(path_, target_)) {
            path_.clear();
            return true;
        }
        err = errno;
    }
    if (err == 0) return true;
    if (err == EEXIST)
        return Fail(failure, kErrorFileExists, TargetWords(target_, "has come into being meanwhile and is kept"));
    return FailFromErrno(failure, err, target_, "putting the file in place of");
}

// What stands at the target now is examined again: the rename would replace anything.
bool ReplacementFile::PlaceOver(Failure& failure) {
    const WriteTarget standing = WriteTarget::ExamineAsItStands(target_);
    if (!standing.Allowed()) return Fail(failure, standing.Win32Error(), standing.Refusal());
    if (standing.Exists() && IsReadOnly(target_, standing.Existing()))
        return Fail(failure, kErrorAccessDenied, TargetWords(target_, "has become read-only"));
    if (const int err = FsCallError(FsOp::kRename, path_, target_))
        return FailFromErrno(failure, err, target_, "putting the file in place of");
    if (::rename(path_.c_str(), target_.c_str()) != 0)
        return FailFromErrno(failure, errno, target_, "putting the file in place of");
    path_.clear();
    return true;
}

// The file has the target's name, but the folder that names it could not be flushed: a crash
// could undo the name. A file that took a free name gives it up again (while the name is still
// this file's), so that no caller takes it for saved; a replaced file cannot have its name
// back, so the new file stays and the answer is a failure all the same.
bool ReplacementFile::FailUnflushedName(Failure& failure) {
    const int err = errno;
    const uint32_t code = GetLastError();
    const std::string folder = FolderOfPath(target_);
    std::string outcome = "; the file is in its place, but a crash may undo that";
    if (placement_ == Placement::kNeverReplace) {
        struct stat mine {};
        struct stat standing {};
        if (::fstat(fd_, &mine) == 0 && ::lstat(target_.c_str(), &standing) == 0 && SameFile(mine, standing))
            ::unlink(target_.c_str());
        placed_ = false;
        outcome = "; the file was taken away again";
    }
    Fail(failure, code != 0 ? code : kErrorGenFailure,
         "the folder \"" + folder + "\" could not be flushed to the disk (" + std::strerror(err) + ")" + outcome);
    ::close(fd_);
    fd_ = -1;
    return false;
}

bool ReplacementFile::Commit(Failure& failure) {
    failure = {};
    Tell(Step::kCommitting);
    if (fd_ < 0 || target_.empty()) return Fail(failure, kErrorInvalidHandle, "the file is not open");
    if (const int err = FlushToDisk(fd_)) {
        FailFromErrno(failure, err, path_, "writing");
        Remove();
        return false;
    }
    Tell(Step::kSynced);
    const bool placed = placement_ == Placement::kNeverReplace ? PlaceUnderFreeName(failure) : PlaceOver(failure);
    if (!placed) {
        Remove();
        return false;
    }
    placed_ = true;
    Tell(Step::kPlaced);
    if (!path_.empty()) {
        // The file has two names now; the scratch one goes (a sweep takes it if this is cut off).
        ::unlink(path_.c_str());
        path_.clear();
        Tell(Step::kScratchNameGone);
    }
    if (!FlushFolder(FolderOfPath(target_))) return FailUnflushedName(failure);
    ::close(fd_);
    fd_ = -1;
    return true;
}

}  // namespace Platform
