#include "camera_core/TemporaryFiles.h"

#include <cerrno>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "foundation/EndedError.h"
#include "platform/LastError.h"

namespace TethrixCore {

using PictavelCore::File;
using PictavelCore::FilePathSpec;

namespace {

// Read at once after a failed write or close, before anything else can change them.
bool DiskIsFull(int error) {
    return error == ENOSPC || error == EDQUOT || Platform::GetLastError() == Platform::kErrorDiskFull;
}

}  // namespace

void DeleteIfPresent(const FilePathSpec& path) {
    if (path.Exists()) File(path).Delete();
}

void DeleteQuietly(const FilePathSpec& path) noexcept {
    try {
        DeleteIfPresent(path);
    } catch (...) {
        PictavelCore::LogEndedError("DeleteQuietly",
                                    "the file stays; the error that ended the copy is the one reported");
    }
}

void DiscardPartialFile(File& file) noexcept {
    try {
        if (file.IsOpen()) file.Close();
    } catch (...) {
        PictavelCore::LogEndedError("DiscardPartialFile", "the stream is gone all the same");
    }
    try {
        if (file.GetPathSpec().Exists()) file.Delete();
    } catch (...) {
        PictavelCore::LogEndedError("DiscardPartialFile",
                                    "the partial file stays; the error that ended the copy is the one reported");
    }
}

void WriteCopyBytes(File& file, const void* data, size_t size, const char* origin) {
    errno = 0;
    Platform::SetLastError(0);
    try {
        file.Write(data, 1, size);
    } catch (const OrxErrp&) {
        if (DiskIsFull(errno)) ThrowCoreError(origin, kErrDriveFull);
        throw;
    }
}

void CloseCopy(File& file, const char* origin) {
    errno = 0;
    Platform::SetLastError(0);
    try {
        file.Close();
    } catch (const OrxErrp&) {
        if (DiskIsFull(errno)) ThrowCoreError(origin, kErrDriveFull);
        throw;
    }
}

}  // namespace TethrixCore
