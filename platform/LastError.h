#pragma once
// The thread's last error, in the Win32 numbering the callers compare against.
#include <cstdint>
#include <string>

namespace Platform {

enum Win32Error : uint32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorNotSameDevice = 17,
    kErrorGenFailure = 31,
    kErrorSharingViolation = 32,
    kErrorHandleEof = 38,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorInsufficientBuffer = 122,
    kErrorModNotFound = 126,
    kErrorProcNotFound = 127,
    kErrorNegativeSeek = 131,
    kErrorDirNotEmpty = 145,
    kErrorAlreadyExists = 183,
    kErrorFilenameExcedRange = 206,
    kErrorFileTooLarge = 223,
    kErrorNoMoreItems = 259,
    kErrorWaitTimeout = 258,
    kErrorOperationAborted = 995,
    kErrorIoPending = 997,
    kErrorDeviceNotConnected = 1167,
    kErrorInvalidThreadId = 1444,
    kErrorInvalidUserBuffer = 1784,
};

uint32_t GetLastError();
void SetLastError(uint32_t code);
// Sets the last error and answers false: the failure of the calls that report through it.
bool FailWith(uint32_t code);

// What a failed file-system call means in the Win32 numbering.
enum class ErrnoContext { kGeneral, kExclusiveCreate, kRenameOrMove };
// `path` (may be empty) lets ENOENT tell a missing parent folder (3) from a missing file (2).
uint32_t Win32FromErrno(int err, const std::string& path = {}, ErrnoContext context = ErrnoContext::kGeneral);

}  // namespace Platform
