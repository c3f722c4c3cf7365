#include "sdk_base/io/SdkScratchFile.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/DebugOutput.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "sdk_base/status/Win32Status.h"

namespace TethrixSdk {

namespace {

SdkStatus Refused(const Platform::ReplacementFile::Failure& failure) {
    Platform::OutputDebugString("SDK copy: " + failure.words);
    return FromWin32(failure.win32Error != 0 ? failure.win32Error : Platform::kErrorGenFailure);
}

}  // namespace

SdkStatus SdkScratchFile::Begin(const std::string& target, SdkFile& writer) {
    return Open(target, Platform::ReplacementFile::Placement::kNeverReplace, writer);
}

SdkStatus SdkScratchFile::BeginReplacing(const std::string& target, SdkFile& writer) {
    return Open(target, Platform::ReplacementFile::Placement::kReplace, writer);
}

SdkStatus SdkScratchFile::Open(const std::string& target, Platform::ReplacementFile::Placement placement,
                               SdkFile& writer) {
    Platform::ReplacementFile::Failure failure;
    file_ = Platform::ReplacementFile::Begin(target, placement, failure);
    if (!file_) return Refused(failure);
    // The writer's own descriptor: the file's hold stays with file_ until it is in place.
    writer.Adopt(Platform::FileHandle(::fcntl(file_->Fd(), F_DUPFD_CLOEXEC, 0)));
    if (writer.IsOpen()) return sdk_status::kOk;
    const int err = errno;
    file_.reset();
    return FromWin32(Platform::Win32FromErrno(err));
}

SdkStatus SdkScratchFile::Place(SdkFile& writer, bool* placed) {
    if (placed != nullptr) *placed = false;
    if (!file_) return SdkStatus{Platform::kErrorInvalidHandle};
    SdkStatus status = writer.Close();
    Platform::ReplacementFile::Failure failure;
    if (status == 0 && !file_->Commit(failure)) status = Refused(failure);
    if (placed != nullptr) *placed = file_->Placed();
    file_.reset();
    return status;
}

}  // namespace TethrixSdk
