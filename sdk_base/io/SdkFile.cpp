#include "sdk_base/io/SdkFile.h"

#include <atomic>

#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/status/SdkStatus.h"
#include "sdk_base/status/Win32Status.h"

namespace TethrixSdk {

namespace {

std::atomic<uint32_t> g_copyRetryCount{0};

void ReportFailure(const char* what, SdkStatus status) {
    Platform::OutputDebugString(std::string("File ") + what + " failed with error " +
                                std::to_string(static_cast<uint32_t>(ToCode(status))) + "\n");
}

bool EndsWithSeparator(const std::string& text) { return !text.empty() && text.back() == SdkFile::kSeparator; }

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind(SdkFile::kSeparator);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Platform::FileDisposition DispositionOf(int32_t mode) {
    switch (mode) {
        case SdkFile::kModeRead:
            return Platform::FileDisposition::kOpenExisting;
        case SdkFile::kModeCreateNew:
            return Platform::FileDisposition::kCreateNew;
        case SdkFile::kModeOpenAlways:
            return Platform::FileDisposition::kOpenAlways;
        default:
            return Platform::FileDisposition::kCreateAlways;
    }
}

Platform::SeekOrigin OriginOf(int32_t origin) {
    if (origin == SdkFile::kFromStart) return Platform::SeekOrigin::kBegin;
    if (origin == SdkFile::kFromCurrent) return Platform::SeekOrigin::kCurrent;
    return Platform::SeekOrigin::kEnd;
}

bool PathTooLong(const std::string& path) { return path.size() > SdkFile::kMaxPathLength; }

}  // namespace

SdkStatus SdkFile::AssignFolder(const std::string& folder) {
    const size_t length = folder.size() + (EndsWithSeparator(folder) ? 0 : 1);
    if (length > kMaxPathLength) return SdkStatus{Platform::kErrorFilenameExcedRange};
    path_ = folder;
    if (!EndsWithSeparator(path_)) path_ += kSeparator;
    return sdk_status::kOk;
}

Platform::FileHandle& SdkFile::Handle() {
    if (handle_) return *handle_;
    thread_local Platform::FileHandle closed;  // never opened: every call on it fails with 6
    return closed;
}

void SdkFile::LetGo() {
    handle_.reset();
    position_ = 0;
}

void SdkFile::Assign(const SdkFile& other) {
    if (&other == this) return;
    path_ = other.path_;
    handle_ = other.handle_;
    position_ = 0;
}

SdkStatus SdkFile::InitWithFolder(const std::string& folder) {
    const SdkStatus status = AssignFolder(folder);
    if (status != 0) return status;
    LetGo();
    return sdk_status::kOk;
}

SdkStatus SdkFile::SetFolder(const std::string& folder) { return AssignFolder(folder); }

SdkStatus SdkFile::MakePath(std::string* destination, const std::string& name) const {
    if (!destination) return sdk_status::kInvalid;
    std::string joined = path_;
    if (!EndsWithSeparator(joined)) joined += kSeparator;
    joined += name;
    if (PathTooLong(joined)) return SdkStatus{Platform::kErrorFilenameExcedRange};
    *destination = std::move(joined);
    return sdk_status::kOk;
}

SdkStatus SdkFile::Open(const std::string& path, int32_t mode) {
    LetGo();
    if (PathTooLong(path)) {
        ReportFailure("open", SdkStatus{Platform::kErrorFilenameExcedRange});
        return SdkStatus{Platform::kErrorFilenameExcedRange};
    }
    const auto access = mode == kModeRead ? Platform::FileAccess::kRead : Platform::FileAccess::kWrite;
    Platform::FileHandle opened = Platform::CreateFile(path, access, DispositionOf(mode));
    if (!opened.IsValid()) {
        const SdkStatus status = LastWin32ErrorOr(Platform::kErrorGenFailure);
        ReportFailure("open", status);
        return status;
    }
    handle_ = std::make_shared<Platform::FileHandle>(std::move(opened));
    return sdk_status::kOk;
}

SdkStatus SdkFile::Read(void* buffer, uint32_t count, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!Platform::ReadFile(Handle(), buffer, count, bytesRead)) return LastWin32ErrorOr(Platform::kErrorGenFailure);
    return sdk_status::kOk;
}

SdkStatus SdkFile::Write(const void* buffer, uint32_t count) {
    if (!Platform::WriteFile(Handle(), buffer, count)) {
        const SdkStatus status = LastWin32ErrorOr(Platform::kErrorGenFailure);
        ReportFailure("write", status);
        return status;
    }
    position_ += count;
    return sdk_status::kOk;
}

SdkStatus SdkFile::Seek(int32_t distance, int32_t origin) {
    uint64_t target = 0;
    if (!Platform::SeekFile(Handle(), distance, OriginOf(origin), &target)) {
        position_ = kInvalidPosition;
        return LastWin32ErrorOr(Platform::kErrorGenFailure);
    }
    if (target >= kInvalidPosition) {  // beyond what the 32-bit position can name
        position_ = kInvalidPosition;
        return SdkStatus{Platform::kErrorInvalidParameter};
    }
    position_ = uint32_t(target);
    return sdk_status::kOk;
}

SdkStatus SdkFile::GetSize(uint32_t* size) {
    *size = 0;
    uint64_t bytes = 0;
    if (!Platform::FileSize(Handle(), &bytes)) return LastWin32ErrorOr(Platform::kErrorGenFailure);
    *size = uint32_t(bytes);
    return sdk_status::kOk;
}

SdkStatus SdkFile::GetFullSize(uint64_t* size) {
    *size = 0;
    if (!Platform::FileSize(Handle(), size)) return LastWin32ErrorOr(Platform::kErrorGenFailure);
    return sdk_status::kOk;
}

SdkStatus SdkFile::Flush() {
    if (!Platform::FlushFile(Handle())) return LastWin32ErrorOr(Platform::kErrorGenFailure);
    return sdk_status::kOk;
}

void SdkFile::StartWriteBack() {
    if (IsOpen()) Platform::StartWriteBack(Handle());
}

SdkStatus SdkFile::Close() {
    SdkStatus status = sdk_status::kOk;
    // Closed for every object that shares it.
    if (IsOpen() && !Platform::CloseHandle(*handle_)) status = LastWin32ErrorOr(Platform::kErrorGenFailure);
    LetGo();
    return status;
}

SdkStatus SdkFile::FinishWriting(const std::string& path) {
    SdkStatus status = sdk_status::kOk;
    if (!IsOpen())
        status = SdkStatus{Platform::kErrorInvalidHandle};
    else if (!Platform::FinishWrittenFile(*handle_, path))
        status = LastWin32ErrorOr(Platform::kErrorGenFailure);
    LetGo();
    return status;
}

SdkStatus SdkFile::SetDosTime(uint16_t dosDate, uint16_t dosTime) {
    uint64_t fileTime = 0;
    // The zone's rules for that date (daylight saving included), not those of today.
    if (!Platform::LocalDosToUtc(dosDate, dosTime, &fileTime))
        return LastWin32ErrorOr(Platform::kErrorInvalidParameter);
    if (!Platform::SetFileTimes(Handle(), &fileTime, &fileTime)) return LastWin32ErrorOr(Platform::kErrorGenFailure);
    return sdk_status::kOk;
}

void SdkFile::Adopt(Platform::FileHandle handle) {
    LetGo();
    if (handle.IsValid()) handle_ = std::make_shared<Platform::FileHandle>(std::move(handle));
}

SdkStatus SdkFile::DeleteFile(const std::string& folder, const std::string& name) {
    const std::string path = folder + name;
    if (PathTooLong(path)) return SdkStatus{Platform::kErrorFilenameExcedRange};
    if (!Platform::DeleteFile(path)) return LastWin32ErrorOr(Platform::kErrorGenFailure);
    return sdk_status::kOk;
}

SdkStatus SdkFile::CopyFileWithRetry(const std::string& source, const std::string& destination) {
    if (PathTooLong(source) || PathTooLong(destination)) return SdkStatus{Platform::kErrorFilenameExcedRange};
    SdkStatus status{Platform::kErrorPathNotFound};
    for (uint32_t attempt = 0; attempt < kCopyAttempts; ++attempt) {
        if (Platform::CopyFile(source, destination, true)) {
            CopyFileTimes(source, destination);
            return sdk_status::kOk;
        }
        status = LastWin32ErrorOr(Platform::kErrorGenFailure);
        if (status != SdkStatus{Platform::kErrorPathNotFound}) return status;
        g_copyRetryCount.fetch_add(1, std::memory_order_relaxed);
    }
    return status;
}

namespace {

// The times CopyFileTimes gives a copy of `source`, as access and write time; false when they
// cannot be read.
bool CopiedTimes(const std::string& source, uint64_t* access, uint64_t* write) {
    Platform::FileTimes times;
    {
        Platform::FileHandle in =
            Platform::CreateFile(source, Platform::FileAccess::kRead, Platform::FileDisposition::kOpenExisting);
        if (!in.IsValid() || !Platform::GetFileTimes(in, &times)) return false;
    }
    uint16_t createdDate = 0, createdTime = 0, writtenDate = 0, writtenTime = 0;
    if (!Platform::FileTimeToDos(times.creation, &createdDate, &createdTime)) createdDate = createdTime = 0;
    if (!Platform::FileTimeToDos(times.lastWrite, &writtenDate, &writtenTime)) writtenDate = writtenTime = 0;
    NormalizeDosTimes(&createdDate, &createdTime, &writtenDate, &writtenTime);
    if (!Platform::DosToFileTime(createdDate, createdTime, write)) return false;
    *access = times.lastAccess;
    return true;
}

}  // namespace

void SdkFile::CopyFileTimes(const std::string& source, const std::string& destination) {
    uint64_t access = 0, write = 0;
    if (!CopiedTimes(source, &access, &write)) return;
    Platform::FileHandle out =
        Platform::CreateFile(destination, Platform::FileAccess::kWrite, Platform::FileDisposition::kOpenExisting);
    if (out.IsValid()) Platform::SetFileTimes(out, &access, &write);
}

void SdkFile::TakeTimesOf(const std::string& source) {
    uint64_t access = 0, write = 0;
    if (IsOpen() && CopiedTimes(source, &access, &write)) Platform::SetFileTimes(*handle_, &access, &write);
}

void SdkFile::FileTimeToDos(uint64_t fileTime, uint16_t* dosDate, uint16_t* dosTime) {
    *dosDate = 0;
    *dosTime = 0;
    if (!Platform::UtcToLocalDos(fileTime, dosDate, dosTime)) *dosDate = *dosTime = 0;
}

std::optional<std::string> SdkFile::ExtractFileName(std::string& path, const char* extension) {
    std::string name = NameOf(path);
    if (name.size() > kMaxNameLength) return std::nullopt;
    if (extension) {
        const std::string pattern = std::string(".") + extension;
        if (FindNoCase(name.c_str(), pattern.c_str()) < 1) return std::nullopt;
        return name;
    }
    const size_t slash = path.rfind(kSeparator);
    path.resize(slash == std::string::npos ? 0 : slash);
    return name;
}

SdkStatus SdkFile::NameWithExtension(const std::string& path, const std::string& extension, std::string* destination) {
    if (!destination) return sdk_status::kInvalid;
    destination->clear();
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || CompareNoCase(path.c_str() + dot + 1, extension.c_str()) != 0)
        return sdk_status::kOk;
    std::string name = NameOf(path);
    if (name.size() > kMaxNameLength) return SdkStatus{Platform::kErrorFilenameExcedRange};
    *destination = std::move(name);
    return sdk_status::kOk;
}

void SdkFile::TrimToFolder(std::string& path) {
    if (path.find('.') == std::string::npos) return;
    const size_t slash = path.rfind(kSeparator);
    if (slash != std::string::npos) path.resize(slash);
}

SdkStatus SdkFile::IsDirectory(const std::string& path, int32_t* isDirectory) {
    *isDirectory = 0;
    const uint32_t attributes = Platform::GetFileAttributes(path);
    if (attributes == Platform::kInvalidFileAttributes) return LastWin32ErrorOr(Platform::kErrorFileNotFound);
    *isDirectory = (attributes & Platform::kFileAttributeDirectory) ? 1 : 0;
    return sdk_status::kOk;
}

uint32_t SdkFile::TakeCopyRetryCount() { return g_copyRetryCount.exchange(0, std::memory_order_relaxed); }

}  // namespace TethrixSdk
