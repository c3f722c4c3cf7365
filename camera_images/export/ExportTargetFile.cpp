#include "camera_images/export/ExportTargetFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "camera_images/export/ScratchFiles.h"
#include "foundation/OrxErrp.h"
#include "platform/DebugOutput.h"
#include "platform/LastError.h"
#include "platform/ReplacementFile.h"

namespace PictavelCore {

namespace {

// Refusals of the target or its folder are 1802, as when a file cannot be opened; failures
// of the system while the file is put in place are 1812, as a failed write.
[[noreturn]] void ThrowFailure(const char* origin, const Platform::ReplacementFile::Failure& failure,
                               int32_t otherwise) {
    const bool refused =
        failure.win32Error == Platform::kErrorAccessDenied || failure.win32Error == Platform::kErrorFileExists;
    ThrowOrxErrorWithText(origin, refused ? ExportTargetFile::kCannotOpen : otherwise, failure.words);
}

}  // namespace

ExportTargetFile::ExportTargetFile(std::unique_ptr<Platform::ReplacementFile> file)
    : File(FilePathSpec(file->Path())), file_(std::move(file)) {}

std::unique_ptr<ExportTargetFile> ExportTargetFile::Make(
    const std::function<std::unique_ptr<Platform::ReplacementFile>(Platform::ReplacementFile::Failure&)>& begin,
    const char* origin) {
    std::unique_ptr<ExportTargetFile> file;
    {
        // The file and its slot in the registry come into being together: a termination
        // signal taken meanwhile waits until the slot names the file.
        ScratchFiles::SignalsHeld held;
        const int slot = ScratchFiles::Claim();
        Platform::ReplacementFile::Failure failure;
        std::unique_ptr<Platform::ReplacementFile> made = begin(failure);
        if (!made) {
            ScratchFiles::Release(slot);
            ThrowFailure(origin, failure, kCannotOpen);
        }
        file.reset(new ExportTargetFile(std::move(made)));
        file->slot_ = ScratchFiles::Hold(slot, file->file_->Path().c_str()) ? slot : -1;
    }
    // From here the destructor removes the file.
    file->OpenOnDescriptor(::fcntl(file->file_->Fd(), F_DUPFD_CLOEXEC, 0), kWriteBinary);
    return file;
}

std::unique_ptr<ExportTargetFile> ExportTargetFile::CreateBeside(const FilePathSpec& target, const char* origin) {
    return Make(
        [&](Platform::ReplacementFile::Failure& failure) {
            bool ownerTaken = true;
            auto made = Platform::ReplacementFile::Begin(
                target.GetPath(), Platform::ReplacementFile::Placement::kReplace, failure, &ownerTaken);
            if (made && !ownerTaken)
                Platform::OutputDebugString("ExportTargetFile: " + made->Target() +
                                            " is written with this process's owner and group");
            return made;
        },
        origin);
}

std::unique_ptr<ExportTargetFile> ExportTargetFile::CreateWorkFile(const FilePathSpec& target, const char* origin) {
    return Make(
        [&](Platform::ReplacementFile::Failure& failure) {
            return Platform::ReplacementFile::BeginWorkFile(target.GetPath(), failure);
        },
        origin);
}

void ExportTargetFile::Rethrow(const char* origin, int32_t code, const OrxErrp& cause, const char* file, int32_t line) {
    if (cause && cause->HasGivenText()) ThrowOrxErrorWithText(origin, code, cause->GetText(), file, line);
    ThrowOrxError(origin, code, file, line);
}

void ExportTargetFile::Forget() {
    ScratchFiles::Release(slot_);
    slot_ = -1;
}

ExportTargetFile::~ExportTargetFile() {
    try {
        Close();
    } catch (const OrxErrp& e) {
        // The stream is gone either way; the file is removed below.
        Platform::OutputDebugString(std::string("ExportTargetFile: closing an unfinished file: ") + e->GetText());
    }
    ScratchFiles::SignalsHeld held;
    file_.reset();
    Forget();
}

void ExportTargetFile::Open(int32_t mode) {
    if (IsOpen()) return;
    const int fd = ::fcntl(file_->Fd(), F_DUPFD_CLOEXEC, 0);
    // The duplicate shares the file's position: a reader starts at the beginning.
    if (fd >= 0) ::lseek(fd, 0, SEEK_SET);
    OpenOnDescriptor(fd, mode);
}

void ExportTargetFile::Flush(const char* origin) {
    if (!IsOpen()) ThrowOrxError(origin, kCannotWrite);
    errno = 0;
    if (std::fflush(Stream()) != 0 || std::ferror(Stream()))
        ThrowOrxErrorWithText(origin, kCannotWrite, WriteFailureWords(errno));
}

void ExportTargetFile::Commit(const char* origin) {
    Flush(origin);
    try {
        Close();
    } catch (const OrxErrp& e) {
        ExportTargetFile::Rethrow(origin, kCannotWrite, e);
    }
    Platform::ReplacementFile::Failure failure;
    ScratchFiles::SignalsHeld held;
    if (!file_->Commit(failure)) ThrowFailure(origin, failure, kCannotWrite);
    Forget();
}

}  // namespace PictavelCore
