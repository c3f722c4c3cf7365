#include "foundation/FilePathSpec.h"

#include <algorithm>

#include "foundation/OrxErrp.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "platform/folders/SystemFolders.h"

namespace PictavelCore {
namespace {

std::string Normalised(std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

uint32_t CreationTimeOf(const std::string& path) {
    if (path.empty()) return 0;
    const auto birth = Platform::BirthTime(path);
    if (!birth) return 0;
    // The cache holds 32-bit seconds: times before 1970 or after 2106 are clamped.
    return uint32_t(std::clamp<int64_t>(*birth, 1, int64_t(UINT32_MAX)));
}

}  // namespace

// The creation time is cached on first request rather than here: a folder listing makes
// one FilePathSpec per entry, and a statx each would dominate it.
FilePathSpec::FilePathSpec(const std::string& path) : path_(Normalised(path)) {}

FilePathSpec::FilePathSpec(const char* path) : FilePathSpec(std::string(path ? path : "")) {}

std::string FilePathSpec::GetName() const {
    const auto slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::u16string FilePathSpec::GetWideName() const { return Platform::Utf8ToUtf16(GetName()); }

std::string FilePathSpec::GetExtension() const {
    const std::string name = GetName();
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

FilePathSpec FilePathSpec::GetParent() const {
    const auto slash = path_.find_last_of('/');
    if (slash == std::string::npos) return FilePathSpec(std::string());
    if (slash == 0) return FilePathSpec(std::string("/"));
    return FilePathSpec(path_.substr(0, slash));
}

bool FilePathSpec::IsFolder() const {
    const auto st = Platform::StatPath(path_);
    if (!st) ThrowOrxError("FilePathSpec::IsFolder", 1000);
    return st->isFolder;
}

bool FilePathSpec::IsOnSameVolume(const FilePathSpec& other) const {
    return Platform::CompareNoCase(GetVolumeName(), other.GetVolumeName()) == 0;
}

uint32_t FilePathSpec::GetCreationTime() const {
    if (creationTime_ != 0) return creationTime_;
    const uint32_t found = CreationTimeOf(path_);
    if (found == 0) return uint32_t(Platform::WallSeconds());
    creationTime_ = found;
    return found;
}

bool FilePathSpec::IsReadOnly() const {
    if (DriveType() == Platform::kDriveCdrom) return true;
    const auto st = Platform::StatPath(path_);
    if (!st) ThrowOrxError("FilePathSpec::IsReadOnly", 1000);
    return (st->mode & 0200) == 0;
}

bool FilePathSpec::Exists() const { return !path_.empty() && Platform::StatPath(path_).has_value(); }

void FilePathSpec::Append(const std::u16string& name) { Append(Platform::Utf16ToUtf8(name)); }

void FilePathSpec::Append(const std::string& name) {
    const bool needsSeparator = path_.empty() || path_.back() != '/';
    const uint64_t joinedLength = uint64_t(path_.size()) + (needsSeparator ? 1 : 0) + uint64_t(name.size());
    if (joinedLength > kMaxPath) ThrowOrxError("FilePathSpec::Append", 1001);
    if (!IsFolder()) ThrowOrxError("FilePathSpec::Append", 1002);
    if (needsSeparator) path_ += '/';
    path_ += name;
}

std::string FilePathSpec::GetVolumeName() const {
    if (path_.empty()) return std::string();
    const Platform::VolumeInfo volume = Platform::VolumeOf(path_);
    return volume.driveType == Platform::kDriveRemote ? volume.source : volume.mountPoint;
}

bool FilePathSpec::operator==(const FilePathSpec& other) const {
    return Platform::CompareNoCase(path_, other.path_) == 0;
}

bool FilePathSpec::operator<(const FilePathSpec& other) const {
    return Platform::CompareNoCase(path_, other.path_) < 0;
}

uint32_t FilePathSpec::DriveType() const {
    if (path_.empty()) return Platform::kDriveNoRootDir;
    return Platform::VolumeOf(path_).driveType;
}

std::string FilePathSpec::GetTempFolder() { return Platform::TempFolder(); }

}  // namespace PictavelCore
