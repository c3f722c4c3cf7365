#pragma once
// Handle-level file calls in the Win32 shape the SDK's file object is written against.
// Failures return false (or an invalid handle) and set the thread's last error.
#include <cstdint>
#include <string>

namespace Platform {

enum class FileAccess { kRead, kWrite, kReadWrite };

enum class FileDisposition {
    kOpenExisting,  // the file must exist
    kCreateNew,     // the file must not exist
    kOpenAlways,    // open, or create when missing
    kCreateAlways,  // create, or truncate when present
};

// An open file descriptor (O_CLOEXEC), closed when the handle goes away.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsValid() const { return fd_ >= 0; }
    intptr_t NativeFd() const { return fd_; }
    // Gives the descriptor up without closing it.
    int Release();

private:
    int fd_ = -1;
};

// Opens or creates `path`. New files get mode 0666 less the umask; share modes do not exist here.
// The open never waits: a named pipe, a socket or a folder fails with 5 at once, and so does a
// device unless the open writes (kWrite, or a disposition that may create the file; see
// OpenWithoutWaiting).
// Every write open holds a whole-file open-file-description write lock while the handle lives,
// so a second writer (in any process) fails with 32. A read-write open first asks
// IsOpenForWriting: a file that another writer holds fails with 32 and nothing is opened.
FileHandle CreateFile(const std::string& path, FileAccess access, FileDisposition disposition);

// Reads until `count` bytes or the end of the file; `bytesRead` (may be null) gets the count.
bool ReadFile(FileHandle& file, void* buffer, uint32_t count, uint32_t* bytesRead);
// Writes all `count` bytes or fails.
bool WriteFile(FileHandle& file, const void* buffer, uint32_t count);

enum class SeekOrigin { kBegin, kCurrent, kEnd };
// Moves the file position; a target before the start fails with 131 and moves nothing.
bool SeekFile(FileHandle& file, int64_t distance, SeekOrigin origin, uint64_t* newPosition);
bool FileSize(FileHandle& file, uint64_t* size);
// Flushes the file's bytes to the disk (FlushToDisk, whose answer it gives).
bool FlushFile(FileHandle& file);
// Starts writing what the file holds so far out to its disk, without waiting for it, so that a
// FlushFile later has little left to wait for. A hint: nothing fails.
void StartWriteBack(FileHandle& file);
// Closes the descriptor; it is gone afterwards whatever the answer. An invalid handle gives 6.
bool CloseHandle(FileHandle& file);
// The end of every write that must outlast a crash: flushes the file written at `path`, closes
// it and flushes the folder that holds it, so that its bytes and its name are on the disk.
// False at the first step that fails; the descriptor is gone either way.
bool FinishWrittenFile(FileHandle& file, const std::string& path);

// Times in FILETIME units: 100 ns since 1 January 1601, UTC.
struct FileTimes {
    uint64_t creation = 0;  // birth time where the file system keeps one, else the modification time
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
};
bool GetFileTimes(FileHandle& file, FileTimes* times);
// Sets the access and modification times; a null pointer leaves that time alone.
// A creation time cannot be set on Linux. A file system that lets no times be set
// (FileSystemLacks) leaves the file those it has, and the call succeeds.
bool SetFileTimes(FileHandle& file, const uint64_t* lastAccess, const uint64_t* lastWrite);

// FILETIME <-> DOS date and time words. The DOS range is 1980 to 2107; times outside it fail with 87.
// DOS times have two-second resolution (the seconds are truncated).
bool FileTimeToDos(uint64_t fileTime, uint16_t* dosDate, uint16_t* dosTime);  // no zone
bool DosToFileTime(uint16_t dosDate, uint16_t dosTime, uint64_t* fileTime);   // no zone
// With the local zone's rules for the date itself (daylight saving included).
bool UtcToLocalDos(uint64_t fileTime, uint16_t* dosDate, uint16_t* dosTime);
bool LocalDosToUtc(uint16_t dosDate, uint16_t dosTime, uint64_t* fileTime);

// Unix seconds <-> FILETIME.
uint64_t FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds = 0);
int64_t UnixFromFileTime(uint64_t fileTime);

}  // namespace Platform
