#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/DebugOutput.h"
#include "platform/LastError.h"
#include "platform/ReplacementFile.h"
#include "platform/StandInErrors.h"
#include "platform/StandIns.h"
#include "platform/Text.h"

namespace Platform {

Replaceable<FreeSpaceProbe> stand_ins::freeSpace;
Replaceable<InUseProbe> stand_ins::inUse;
Replaceable<std::optional<std::vector<MountEntry>>> stand_ins::mountTable;

namespace {

// Owns one file descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now; returns close's errno, or 0.
    int Close() {
        if (fd_ < 0) return 0;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    void Reset() {
        const int saved = errno;
        Close();
        errno = saved;
    }

private:
    int fd_;
};

bool FailFromErrno(int err, const std::string& path, ErrnoContext context = ErrnoContext::kGeneral) {
    SetLastError(Win32FromErrno(err, path, context));
    errno = err;
    return false;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

int OpenWithFault(const std::string& path, int flags, mode_t mode = 0) {
    if (const int err = FsCallError(FsOp::kOpen, path)) {
        errno = err;
        return -1;
    }
    return OpenWithoutWaiting(path, flags, mode);
}

bool RangeCopyRefused(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF;
}

int WriteAllOrErrno(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= size_t(n);
    }
    return 0;
}

// Moves every byte from `in` to `out`; 0 or the errno of the failure.
int CopyData(int in, int out, const std::string& from, const std::string& to) {
    bool useRange = true;
    bool copiedAny = false;
    std::unique_ptr<char[]> buffer;
    constexpr size_t kChunk = 256 * 1024;
    for (;;) {
        if (const int err = FsCallError(FsOp::kCopyData, from, to)) return err;
        if (useRange) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1u << 30, 0);
            if (n > 0) {
                copiedAny = true;
                continue;
            }
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (!copiedAny && RangeCopyRefused(errno)) {
                useRange = false;
                continue;
            }
            return errno;
        }
        if (!buffer) buffer.reset(new char[kChunk]);
        const ssize_t n = ::read(in, buffer.get(), kChunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (const int err = WriteAllOrErrno(out, buffer.get(), size_t(n))) return err;
    }
}

// Mode bits and times of the source onto the written target, as far as its file system keeps them.
int KeepModeAndTimes(int out, const struct stat& source) {
    int err = FsCallErrorOnFd(FsOp::kChmod, out);
    if (err == 0 && ::fchmod(out, source.st_mode & 07777) != 0) err = errno;
    if (err != 0 && !FileSystemLacks(FsStep::kModeOfOwnFile, err)) return err;
    const timespec times[2] = {source.st_atim, source.st_mtim};
    err = FsCallErrorOnFd(FsOp::kSetTimes, out);
    if (err == 0 && ::futimens(out, times) != 0) err = errno;
    return err != 0 && !FileSystemLacks(FsStep::kOther, err) ? err : 0;
}

// The folder that holds `path`, without a trailing '/'.
std::string FolderHolding(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    const size_t end = path.find_last_not_of('/', slash);
    return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

// False with the last error of a file that could not be begun or put in place.
bool FailToReplace(const ReplacementFile::Failure& failure) {
    SetLastError(failure.win32Error != 0 ? failure.win32Error : kErrorGenFailure);
    if (failure.win32Error == kErrorFileExists) errno = EEXIST;
    return false;
}

// The copy behind CopyFile and the cross-volume move. It is written beside `to` under a scratch
// name and given the name `to` only once it is whole and on the disk, never replacing anything
// (ReplacementFile): whatever cuts it off, `to` holds nothing or the whole copy, and a file
// that comes to the name meanwhile stays (80). False with the last error set.
bool CopyExclusive(const std::string& from, const std::string& to) {
    Fd in(OpenWithFault(from, O_RDONLY));
    if (!in.Valid()) return FailFromErrno(errno, from, ErrnoContext::kExclusiveCreate);
    struct stat source {};
    if (::fstat(in.Get(), &source) != 0) return FailFromErrno(errno, from);
    ReplacementFile::Failure failure;
    const std::unique_ptr<ReplacementFile> file =
        ReplacementFile::Begin(to, ReplacementFile::Placement::kNeverReplace, failure);
    if (!file) return FailToReplace(failure);
    Fd out(::fcntl(file->Fd(), F_DUPFD_CLOEXEC, 0));
    if (!out.Valid()) return FailFromErrno(errno, to);
    int err = CopyData(in.Get(), out.Get(), from, to);
    if (err == 0) err = KeepModeAndTimes(out.Get(), source);
    const int injected = FsCallErrorOnFd(FsOp::kClose, out.Get());
    const int closeErr = out.Close();
    if (err == 0) err = injected != 0 ? injected : closeErr;
    if (err != 0) return FailFromErrno(err, to, ErrnoContext::kExclusiveCreate);
    return file->Commit(failure) || FailToReplace(failure);
}

// Flushes the bytes of the file at `path` (written and closed by anyone) to the disk: 0 or an errno.
int FlushWrittenFile(const std::string& path) {
    Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) return errno;
    return FlushToDisk(file.Get());
}

// A rename without replacing on a file system that has no such rename: the file is linked to the
// new name, which never replaces, and its old name removed. 0 or the errno of the step that failed.
int LinkInsteadOfRename(const std::string& from, const std::string& to) {
    int err = FsCallError(FsOp::kLink, from, to);
    if (err == 0 && ::link(from.c_str(), to.c_str()) != 0) err = errno;
    if (err != 0) return err;
    if (::unlink(from.c_str()) != 0) {
        err = errno;
        ::unlink(to.c_str());
        return err;
    }
    return 0;
}

const std::string& EnoentPath(const std::string& from, const std::string& to) { return Exists(from) ? to : from; }

// One renameat2 without replacing; the errno on failure (0 on success).
int RenameOnce(const std::string& from, const std::string& to) {
    if (const int err = FsCallError(FsOp::kRename, from, to)) return err;
    if (const int err = FsCallError(FsOp::kRenameNoReplace, from, to)) return err;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

// A rename without replacing by whatever road the file system offers (RenameNoReplace): the
// errno of the last road tried, or 0. Each road's answer is judged by its own step: a rename
// refused with EPERM is a failure, not a file system without hard links.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    int err = RenameOnce(from, to);
    if (!FileSystemLacks(FsStep::kRenameNoReplace, err)) return err;
    err = LinkInsteadOfRename(from, to);
    if (!FileSystemLacks(FsStep::kLink, err)) return err;
    // A folder cannot be renamed over a file: it keeps the answer that it cannot be linked.
    struct stat moved {};
    if (::lstat(from.c_str(), &moved) == 0 && S_ISDIR(moved.st_mode)) return err;
    return ReplacementFile::RenameOverClaim(from, to);
}

// One renameat2 that exchanges the two names; the errno on failure (0 on success).
int ExchangeOnce(const std::string& from, const std::string& to) {
    if (const int err = FsCallError(FsOp::kRename, from, to)) return err;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return 0;
    return errno;
}

bool FinishRename(int err, const std::string& from, const std::string& to) {
    if (err == 0) return true;
    return FailFromErrno(err, err == ENOENT ? EnoentPath(from, to) : to, ErrnoContext::kRenameOrMove);
}

// Whether anything, a dangling link too, has the name `path`.
bool NameTaken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// False with errno and the last error of a flush that failed before.
bool FailAsFlushed(int flushErr, uint32_t code) {
    SetLastError(code);
    errno = flushErr;
    return false;
}

// The new file has the name `to` and the replaced one the name `from`: the folder is flushed and
// the replaced file deleted. A folder that cannot be flushed gives the old file its name back;
// where even that is refused the new file keeps the name and the replaced one goes, so that
// `from` never holds a file its caller did not write.
bool FinishExchange(const std::string& from, const std::string& to) {
    if (!FlushFolderOf(to)) {
        const int flushErr = errno;
        const uint32_t code = GetLastError();
        if (ExchangeOnce(from, to) != 0) {
            OutputDebugString("ReplaceFile: the replaced file could not take back the name \"" + to + "\"");
            ::unlink(from.c_str());
        }
        return FailAsFlushed(flushErr, code);
    }
    if (::unlink(from.c_str()) != 0) {
        OutputDebugString("ReplaceFile: the replaced file stays at \"" + from + "\" (" + std::strerror(errno) + ")");
    }
    return true;
}

// A file system that cannot exchange two names: one rename, which cannot be undone, so that a
// folder that cannot be flushed leaves the new file at `to` and the answer false.
bool ReplaceByRename(const std::string& from, const std::string& to) {
    if (const int err = FsCallError(FsOp::kRename, from, to))
        return FailFromErrno(err, to, ErrnoContext::kRenameOrMove);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int err = errno;
        return FailFromErrno(err, err == ENOENT ? EnoentPath(from, to) : to, ErrnoContext::kRenameOrMove);
    }
    return FlushFolderOf(to);
}

// --- opens that never wait -------------------------------------------------------------

// A lease that another process holds on a regular file refuses an open that does not wait while
// the lease is broken; its holder gives it up within moments (the in-use probe does at once).
constexpr int kLeaseAttempts = 100;
constexpr auto kLeasePause = std::chrono::milliseconds(1);

int OpenNonBlocking(const std::string& path, int flags, mode_t createMode) {
    for (int attempt = 1;; ++attempt) {
        const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, createMode);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || attempt == kLeaseAttempts) return -1;
        std::this_thread::sleep_for(kLeasePause);
    }
}

// An open that only writes, or that makes or empties its file: it writes what it has, and may
// name a device on purpose (/dev/null). Any other open reads what the file holds.
bool Writes(int flags) { return (flags & O_ACCMODE) == O_WRONLY || (flags & (O_CREAT | O_TRUNC)) != 0; }

// What an open may keep: a regular file; for a write, also a device. Never a named pipe, a
// socket or a folder.
bool MayBeOpened(mode_t mode, int flags) {
    if (S_ISREG(mode)) return true;
    return Writes(flags) && (S_ISCHR(mode) || S_ISBLK(mode));
}

// The errno for something an open may not keep: EISDIR for a folder, else EACCES, which the
// system itself answers for an exec or a map of such a file.
int RefusedError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EACCES; }

// What an open meets before it opens: whether something stands at the path (its links
// followed, as the open follows them), and the refusal's errno when the open may not keep it.
struct Look {
    bool standing = false;
    int refusal = 0;
    struct stat st {};
};

Look LookBeforeOpening(const std::string& path, int flags) {
    Look look;
    // An exclusive create never opens what stands there.
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) return look;
    // Nothing there, or nothing that can be looked at: the open answers for it.
    if (::stat(path.c_str(), &look.st) != 0) return look;
    look.standing = true;
    if (!MayBeOpened(look.st.st_mode, flags)) look.refusal = RefusedError(look.st.st_mode);
    return look;
}

// Looks and opens again when the file was replaced in between; a file replaced as often as this
// is refused as busy.
constexpr int kLookAttempts = 3;

// The open flags of an fopen mode ("r", "w+", "ab", ...), or -1 for a mode fopen refuses.
int FlagsOfStreamMode(const char* mode) {
    if (mode == nullptr) return -1;
    int flags = 0;
    switch (mode[0]) {
        case 'r':
            flags = O_RDONLY;
            break;
        case 'w':
            flags = O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case 'a':
            flags = O_WRONLY | O_CREAT | O_APPEND;
            break;
        default:
            return -1;
    }
    for (const char* c = mode + 1; *c != '\0' && *c != ','; ++c) {
        if (*c == '+') flags = (flags & ~O_ACCMODE) | O_RDWR;
        if (*c == 'x') flags |= O_EXCL;
    }
    return flags;
}

// --- in-use probe ---------------------------------------------------------------------

void IgnoreSigioWhenDefault() {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGIO, &ignore, nullptr);
    }
}

bool HeldByWriteLock(int fd) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// True when a read lease is refused because someone writes the file.
bool LeaseRefusedForWriters(int fd) {
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN || errno == EBUSY;
}

// --- mount table ----------------------------------------------------------------------

std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit((unsigned char)field[i + 1]) &&
            std::isdigit((unsigned char)field[i + 2]) && std::isdigit((unsigned char)field[i + 3])) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<MountEntry> ReadMountInfo() {
    std::vector<MountEntry> entries;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || dash == words.end() || words.end() - dash < 3) continue;
        entries.push_back(MountEntry{UnescapeMountField(words[4]), *(dash + 1), UnescapeMountField(*(dash + 2))});
    }
    return entries;
}

std::vector<MountEntry> MountTable() {
    if (std::optional<std::vector<MountEntry>> table = stand_ins::mountTable.Current()) return *std::move(table);
    return ReadMountInfo();
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return "/" + path;
    return std::string(cwd) + "/" + path;
}

// The real path of the nearest existing ancestor, followed by the part that does not exist.
std::string ResolvedPath(const std::string& path) {
    std::string head = AbsolutePath(path);
    std::string tail;
    for (;;) {
        char resolved[PATH_MAX];
        if (::realpath(head.c_str(), resolved)) {
            std::string result(resolved);
            if (!tail.empty()) result += (result == "/" ? "" : "/") + tail;
            return result;
        }
        const auto slash = head.find_last_of('/');
        if (slash == std::string::npos || head == "/") return AbsolutePath(path);
        const std::string last = head.substr(slash + 1);
        if (!last.empty()) tail = tail.empty() ? last : last + "/" + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
}

bool MountHolds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") return true;
    if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    return ::fnmatch(FoldAscii(pattern).c_str(), FoldAscii(name).c_str(), 0) == 0;
}

}  // namespace

bool FileSystemLacks(FsStep step, int err) {
    if (err == ENOSYS || err == EOPNOTSUPP) return true;
    switch (step) {
        case FsStep::kLink:
        case FsStep::kModeOfOwnFile:
            return err == EPERM;
        case FsStep::kRenameNoReplace:
            return err == EINVAL;
        case FsStep::kOther:
            break;
    }
    return false;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    return FinishRename(RenameWithoutReplacing(from, to), from, to);
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    struct stat standing {};
    if (::lstat(to.c_str(), &standing) != 0) {
        if (errno == ENOENT) return MoveNoReplace(from, to);
        return FailFromErrno(errno, to, ErrnoContext::kRenameOrMove);
    }
    if (S_ISDIR(standing.st_mode)) return FailFromErrno(EISDIR, to, ErrnoContext::kRenameOrMove);
    // The bytes reach the disk before the name does: a crash never leaves the name on a part.
    if (const int flushErr = FlushWrittenFile(from)) return FailFromErrno(flushErr, from, ErrnoContext::kRenameOrMove);
    const int err = ExchangeOnce(from, to);
    if (err == 0) return FinishExchange(from, to);
    // The file went meanwhile: the name must be free, as for a file that was never there.
    if (err == ENOENT && !NameTaken(to) && Exists(from)) return MoveNoReplace(from, to);
    if (err == EINVAL) return ReplaceByRename(from, to);
    return FailFromErrno(err, err == ENOENT ? EnoentPath(from, to) : to, ErrnoContext::kRenameOrMove);
}

bool MoveNoReplace(const std::string& from, const std::string& to) {
    // The bytes reach the disk before the name does: a crash never leaves the new name on an
    // empty or partial file.
    if (const int flushErr = FlushWrittenFile(from)) return FailFromErrno(flushErr, from, ErrnoContext::kRenameOrMove);
    const int err = RenameWithoutReplacing(from, to);
    if (err != EXDEV) {
        if (!FinishRename(err, from, to)) return false;
        if (FlushFolderOf(to)) return true;
        // Not on the disk: the move is undone, so that no caller takes it for done.
        const int flushErr = errno;
        const uint32_t code = GetLastError();
        if (const int undoErr = RenameWithoutReplacing(to, from))
            OutputDebugString("MoveNoReplace: \"" + to + "\" could not have its name back (" + std::strerror(undoErr) +
                              ")");
        SetLastError(code);
        errno = flushErr;
        return false;
    }
    if (!CopyExclusive(from, to)) {
        const int copyErr = errno;
        SetLastError(GetLastError() == kErrorFileExists ? kErrorAlreadyExists : kErrorNotSameDevice);
        errno = copyErr;
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        const int unlinkErr = errno;
        ::unlink(to.c_str());
        return FailFromErrno(unlinkErr, from, ErrnoContext::kRenameOrMove);
    }
    return true;
}

bool CopyFile(const std::string& from, const std::string& to, bool /*failIfExists*/) { return CopyExclusive(from, to); }

bool DeleteFile(const std::string& path) {
    if (const int err = FsCallError(FsOp::kUnlink, path)) return FailFromErrno(err, path);
    if (::unlink(path.c_str()) == 0) return true;
    return FailFromErrno(errno, path);
}

int FlushToDisk(int fd) {
    int err = FsCallErrorOnFd(FsOp::kSync, fd);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    return err == EINVAL || FileSystemLacks(FsStep::kOther, err) ? 0 : err;
}

bool FlushFolder(const std::string& folder) {
    const std::string path = folder.empty() ? std::string(".") : folder;
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return FailFromErrno(errno, path);
    if (const int err = FlushToDisk(fd.Get())) return FailFromErrno(err, path);
    return true;
}

bool FlushFolderOf(const std::string& path) { return FlushFolder(FolderHolding(path)); }

std::optional<std::string> MakeUniqueFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) return pattern;
    FailFromErrno(errno, parent);
    return std::nullopt;
}

std::optional<uint64_t> FreeBytesAvailable(const std::string& path) {
    if (const FreeSpaceProbe probe = stand_ins::freeSpace.Current()) return probe(path);
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        FailFromErrno(errno, path);
        return std::nullopt;
    }
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(uint64_t(info.f_bavail), uint64_t(info.f_frsize), &bytes)) bytes = UINT64_MAX;
    return bytes;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

const char* FileKindInWords(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link that cannot be followed";
    return "not a regular file";
}

int OpenWithoutWaiting(const std::string& path, int flags, mode_t createMode) {
    for (int attempt = 1;; ++attempt) {
        // What stands at the path is looked at first: what may not be kept is never opened (a
        // device's open may do something).
        const Look look = LookBeforeOpening(path, flags);
        if (look.refusal != 0) {
            errno = look.refusal;
            return -1;
        }
        Fd fd(OpenNonBlocking(path, flags, createMode));
        if (!fd.Valid()) {
            // A named pipe opened for writing with no reader, a socket, a device without a driver.
            const int err = errno;
            struct stat st {};
            const bool refused = err == ENXIO && ::stat(path.c_str(), &st) == 0 && !MayBeOpened(st.st_mode, flags);
            errno = refused ? RefusedError(st.st_mode) : err;
            return -1;
        }
        // Looked at again on the descriptor: something may have been put there since.
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0) return -1;
        if (!MayBeOpened(st.st_mode, flags)) {
            errno = RefusedError(st.st_mode);
            return -1;
        }
        // A file replaced between the look and the open is looked at anew.
        if (look.standing && !SameFile(st, look.st)) {
            if (attempt < kLookAttempts) continue;
            errno = EAGAIN;
            return -1;
        }
        const int status = ::fcntl(fd.Get(), F_GETFL);
        if (status == -1 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0) return -1;
        return fd.Release();
    }
}

bool IsOpenForWriting(const std::string& path) {
    if (const InUseProbe probe = stand_ins::inUse.Current()) return probe(path);
    static std::once_flag sigioOnce;
    std::call_once(sigioOnce, IgnoreSigioWhenDefault);
    // Only a regular file is asked about; nothing else is opened.
    struct stat looked {};
    if (::stat(path.c_str(), &looked) != 0 || !S_ISREG(looked.st_mode)) return false;
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0 || !SameFile(opened, looked)) return false;
    if (HeldByWriteLock(fd.Get()) || LeaseRefusedForWriters(fd.Get())) {
        SetLastError(kErrorSharingViolation);
        return true;
    }
    return false;
}

std::optional<PathStat> StatPath(const std::string& path) {
    if (const int err = FsCallError(FsOp::kStat, path)) {
        FailFromErrno(err, path);
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        FailFromErrno(errno, path);
        return std::nullopt;
    }
    return PathStat{S_ISDIR(st.st_mode), uint32_t(st.st_mode), int64_t(st.st_size), int64_t(st.st_mtim.tv_sec)};
}

std::optional<int64_t> BirthTime(const std::string& path) {
    if (const int err = FsCallError(FsOp::kStat, path)) {
        FailFromErrno(err, path);
        return std::nullopt;
    }
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &sx) != 0) {
        FailFromErrno(errno, path);
        return std::nullopt;
    }
    if (sx.stx_mask & STATX_BTIME) return int64_t(sx.stx_btime.tv_sec);
    return int64_t(sx.stx_mtime.tv_sec);
}

uint32_t GetFileAttributes(const std::string& path) {
    const auto st = StatPath(path);
    if (!st) return kInvalidFileAttributes;
    uint32_t attributes = 0;
    if (st->isFolder) attributes |= kFileAttributeDirectory;
    if (!(st->mode & S_IWUSR)) attributes |= kFileAttributeReadOnly;
    return attributes != 0 ? attributes : kFileAttributeNormal;
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
    if (const int err = FsCallError(FsOp::kChmod, path)) return FailFromErrno(err, path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FailFromErrno(errno, path);
    const mode_t mode = st.st_mode & 07777;
    const mode_t wanted = (attributes & kFileAttributeReadOnly) ? mode_t(mode & ~0222) : mode_t(mode | S_IWUSR);
    if (wanted == mode) return true;
    if (::chmod(path.c_str(), wanted) == 0) return true;
    return FailFromErrno(errno, path);
}

bool IsWritable(const std::string& path) {
    const uint32_t attributes = GetFileAttributes(path);
    if (attributes == kInvalidFileAttributes || (attributes & kFileAttributeReadOnly)) return false;
    if (::access(path.c_str(), W_OK) == 0) return true;
    return FailFromErrno(errno, path);
}

uint32_t DriveTypeOfFileSystem(const std::string& type) {
    static const char* const kOptical[] = {"iso9660", "udf"};
    static const char* const kRemote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph", "fuse.sshfs"};
    for (const char* t : kOptical)
        if (type == t) return kDriveCdrom;
    for (const char* t : kRemote)
        if (type == t) return kDriveRemote;
    return kDriveFixed;
}

VolumeInfo VolumeOf(const std::string& path) {
    const std::string resolved = ResolvedPath(path);
    const MountEntry* best = nullptr;
    const std::vector<MountEntry> table = MountTable();
    for (const MountEntry& entry : table) {
        // A later mount on the same point hides the earlier one.
        if (MountHolds(entry.mountPoint, resolved) && (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = &entry;
    }
    if (!best) return VolumeInfo{};
    return VolumeInfo{best->mountPoint, best->type, best->source, DriveTypeOfFileSystem(best->type)};
}

std::optional<std::vector<std::string>> ListFolder(const std::string& path, const std::string& pattern) {
    if (const int err = FsCallError(FsOp::kOpen, path)) {
        FailFromErrno(err, path);
        return std::nullopt;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir) {
        FailFromErrno(errno, path);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (MatchesPattern(name, pattern)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name) {
    if (name.empty()) return std::nullopt;
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (StatPath(base + name)) return name;
    const auto names = ListFolder(folder.empty() ? std::string(".") : folder);
    if (!names) return std::nullopt;
    const std::string wanted = FoldAscii(name);
    for (const std::string& candidate : *names) {
        if (FoldAscii(candidate) == wanted) return candidate;
    }
    return std::nullopt;
}

FILE* OpenStream(const std::string& path, const char* mode) {
    if (const int err = FsCallError(FsOp::kOpen, path)) {
        FailFromErrno(err, path);
        return nullptr;
    }
    const int flags = FlagsOfStreamMode(mode);
    if (flags == -1) {
        FailFromErrno(EINVAL, path);
        return nullptr;
    }
    Fd fd(OpenWithoutWaiting(path, flags, 0666));
    FILE* stream = fd.Valid() ? ::fdopen(fd.Get(), mode) : nullptr;
    if (!stream) {
        FailFromErrno(errno, path);
        return nullptr;
    }
    fd.Release();
    return stream;
}

int CloseStream(FILE* stream, const std::string& path) {
    if (!stream) return 0;
    const int injected = FsCallError(FsOp::kClose, path);
    const int result = std::fclose(stream);
    const int err = injected != 0 ? injected : result != 0 ? errno : 0;
    if (err == 0) return 0;
    // The stream is gone: nothing may throw from here on, or a caller would close it again.
    try {
        FailFromErrno(err, path);
    } catch (...) {
        SetLastError(kErrorNotEnoughMemory);
        errno = err;
    }
    return EOF;
}

}  // namespace Platform
