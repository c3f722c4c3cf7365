#pragma once
// Path-level file-system calls in the shape the program's callers expect. Each call that
// fails sets the thread's last error (Win32 numbering, LastError.h) and leaves errno as
// the failing system call set it.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// The steps of a write that some file systems do not offer at all (FAT and exFAT drives,
// network and FUSE mounts), and the one rule of which answers say so (FileSystemLacks):
// - ENOSYS and EOPNOTSUPP, for every step;
// - for a hard link also EPERM: FAT and exFAT keep one name per file;
// - for a rename that must not replace also EINVAL: the file system does not know the flag;
// - for a change of the mode of a file the writer made itself also EPERM: FAT keeps no modes.
// A writer takes a step the file system lacks as not offered, not as a failure, and goes on as
// that file system allows.
enum class FsStep { kLink, kRenameNoReplace, kModeOfOwnFile, kOther };
bool FileSystemLacks(FsStep step, int err);

// Renames without ever replacing an existing target (183 when it exists). Where the file system
// has no such rename, the file is linked to the new name and its old name removed; where it has
// no hard links either, the new name is claimed by an empty file of the writer's own
// (ReplacementFile::RenameOverClaim) and the file renamed over that claim.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Like RenameNoReplace, and across volumes by an exclusive copy and the removal of the source
// (17 when that copy fails, 183 when the target exists). The file's bytes and its new name are
// on the disk when it answers true: a move whose folder cannot be flushed is undone and fails,
// so that a caller never lets go of an original for a copy a crash could take.
bool MoveNoReplace(const std::string& from, const std::string& to);
// Copies a file. It never replaces anything, whatever `failIfExists` says (80 when something
// stands at the target): a caller that means to replace deletes the target first. Mode bits
// and the modification time are kept. The copy is written beside the target under a scratch
// name (ReplacementFile's) and given the target's name only once it is whole, closed and
// flushed to the disk with its name: a failure removes it, a kill leaves the target's name
// free, and a file that comes to the name meanwhile stays (80).
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists = true);
// Puts the finished file `from` in the place of the file at `to` in one step, for a caller that
// writes a replacement beside the file first: at no moment is the name `to` without a file,
// and a crash leaves there the old file or the whole new one. Both lie on one volume (17
// otherwise). Only the name `to` is replaced: a link there is replaced as a link (the file it
// leads to keeps its bytes), other hard links of the old file keep the old bytes, and a folder
// is refused (5). With nothing at `to`, it moves as MoveNoReplace, so that a file that comes
// meanwhile is never replaced. The new bytes and the name are on the disk when it answers true.
// False leaves `from` and `to` as they were, but for a folder that cannot be flushed once the
// new file has the name and the old one cannot have it back (a file system that cannot exchange
// two names, or an exchange back it refuses): then the new file keeps the name, nothing stays
// at `from`, and the answer is false all the same.
bool ReplaceFile(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);

// Flushes what the descriptor `fd` holds open to the disk: a file's bytes, or a folder's names.
// 0, or the errno of the flush that failed (a fault scope's, armed for the path the descriptor
// has). Every flush of a written file or of its folder goes through it, so that every writer
// gives one answer:
// - EINVAL is the system saying that this file system keeps no flush for this kind of file, and
//   ENOSYS or EOPNOTSUPP one that offers no flush at all (FileSystemLacks): there is no way to
//   make it more durable than its writes made it, nothing is left to wait for, and the flush
//   counts as done;
// - every other error is a failure. EROFS too: a file just written cannot lie on a file system
//   mounted read-only, so the file system has turned read-only under the writer after an
//   error (a journal that aborts does so) and the written bytes may never reach the disk.
//   EIO, ENOSPC and EDQUOT say that written bytes were lost or found no room.
int FlushToDisk(int fd);

// Flushes the folder to the disk, so that the names made, renamed or removed in it are there
// after a crash (FlushToDisk's answer).
bool FlushFolder(const std::string& folder);
// The same for the folder that holds `path`.
bool FlushFolderOf(const std::string& path);

// Makes a new folder in `parent` named `prefix` and six random characters, created exclusively
// (mode 0700), so that it is never a folder that was there before; its path, or nothing with
// the last error set.
std::optional<std::string> MakeUniqueFolder(const std::string& parent, const std::string& prefix);

// Bytes free to the caller on the volume holding `path`.
std::optional<uint64_t> FreeBytesAvailable(const std::string& path);
// Replaces FreeBytesAvailable for tests (a full volume, a failed probe); returns the previous
// replacement (empty: the real probe).
using FreeSpaceProbe = std::function<std::optional<uint64_t>(const std::string&)>;
FreeSpaceProbe SetFreeSpaceProbeForTesting(FreeSpaceProbe probe);

// True when some process (this one included) holds the file open for writing. A missing
// file, a file system without leases or any other doubt answers false, with last error 32
// only for a file in use. Only a regular file (or a link to one) is opened to be asked.
bool IsOpenForWriting(const std::string& path);
// Replaces IsOpenForWriting for tests; returns the previous replacement (empty: the real probe).
using InUseProbe = std::function<bool(const std::string&)>;
InUseProbe SetInUseProbeForTesting(InUseProbe probe);

struct PathStat {
    bool isFolder = false;
    uint32_t mode = 0;
    int64_t size = 0;
    int64_t mtimeSeconds = 0;
};
std::optional<PathStat> StatPath(const std::string& path);
// Birth time in seconds since 1970, else the modification time; nothing when the path is missing.
std::optional<int64_t> BirthTime(const std::string& path);

// Attributes in the Win32 bits; read-only means S_IWUSR is clear.
constexpr uint32_t kFileAttributeReadOnly = 0x1;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
uint32_t GetFileAttributes(const std::string& path);
// Only the read-only bit acts: clearing it adds S_IWUSR, setting it removes every write bit.
bool SetFileAttributes(const std::string& path, uint32_t attributes);
// True when the file exists, its read-only attribute is clear and access() allows writing.
bool IsWritable(const std::string& path);

// Drive types as the callers know them.
constexpr uint32_t kDriveNoRootDir = 1;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kDriveRemote = 4;
constexpr uint32_t kDriveCdrom = 5;

struct MountEntry {
    std::string mountPoint;
    std::string type;
    std::string source;
};
struct VolumeInfo {
    std::string mountPoint;
    std::string type;
    std::string source;
    uint32_t driveType = kDriveNoRootDir;
};
// The mount that holds `path` (or its nearest existing ancestor); a relative path is taken
// from the current folder.
VolumeInfo VolumeOf(const std::string& path);
uint32_t DriveTypeOfFileSystem(const std::string& type);
// Replaces the mount table for tests; returns the previous replacement (empty: the real table).
std::optional<std::vector<MountEntry>> SetMountTableForTesting(std::optional<std::vector<MountEntry>> table);

// Names of the folder's entries without "." and "..", sorted by bytes. `pattern` is empty,
// "*", "*.*" (everything) or a shell pattern such as "*.tif", matched without regard to ASCII case.
std::optional<std::vector<std::string>> ListFolder(const std::string& path, const std::string& pattern = {});

// The entry of `folder` named `name`: the exact name when it exists, else the first entry (in byte
// order) whose name equals `name` under ASCII case folding; nothing when there is none or the
// folder cannot be read.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name);

// What a file that is not a regular one is, in words: "a folder", "a named pipe", ...
const char* FileKindInWords(mode_t mode);
// Whether two stat answers are of one file (the same device and inode).
bool SameFile(const struct stat& a, const struct stat& b);

// Opens `path` with the open(2) `flags` (close-on-exec added) without ever waiting on what stands
// there. An open that reads an existing file keeps a regular file (or a link to one) only; one
// that only writes, or that makes or empties its file (O_CREAT, O_TRUNC), also keeps a device
// (/dev/null). A named pipe (which would wait for a writer or a reader), a socket, a folder, and
// a device opened to be read are refused at once, with errno EISDIR for a folder and EACCES for
// the others: the path is looked at before it is opened, so what is refused is never opened (a
// device's open may have effects), and the open descriptor is looked at again. A file replaced
// between the look and the open is looked at and opened anew; one replaced again every time is
// refused with EAGAIN. A regular file on which another process holds a lease is tried again for
// a moment, then refused with EWOULDBLOCK. The descriptor, without O_NONBLOCK, or -1 with errno
// set.
int OpenWithoutWaiting(const std::string& path, int flags, mode_t createMode = 0);

// C streams with close-on-exec, open and close through the test fault injector. The open never
// waits and keeps what OpenWithoutWaiting keeps.
FILE* OpenStream(const std::string& path, const char* mode);
// fclose's result; the stream is gone either way. Throws only before it closes.
int CloseStream(FILE* stream, const std::string& path);

}  // namespace Platform
