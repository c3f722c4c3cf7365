#include "camera_images/export/ExportTargetFile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "camera_images/export/ScratchFiles.h"
#include "foundation/OrxErrp.h"
#include "platform/DebugOutput.h"
#include "platform/WriteTarget.h"

namespace PictavelCore {

namespace {

constexpr size_t kCopyChunk = 1 << 20;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder's entry for the renamed file reaches the disk too. A folder that cannot be
// synced (some file systems refuse) leaves the rename as durable as the system makes it.
void SyncFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool WriteAllAt(int fd, const uint8_t* bytes, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size, at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= size_t(written);
        at += written;
    }
    return true;
}

bool FitsTheFileSizeLimit(int64_t size) {
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           uint64_t(size) <= uint64_t(limit.rlim_cur);
}

// A target that is not a regular file (or nothing) is refused with words that say what stands
// there.
void RefuseUnlessAllowed(const platform::WriteTarget& target, const char* origin) {
    if (!target.Allowed()) ThrowOrxErrorWithText(origin, ExportTargetFile::kCannotOpen, target.Refusal());
}

}  // namespace

ExportTargetFile::ExportTargetFile(const FilePathSpec& path, std::string target)
    : File(path), target_(std::move(target)) {}

std::unique_ptr<ExportTargetFile> ExportTargetFile::Create(const std::string& pattern,
                                                           const platform::WriteTarget* target, const char* origin) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    std::unique_ptr<ExportTargetFile> file;
    {
        // The file and its slot in the registry come into being together.
        ScratchFiles::SignalsHeld held;
        const int slot = ScratchFiles::Claim();
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            ScratchFiles::Release(slot);
            ThrowOrxError(origin, kCannotOpen);
        }
        file.reset(new ExportTargetFile(FilePathSpec(std::string(name.data())),
                                        target != nullptr ? target->Resolved() : std::string()));
        // A scratch file keeps mkstemp's 0600; a file for a target takes the mode (and owner) of
        // the file it will replace, or the mode an ordinary new file there would get.
        bool ownerTaken = true;
        const bool modeSet = target == nullptr || target->GiveModeAndOwner(fd, &ownerTaken);
        if (!ownerTaken)
            platform::OutputDebugString("ExportTargetFile: " + file->target_ +
                                        " is written with this process's owner and group");
        ::close(fd);
        // The stream opens the file by its name, which would make the file again had a handler
        // on another thread already removed it: so it opens while the slot is still being
        // filled, and the handler waits for it.
        std::exception_ptr openFailure;
        if (modeSet) {
            try {
                file->Open(kWriteBinary);
            } catch (...) {
                openFailure = std::current_exception();
            }
        }
        file->slot_ = ScratchFiles::Hold(slot, name.data()) ? slot : -1;
        // From here the destructor removes the file.
        if (openFailure) std::rethrow_exception(openFailure);
        if (!modeSet || !file->IsOpen()) ThrowOrxError(origin, kCannotOpen);
    }
    return file;
}

std::unique_ptr<ExportTargetFile> ExportTargetFile::CreateBeside(const FilePathSpec& target, const char* origin) {
    const platform::WriteTarget examined = platform::WriteTarget::Examine(target.GetPath());
    RefuseUnlessAllowed(examined, origin);
    const std::string& resolved = examined.Resolved();
    const std::string name = NameOf(resolved);
    const std::string pattern = FolderOf(resolved) + "/." + (name.empty() ? std::string("export") : name) + ".XXXXXX";
    return Create(pattern, &examined, origin);
}

std::unique_ptr<ExportTargetFile> ExportTargetFile::CreateScratch(const char* origin) {
    std::string folder = FilePathSpec::GetTempFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return Create(folder + "/tethrix-export-XXXXXX", nullptr, origin);
}

void ExportTargetFile::Forget() {
    ScratchFiles::Release(slot_);
    slot_ = -1;
}

ExportTargetFile::~ExportTargetFile() {
    if (committed_) return;
    try {
        Close();
    } catch (const OrxErrp& e) {
        // The stream is gone either way; the file is removed below.
        platform::OutputDebugString(std::string("ExportTargetFile: closing an unfinished file: ") + e->GetText());
    }
    ScratchFiles::SignalsHeld held;
    ::unlink(GetPathSpec().GetPath().c_str());
    Forget();
}

void ExportTargetFile::Flush(const char* origin) {
    if (!IsOpen()) ThrowOrxError(origin, kCannotWrite);
    if (std::fflush(Stream()) != 0 || std::ferror(Stream())) ThrowOrxError(origin, kCannotWrite);
}

bool ExportTargetFile::RewriteTargetInPlace(const char* origin) {
    const std::string path = GetPathSpec().GetPath();
    const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) ThrowOrxError(origin, kCannotWrite);
    struct stat source {
    }, written{};
    // Never through a link, and never into anything but the regular file examined before: a
    // pipe put there meanwhile would block the open (O_NONBLOCK) and is then refused.
    const int to =
        ::fstat(from, &source) == 0 ? ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (to < 0 || ::fstat(to, &written) != 0 || !S_ISREG(written.st_mode)) {
        if (to >= 0) ::close(to);
        ::close(from);
        ThrowOrxError(origin, kCannotWrite);
    }
    // The room is taken before the first byte of the old picture is overwritten: where the
    // system cannot promise it, or the file size limit is below the new size, the old file
    // is not touched here.
    const int64_t size = source.st_size;
    const bool reserved =
        FitsTheFileSizeLimit(size) && (size == 0 || ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0);
    const int reserveError = errno;
    bool copied = reserved;
    std::vector<uint8_t> chunk(kCopyChunk);
    for (off_t at = 0; copied && at < size;) {
        const ssize_t got = ::pread(from, chunk.data(), chunk.size(), at);
        if (got < 0 && errno == EINTR) continue;
        copied = got > 0 && WriteAllAt(to, chunk.data(), size_t(got), at);
        at += got > 0 ? got : 0;
    }
    copied = copied && ::ftruncate(to, off_t(size)) == 0 && ::fsync(to) == 0;
    ::close(from);
    ::close(to);
    if (!reserved && reserveError == ENOSPC) ThrowOrxError(origin, kCannotWrite);
    // A copy that broke off is mended by the rename: the target's name then holds the whole
    // new picture, though no longer shared with its other names.
    return copied;
}

void ExportTargetFile::Commit(const char* origin) {
    Flush(origin);
    if (::fsync(fileno(Stream())) != 0) ThrowOrxError(origin, kCannotWrite);
    try {
        Close();
    } catch (const OrxErrp&) {
        ThrowOrxError(origin, kCannotWrite);
    }
    // What stands at the target now is examined again: the rename would replace anything.
    const platform::WriteTarget standing = platform::WriteTarget::ExamineAsItStands(target_);
    RefuseUnlessAllowed(standing, origin);
    const bool hardLinked = standing.Exists() && standing.Existing().st_nlink > 1;
    if (hardLinked) {
        // Cut off half-way, the rewrite would leave neither the old picture nor the new one.
        ScratchFiles::SignalsHeld held;
        ScratchFiles::InUse inUse(slot_);
        if (RewriteTargetInPlace(origin)) return;  // the destructor removes the copy
    }
    ScratchFiles::SignalsHeld held;
    if (std::rename(GetPathSpec().GetPath().c_str(), target_.c_str()) != 0) ThrowOrxError(origin, kCannotWrite);
    committed_ = true;
    Forget();
    SyncFolder(target_);
}

}  // namespace PictavelCore
