
#include <sys/stat.h>
#include <cerrno>

#include "platform/LastError.h"

namespace Platform {
namespace {
thread_local uint32_t t_lastError = 0;

bool ParentMissing(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    struct stat st {};
    return stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}
}  // namespace

uint32_t GetLastError() { return t_lastError; }
void SetLastError(uint32_t code) { t_lastError = code; }

bool FailWith(uint32_t code) {
    t_lastError = code;
    return false;
}

uint32_t Win32FromErrno(int err, const std::string& path, ErrnoContext context) {
    switch (err) {
        case 0:
            return kErrorSuccess;
        case ENOENT:
            return ParentMissing(path) ? kErrorPathNotFound : kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return kErrorAccessDenied;
        case EEXIST:
            return context == ErrnoContext::kRenameOrMove ? kErrorAlreadyExists : kErrorFileExists;
        case EXDEV:
            return kErrorNotSameDevice;
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
            return kErrorSharingViolation;
        case ENOSPC:
        case EDQUOT:
            return kErrorDiskFull;
        case ENOTEMPTY:
            return kErrorDirNotEmpty;
        case ENAMETOOLONG:
            return kErrorFilenameExcedRange;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case EINVAL:
            return kErrorInvalidParameter;
        case EFBIG:
            return kErrorFileTooLarge;
        default:
            return kErrorGenFailure;
    }
}

}  // namespace Platform
