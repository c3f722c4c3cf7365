#include "platform/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/StandInErrors.h"

namespace Platform {
namespace {

constexpr int64_t kUnixToFileTimeSeconds = 11644473600;
constexpr uint64_t kTicksPerSecond = 10000000;

bool FailErrno(int err, const std::string& path = {}) { return FailWith(Win32FromErrno(err, path)); }

int OpenFlags(FileAccess access, FileDisposition disposition) {
    int flags = O_CLOEXEC;
    switch (access) {
        case FileAccess::kRead:
            flags |= O_RDONLY;
            break;
        case FileAccess::kWrite:
            flags |= O_WRONLY;
            break;
        case FileAccess::kReadWrite:
            flags |= O_RDWR;
            break;
    }
    switch (disposition) {
        case FileDisposition::kOpenExisting:
            break;
        case FileDisposition::kCreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
        // Truncation waits until the lock is held, so another writer's data is never cut.
        case FileDisposition::kOpenAlways:
        case FileDisposition::kCreateAlways:
            flags |= O_CREAT;
            break;
    }
    return flags;
}

// Takes the whole-file write lock; file systems without such locks are let through.
bool LockForWriting(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    return errno != EAGAIN && errno != EACCES;
}

void EnsureZoneLoaded() {
    static std::once_flag once;
    std::call_once(once, [] { tzset(); });
}

bool InDosRange(const std::tm& tm) { return tm.tm_year >= 80 && tm.tm_year <= 207; }

void PackDos(const std::tm& tm, uint16_t* dosDate, uint16_t* dosTime) {
    *dosDate = uint16_t(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    *dosTime = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Unpacks and validates a DOS pair.
bool UnpackDos(uint16_t dosDate, uint16_t dosTime, std::tm* tm) {
    const int year = 1980 + (dosDate >> 9);
    const int month = (dosDate >> 5) & 0x0F;
    const int day = dosDate & 0x1F;
    const int hour = dosTime >> 11;
    const int minute = (dosTime >> 5) & 0x3F;
    const int second = (dosTime & 0x1F) * 2;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    *tm = std::tm{};
    tm->tm_year = year - 1900;
    tm->tm_mon = month - 1;
    tm->tm_mday = day;
    tm->tm_hour = hour;
    tm->tm_min = minute;
    tm->tm_sec = second;
    return true;
}

uint64_t FromTimestamp(const struct statx_timestamp& ts) { return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec); }

timespec ToTimespec(const uint64_t* fileTime) {
    if (!fileTime) return timespec{0, UTIME_OMIT};
    return timespec{time_t(UnixFromFileTime(*fileTime)), long(*fileTime % kTicksPerSecond) * 100};
}

}  // namespace

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

int FileHandle::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

FileHandle CreateFile(const std::string& path, FileAccess access, FileDisposition disposition) {
    // Whoever writes the file now would see its bytes change under them: the open is refused.
    if (access == FileAccess::kReadWrite && IsOpenForWriting(path)) {
        SetLastError(kErrorSharingViolation);
        return FileHandle();
    }
    const int injected = FsCallError(FsOp::kOpen, path);
    const int fd = injected ? (errno = injected, -1) : OpenWithoutWaiting(path, OpenFlags(access, disposition), 0666);
    if (fd < 0) {
        const ErrnoContext context =
            disposition == FileDisposition::kCreateNew ? ErrnoContext::kExclusiveCreate : ErrnoContext::kGeneral;
        SetLastError(Win32FromErrno(errno, path, context));
        return FileHandle();
    }
    FileHandle file(fd);
    if (access != FileAccess::kRead) {
        if (!LockForWriting(fd)) {
            SetLastError(kErrorSharingViolation);
            return FileHandle();
        }
        if (disposition == FileDisposition::kCreateAlways && ::ftruncate(fd, 0) != 0) {
            FailErrno(errno, path);
            return FileHandle();
        }
    }
    SetLastError(kErrorSuccess);
    return file;
}

bool ReadFile(FileHandle& file, void* buffer, uint32_t count, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!file.IsValid()) return FailWith(kErrorInvalidHandle);
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(int(file.NativeFd()), out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (bytesRead) *bytesRead = done;
            return FailErrno(errno);
        }
        if (n == 0) break;
        done += uint32_t(n);
    }
    if (bytesRead) *bytesRead = done;
    return true;
}

bool WriteFile(FileHandle& file, const void* buffer, uint32_t count) {
    if (!file.IsValid()) return FailWith(kErrorInvalidHandle);
    if (const int injected = FsCallErrorOnFd(FsOp::kWrite, int(file.NativeFd()))) return FailErrno(injected);
    // A volume with less room than the write asks for takes what it has, as a full disk does.
    const auto room = uint32_t(FsRoomForWrite(int(file.NativeFd()), count));
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < room) {
        const ssize_t n = ::write(int(file.NativeFd()), in + done, room - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailErrno(errno);
        }
        if (n == 0) return FailWith(kErrorDiskFull);
        done += uint32_t(n);
    }
    return room == count || FailErrno(ENOSPC);
}

bool SeekFile(FileHandle& file, int64_t distance, SeekOrigin origin, uint64_t* newPosition) {
    if (!file.IsValid()) return FailWith(kErrorInvalidHandle);
    const int fd = int(file.NativeFd());
    int64_t base = 0;
    if (origin == SeekOrigin::kCurrent) {
        base = ::lseek(fd, 0, SEEK_CUR);
    } else if (origin == SeekOrigin::kEnd) {
        struct stat st {};
        base = ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
    }
    if (base < 0) return FailErrno(errno);
    if (distance < 0 && base < -distance) return FailWith(kErrorNegativeSeek);
    const int64_t target = base + distance;
    if (::lseek(fd, off_t(target), SEEK_SET) < 0) return FailErrno(errno);
    if (newPosition) *newPosition = uint64_t(target);
    return true;
}

bool FileSize(FileHandle& file, uint64_t* size) {
    if (!file.IsValid()) return FailWith(kErrorInvalidHandle);
    struct stat st {};
    if (::fstat(int(file.NativeFd()), &st) != 0) return FailErrno(errno);
    *size = uint64_t(st.st_size);
    return true;
}

bool FlushFile(FileHandle& file) {
    if (!file.IsValid()) return FailWith(kErrorInvalidHandle);
    if (const int err = FlushToDisk(int(file.NativeFd()))) return FailErrno(err);
    return true;
}

void StartWriteBack(FileHandle& file) {
    // Only a hint: a file system that cannot start it early writes the data out at the flush.
    if (file.IsValid()) (void)::sync_file_range(int(file.NativeFd()), 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool CloseHandle(FileHandle& file) {
    if (!file.IsValid()) return FailWith(kErrorInvalidHandle);
    const int injected = FsCallErrorOnFd(FsOp::kClose, int(file.NativeFd()));
    // The descriptor is released whatever close answers: it is never closed twice.
    const int fd = file.Release();
    if (::close(fd) != 0 || injected) return FailErrno(injected ? injected : errno);
    return true;
}

bool FinishWrittenFile(FileHandle& file, const std::string& path) {
    if (!file.IsValid()) return FailWith(kErrorInvalidHandle);
    const bool flushed = FlushFile(file);
    const uint32_t flushError = GetLastError();
    const bool closed = CloseHandle(file);
    if (!flushed) return FailWith(flushError);
    return closed && FlushFolderOf(path);
}

bool GetFileTimes(FileHandle& file, FileTimes* times) {
    if (!file.IsValid()) return FailWith(kErrorInvalidHandle);
    struct statx sx {};
    if (::statx(int(file.NativeFd()), "", AT_EMPTY_PATH, STATX_BTIME | STATX_ATIME | STATX_MTIME, &sx) != 0)
        return FailErrno(errno);
    times->lastAccess = FromTimestamp(sx.stx_atime);
    times->lastWrite = FromTimestamp(sx.stx_mtime);
    times->creation = (sx.stx_mask & STATX_BTIME) ? FromTimestamp(sx.stx_btime) : times->lastWrite;
    return true;
}

bool SetFileTimes(FileHandle& file, const uint64_t* lastAccess, const uint64_t* lastWrite) {
    if (!file.IsValid()) return FailWith(kErrorInvalidHandle);
    const timespec ts[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
    int err = FsCallErrorOnFd(FsOp::kSetTimes, int(file.NativeFd()));
    if (err == 0 && ::futimens(int(file.NativeFd()), ts) != 0) err = errno;
    if (err == 0) return true;
    if (!FileSystemLacks(FsStep::kOther, err)) return FailErrno(err);
    OutputDebugString(std::string("SetFileTimes: the file system keeps no times of its own choosing (") +
                      std::strerror(err) + "); the file keeps those it has");
    return true;
}

uint64_t FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
    if (seconds < -kUnixToFileTimeSeconds) return 0;
    return uint64_t(seconds + kUnixToFileTimeSeconds) * kTicksPerSecond + nanoseconds / 100;
}

int64_t UnixFromFileTime(uint64_t fileTime) { return int64_t(fileTime / kTicksPerSecond) - kUnixToFileTimeSeconds; }

bool FileTimeToDos(uint64_t fileTime, uint16_t* dosDate, uint16_t* dosTime) {
    const time_t seconds = time_t(UnixFromFileTime(fileTime));
    std::tm tm{};
    if (!gmtime_r(&seconds, &tm) || !InDosRange(tm)) return FailWith(kErrorInvalidParameter);
    PackDos(tm, dosDate, dosTime);
    return true;
}

bool DosToFileTime(uint16_t dosDate, uint16_t dosTime, uint64_t* fileTime) {
    std::tm tm{};
    if (!UnpackDos(dosDate, dosTime, &tm)) return FailWith(kErrorInvalidParameter);
    *fileTime = FileTimeFromUnix(int64_t(timegm(&tm)));
    return true;
}

bool UtcToLocalDos(uint64_t fileTime, uint16_t* dosDate, uint16_t* dosTime) {
    EnsureZoneLoaded();
    const time_t seconds = time_t(UnixFromFileTime(fileTime));
    std::tm tm{};
    if (!localtime_r(&seconds, &tm) || !InDosRange(tm)) return FailWith(kErrorInvalidParameter);
    PackDos(tm, dosDate, dosTime);
    return true;
}

bool LocalDosToUtc(uint16_t dosDate, uint16_t dosTime, uint64_t* fileTime) {
    EnsureZoneLoaded();
    std::tm tm{};
    if (!UnpackDos(dosDate, dosTime, &tm)) return FailWith(kErrorInvalidParameter);
    tm.tm_isdst = -1;  // the zone's rules for that date decide
    const time_t seconds = mktime(&tm);
    if (seconds == time_t(-1)) return FailWith(kErrorInvalidParameter);
    *fileTime = FileTimeFromUnix(int64_t(seconds));
    return true;
}

}  // namespace Platform
