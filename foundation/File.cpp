#include "foundation/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/OrxErrp.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/StandInErrors.h"

namespace PictavelCore {
namespace {

const char* ModeText(int32_t mode) {
    static const char* const kModes[] = {"r", "w", "a", "r+", "w+", "a+", "rb", "wb", "ab", "r+b", "w+b", "a+b"};
    if (mode < 0 || mode >= int32_t(std::size(kModes))) return " ";
    return kModes[mode];
}

int SeekWhence(int32_t origin) {
    if (origin == 1) return SEEK_CUR;
    if (origin == 2) return SEEK_END;
    return SEEK_SET;
}

// Two folder paths name one folder as the file system sees them: spelt alike, or the same
// folder on the same device. Paths that differ only in case are different folders here.
bool SameFolder(const FilePathSpec& a, const FilePathSpec& b) {
    const std::string left = a.GetPath().empty() ? "." : a.GetPath();
    const std::string right = b.GetPath().empty() ? "." : b.GetPath();
    if (left == right) return true;
    struct stat leftStat {};
    struct stat rightStat {};
    if (::stat(left.c_str(), &leftStat) != 0 || ::stat(right.c_str(), &rightStat) != 0) return false;
    return leftStat.st_dev == rightStat.st_dev && leftStat.st_ino == rightStat.st_ino;
}

}  // namespace

File::File(const FilePathSpec& path) : path_(path) {}

File::~File() {
    if (!stream_) return;
    FILE* stream = std::exchange(stream_, nullptr);
    int result = 0;
    try {
        result = Platform::CloseStream(stream, path_.GetPath());
    } catch (...) {
        // Not even a copy of the path could be had; the stream is still open then.
        result = std::fclose(stream);
    }
    if (result != 0) ReportFailedClose(errno);
}

// The destructor's only report; it must never throw, whatever memory is left.
void File::ReportFailedClose(int error) noexcept {
    char message[64];
    std::snprintf(message, sizeof message, "File close failed with error %d\n", error);
    try {
        Platform::OutputDebugString(message);
    } catch (...) {
    }
}

void File::RequireOpen(const char* origin) const {
    if (!stream_) ThrowOrxError(origin, 1810);
}

void File::Open(int32_t mode) {
    if (stream_) return;
    stream_ = Platform::OpenStream(path_.GetPath(), ModeText(mode));
    if (!stream_) ThrowOrxError("File::Open", 1802);
}

void File::OpenOnDescriptor(int fd, int32_t mode) {
    if (stream_) {
        ::close(fd);
        return;
    }
    stream_ = fd >= 0 ? ::fdopen(fd, ModeText(mode)) : nullptr;
    if (stream_) return;
    if (fd >= 0) ::close(fd);
    ThrowOrxError("File::Open", 1802);
}

int32_t File::Close() {
    if (!stream_) return 0;
    const std::string path = path_.GetPath();  // before the stream is let go: this may fail
    // fclose ends the stream whether or not it succeeds, so the handle goes either way.
    FILE* stream = std::exchange(stream_, nullptr);
    if (Platform::CloseStream(stream, path) != 0) ThrowOrxError("File::Close", 1803);
    return 0;
}

size_t File::ReadSome(void* buffer, size_t itemSize, size_t itemCount) {
    RequireOpen("File::Read");
    std::clearerr(stream_);
    return std::fread(buffer, itemSize, itemCount, stream_);
}

size_t File::Read(void* buffer, size_t itemSize, size_t itemCount) {
    const size_t read = ReadSome(buffer, itemSize, itemCount);
    if (std::ferror(stream_) || read < itemCount) ThrowOrxError("File::Read", 1811);
    return read;
}

size_t File::Write(const void* buffer, size_t itemSize, size_t itemCount) {
    RequireOpen("File::Write");
    if (const int injected = Platform::FsCallErrorOnFd(Platform::FsOp::kWrite, ::fileno(stream_)))
        ThrowOrxErrorWithText("File::Write", 1812, WriteFailureWords(injected));
    std::clearerr(stream_);
    errno = 0;
    const size_t written = std::fwrite(buffer, itemSize, itemCount, stream_);
    const int err = errno;
    if (std::ferror(stream_) || written < itemCount) ThrowOrxErrorWithText("File::Write", 1812, WriteFailureWords(err));
    return written;
}

std::string File::WriteFailureWords(int err) const {
    std::string folder = path_.GetParent().GetPath();
    if (folder.empty() || folder == ".") {
        char here[4096];
        folder = ::getcwd(here, sizeof here) ? here : ".";
    }
    const std::string named = "\"" + folder + "\"";
    switch (err) {
        case ENOSPC:
            return "the disk that holds the folder " + named + " is full";
        case EDQUOT:
            return "the disk space allowed to this user on the disk that holds the folder " + named + " is used up";
        case EFBIG:
            return "the file in the folder " + named +
                   " reached the largest size this process may write (its file size limit)";
        case EROFS:
            return "the folder " + named + " lies on a file system that takes no writes";
        case EIO:
            return "the disk that holds the folder " + named + " failed to take the bytes (an input/output error)";
        case 0:
            return "writing into the folder " + named + " failed";
        default:
            return "writing into the folder " + named + " failed: " + std::strerror(err);
    }
}

int32_t File::Seek(int32_t offset, int32_t origin) {
    RequireOpen("File::Seek");
    std::clearerr(stream_);
    if (fseeko(stream_, off_t(offset), SeekWhence(origin)) != 0 || std::ferror(stream_))
        ThrowOrxError("File::Seek", 1813);
    return 0;
}

int64_t File::GetPosition() const {
    RequireOpen("File::GetPosition");
    std::clearerr(stream_);
    const off_t position = ftello(stream_);
    if (position == -1 || std::ferror(stream_)) ThrowOrxError("File::GetPosition", 1817);
    return int64_t(position);
}

bool File::IsEOF() const {
    RequireOpen("File::IsEOF");
    return std::feof(stream_) != 0;
}

void File::Rename(const FilePathSpec& newPath) {
    if (!SameFolder(path_.GetParent(), newPath.GetParent())) ThrowOrxError("File::Rename", 1800);
    if (stream_) ThrowOrxError("File::Rename", 1807);
    if (!Platform::RenameNoReplace(path_.GetPath(), newPath.GetPath())) {
        const int err = errno;
        if (err == EACCES) ThrowOrxError("File::Rename", 1819);
        if (err == EEXIST) ThrowOrxError("File::Rename", 1820);
        ThrowOrxError("File::Rename", 1800);
    }
    path_ = newPath;
}

void File::Move(FilePathSpec newPath) {
    if (newPath == path_) ThrowOrxError("File::Move", 1801);
    if (stream_) ThrowOrxError("File::Move", 1806);
    if (!Platform::MoveNoReplace(path_.GetPath(), newPath.GetPath())) {
        if (Platform::GetLastError() == Platform::kErrorAlreadyExists) ThrowOrxError("File::Move", 1816);
        ThrowOrxError("File::Move", 1815);
    }
    path_ = std::move(newPath);
}

std::unique_ptr<File> File::Copy(const FilePathSpec& destination, bool failIfExists) {
    if (!Platform::CopyFile(path_.GetPath(), destination.GetPath(), failIfExists)) ThrowOrxError("File::Copy", 1805);
    return std::make_unique<File>(destination);
}

void File::MakeWritable() {
    const uint32_t attributes = Platform::GetFileAttributes(path_.GetPath());
    if (attributes == Platform::kInvalidFileAttributes) ThrowOrxError("File::MakeWritable", 1808);
    if (!(attributes & Platform::kFileAttributeReadOnly)) return;
    if (!Platform::SetFileAttributes(path_.GetPath(), attributes & ~Platform::kFileAttributeReadOnly))
        ThrowOrxError("File::MakeWritable", 1809);
}

void File::Delete() {
    if (IsOpen()) Close();
    if (!Platform::DeleteFile(path_.GetPath())) ThrowOrxError("File::Delete", 1804);
}

int64_t File::GetSize() const {
    const auto st = Platform::StatPath(path_.GetPath());
    return st ? st->size : -1;
}

bool File::IsNotWritable() const { return !Platform::IsWritable(path_.GetPath()); }

bool File::IsInUse() const { return Platform::IsOpenForWriting(path_.GetPath()); }

bool File::HasFreeSpace(uint32_t bytes) const {
    const std::string folder = path_.GetParent().GetPath();
    const auto free = Platform::FreeBytesAvailable(folder.empty() ? std::string(".") : folder);
    return free && *free >= uint64_t(bytes);
}

}  // namespace PictavelCore
