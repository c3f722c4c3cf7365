#pragma once
// A file on the computer and, while it is open, a C stream on it. Every failure is an
// OrxError of the 1800 range whose origin begins with "File::".
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/FilePathSpec.h"

namespace PictavelCore {

class File {
public:
    // Indexes of Open: "r", "w", "a", "r+", "w+", "a+", then the same six in binary.
    enum OpenMode : int32_t {
        kRead = 0,
        kWrite,
        kAppend,
        kReadUpdate,
        kWriteUpdate,
        kAppendUpdate,
        kReadBinary,
        kWriteBinary,
        kAppendBinary,
        kReadUpdateBinary,
        kWriteUpdateBinary,
        kAppendUpdateBinary,
    };

    explicit File(const FilePathSpec& path);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Closes an open stream; never throws (a failure goes to the debug output).
    virtual ~File();

    // Within the file's folder only; never replaces an existing file.
    virtual void Rename(const FilePathSpec& newPath);
    // A new, closed File on the destination. The target is always created exclusively.
    virtual std::unique_ptr<File> Copy(const FilePathSpec& destination, bool failIfExists);
    // Origin 1: from the current position, 2: from the end, anything else: from the start.
    virtual int32_t Seek(int32_t offset, int32_t origin);
    // Does nothing when a stream is already open, whatever the mode.
    virtual void Open(int32_t mode);
    virtual bool IsOpen() const { return stream_ != nullptr; }
    // Returns 0; does nothing when closed. The stream is gone even when closing fails (1803).
    virtual int32_t Close();
    virtual void MakeWritable();
    // -1 when the file cannot be examined.
    virtual int64_t GetSize() const;
    virtual bool IsNotWritable() const;
    // True when some process holds the file open for writing; a missing file is not in use.
    virtual bool IsInUse() const;
    virtual bool IsEOF() const;
    virtual int64_t GetPosition() const;
    virtual void Delete();
    virtual FilePathSpec GetPathSpec() const { return path_; }
    virtual bool HasFreeSpace(uint32_t bytes) const;

    // Items read, without checks beyond "open".
    size_t ReadSome(void* buffer, size_t itemSize, size_t itemCount);
    // Throws 1811 on a short read or a stream error.
    size_t Read(void* buffer, size_t itemSize, size_t itemCount);
    // Throws 1812 on a short write or a stream error, with words that say why and in which
    // folder (WriteFailureWords).
    size_t Write(const void* buffer, size_t itemSize, size_t itemCount);
    // What a write into this file that the system refused with `err` (an errno) means, naming
    // the file's folder: "the disk that holds the folder "/x" is full".
    std::string WriteFailureWords(int err) const;
    // May cross folders and volumes; never replaces an existing file.
    void Move(FilePathSpec newPath);

protected:
    FILE* Stream() const { return stream_; }
    // Opens the stream on `fd`, which it then owns (closed here when it cannot be opened);
    // for files made by other means than a name. Does nothing when a stream is open. 1802
    // when the stream cannot be made.
    void OpenOnDescriptor(int fd, int32_t mode);

private:
    void RequireOpen(const char* origin) const;
    static void ReportFailedClose(int error) noexcept;

    FilePathSpec path_;
    FILE* stream_ = nullptr;
};

}  // namespace PictavelCore
