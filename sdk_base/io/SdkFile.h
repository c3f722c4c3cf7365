#pragma once
// The SDK's file object and the path helpers around it. Nothing throws: every operation
// returns 0 or a Win32 error code. Paths use '/' as the separator; a path holds at most
// 259 characters and a name at most 255 (206 otherwise, nothing cut).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileHandle.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkFile {
public:
    static constexpr size_t kMaxPathLength = 259;
    static constexpr size_t kMaxNameLength = 255;
    static constexpr char kSeparator = '/';
    static constexpr uint32_t kInvalidPosition = 0xFFFFFFFFu;
    static constexpr uint32_t kCopyAttempts = 21;

    // Open modes.
    static constexpr int32_t kModeRead = 0;          // the file must exist
    static constexpr int32_t kModeCreateNew = 1;     // write; the file must not exist
    static constexpr int32_t kModeOpenAlways = 2;    // write; open or create
    static constexpr int32_t kModeCreateAlways = 3;  // write; create or truncate (any other value too)

    // Seek origins.
    static constexpr int32_t kFromStart = 0;
    static constexpr int32_t kFromCurrent = 1;
    static constexpr int32_t kFromEnd = 2;  // any other value too

    SdkFile() = default;
    ~SdkFile() = default;  // an open file is closed with the last object that holds it
    SdkFile(SdkFile&&) noexcept = default;
    SdkFile& operator=(SdkFile&&) noexcept = default;
    SdkFile(const SdkFile&) = delete;
    SdkFile& operator=(const SdkFile&) = delete;

    // Takes the other object's path and its open file, position 0. Both objects then work on one
    // file: closing through either closes it for both; opening another file through one of them
    // leaves the other's file open.
    void Assign(const SdkFile& other);
    // The folder the object works in, with a trailing '/'; the object lets go of its open file.
    SdkStatus InitWithFolder(const std::string& folder);
    // The same, leaving an open file and the position alone.
    SdkStatus SetFolder(const std::string& folder);
    // destination = the object's path, '/' when it does not end in one, then name.
    SdkStatus MakePath(std::string* destination, const std::string& name) const;

    SdkStatus Open(const std::string& path, int32_t mode);
    // Reads up to `count` bytes; `bytesRead` (may be null) tells how many came, short at the end.
    SdkStatus Read(void* buffer, uint32_t count, uint32_t* bytesRead = nullptr);
    SdkStatus Write(const void* buffer, uint32_t count);
    SdkStatus Seek(int32_t distance, int32_t origin);
    // Low 32 bits of the size of the open file.
    SdkStatus GetSize(uint32_t* size);
    // The whole size of the open file, for copies that must not stop at 4 GiB.
    SdkStatus GetFullSize(uint64_t* size);
    SdkStatus Flush();
    // Starts writing what was written so far out to the disk without waiting for it, so that the
    // flush of FinishWriting waits for little. A hint: nothing fails.
    void StartWriteBack();
    // The system's answer to the close (0 when it closed cleanly); the file is closed either
    // way, for every object that shares it. Closing a closed file does nothing and gives 0.
    SdkStatus Close();
    // Ends a write: the bytes of the file written at `path` and its name in its folder go to the
    // disk, and the file is closed. 0, or the first failure of those steps; the file is closed
    // either way. Every writer ends with it before it reports success.
    SdkStatus FinishWriting(const std::string& path);
    // Gives the open file the local DOS date and time as creation, access and write time.
    SdkStatus SetDosTime(uint16_t dosDate, uint16_t dosTime);
    // Works on `handle`, a file made by other means than Open, from position 0; the object
    // lets go of its earlier file.
    void Adopt(Platform::FileHandle handle);

    const std::string& Path() const { return path_; }
    uint32_t Position() const { return position_; }
    bool IsOpen() const { return handle_ && handle_->IsValid(); }

    // Deletes folder + name joined as they are.
    static SdkStatus DeleteFile(const std::string& folder, const std::string& name);
    // Copies without ever replacing an existing destination (80), retrying a missing path (3)
    // up to 21 attempts in all; a copy that succeeds is on the disk and gets the source's time
    // (CopyFileTimes).
    static SdkStatus CopyFileWithRetry(const std::string& source, const std::string& destination);
    // Gives the destination the earlier of the source's creation and write time as its write time
    // (dates up to 1 January 1990 ignored) and the source's access time, as far as it can: the
    // copy counts as done without them.
    static void CopyFileTimes(const std::string& source, const std::string& destination);
    // Gives the open file the times CopyFileTimes gives a copy of `source`, as far as it can.
    void TakeTimesOf(const std::string& source);
    // UTC file time to the local DOS date and time; zeros when it cannot be converted.
    static void FileTimeToDos(uint64_t fileTime, uint16_t* dosDate, uint16_t* dosTime);
    // The name after the last '/'. With an extension: the name when ".ext" occurs in it (any case)
    // at index 1 or later, else nothing. Without: also cuts `path` to its folder (empty when it has
    // no '/'). Nothing for a name over 255 characters.
    static std::optional<std::string> ExtractFileName(std::string& path, const char* extension);
    // destination = the name of path when its extension (after the last '.') is `extension`
    // regardless of case, else empty. A null destination gives 0x410D.
    static SdkStatus NameWithExtension(const std::string& path, const std::string& extension, std::string* destination);
    // A path with a '.' is cut at its last '/'.
    static void TrimToFolder(std::string& path);
    static SdkStatus IsDirectory(const std::string& path, int32_t* isDirectory);
    // The number of copy attempts that found no path since the last call; resets it.
    static uint32_t TakeCopyRetryCount();

private:
    SdkStatus AssignFolder(const std::string& folder);
    // The open file, or a closed handle that every file call refuses.
    Platform::FileHandle& Handle();
    // Drops this object's hold on its file; the file closes when no other object holds it.
    void LetGo();

    std::string path_;
    std::shared_ptr<Platform::FileHandle> handle_;  // shared by objects made with Assign
    uint32_t position_ = 0;
};

}  // namespace TethrixSdk
