#include "camera_sdk/fire/SdkCameraFolderSource.h"

#include <strings.h>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "camera_sdk/fire/SdkFireCamera.h"
#include "camera_sdk/fire/SdkFireDirectory.h"
#include "platform/CameraPath.h"
#include "platform/LastError.h"
#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/status/FireStatus.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint16_t kDate1990 = (1990 - 1980) << 9 | 1 << 5 | 1;
constexpr int kRenameMode = 1;

// The extension of a name (after its last dot), or "" without one.
std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Closes a transfer id when it goes out of scope.
class CameraFile {
public:
    explicit CameraFile(SdkFireCamera& camera) : camera_(camera) {}
    ~CameraFile() {
        if (id_ != 0) sdk_status::Ignore(camera_.CloseCameraFile(id_), "the id's work is done or already failed");
    }
    CameraFile(const CameraFile&) = delete;
    CameraFile& operator=(const CameraFile&) = delete;
    SdkStatus Open(const std::string& path) { return camera_.OpenCameraFile(path.c_str(), &record_, &id_); }
    uint16_t Id() const { return id_; }

private:
    SdkFireCamera& camera_;
    SdkFolderRecord record_{};
    uint16_t id_ = 0;
};

}  // namespace

SdkCameraFolderSource::SdkCameraFolderSource(std::string name) : name_(std::move(name)) {}

SdkCameraFolderSource::~SdkCameraFolderSource() {
    if (counted_ && camera_ != nullptr) camera_->ReleaseOpenFolder();
}

std::unique_ptr<SdkSource> SdkCameraFolderSource::Create(const SdkSourceDescriptor& folder) {
    const char* path = folder.location.path;
    return std::make_unique<SdkCameraFolderSource>(std::string(path, strnlen(path, sizeof folder.location.path)));
}

void SdkCameraFolderSource::Bind(SdkSource& folder, SdkSource& camera) {
    auto* folderSource = dynamic_cast<SdkCameraFolderSource*>(&folder);
    if (folderSource != nullptr) folderSource->BindCamera(dynamic_cast<SdkFireCamera*>(&camera));
}

void SdkCameraFolderSource::DosTimeOfCameraTime(uint32_t seconds, uint16_t* date, uint16_t* time) {
    const time_t when = time_t(seconds);
    std::tm parts{};
    if (gmtime_r(&when, &parts) == nullptr || parts.tm_year + 1900 < 1980 || parts.tm_year + 1900 > 2107) {
        *date = kDate1990;
        *time = 0;
        return;
    }
    *date = uint16_t((parts.tm_year + 1900 - 1980) << 9 | (parts.tm_mon + 1) << 5 | parts.tm_mday);
    *time = uint16_t(parts.tm_hour << 11 | parts.tm_min << 5 | parts.tm_sec / 2);
}

std::string SdkCameraFolderSource::CameraPathOf(const std::string& name) const {
    return camera_->StoragePrefix() + folderName_ + "\\" + name;
}

SdkStatus SdkCameraFolderSource::Open(SdkSourceDescriptor* descriptor) {
    if (descriptor == nullptr || camera_ == nullptr) return sdk_status::kInvalid;
    std::memset(descriptor->identification, 0, sizeof descriptor->identification);
    const std::string& prefix = camera_->StoragePrefix();
    std::memcpy(descriptor->identification, prefix.data(),
                std::min(prefix.size(), sizeof descriptor->identification - 1));
    std::string folder = Platform::CameraPathFromClient(name_);
    if (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
    if (folder.size() > kMaxFolderName) return SdkStatus{Platform::kErrorFilenameExcedRange};
    folderName_ = folder;
    SetFolder(folderName_);
    *Descriptor() = *descriptor;
    ReleaseEntries();
    std::unique_ptr<SdkGlobalArray> list = NewEntryList();
    if (!list) return sdk_status::kNoImageList;
    const SdkStatus status = ListImageFiles(list.get());
    SetList(std::move(list));
    if (status != 0) return status;
    if (!counted_) camera_->AddOpenFolder();
    counted_ = true;
    device_ = camera_->DeviceHandle();
    return sdk_status::kOk;
}

SdkStatus SdkCameraFolderSource::Close() {
    if (counted_ && camera_ != nullptr) camera_->ReleaseOpenFolder();
    counted_ = false;
    return SdkFileSystemSource::Close();
}

SdkStatus SdkCameraFolderSource::GetDeviceHandle(uint32_t* device) {
    if (device != nullptr) *device = device_;
    return sdk_status::kOk;
}

SdkStatus SdkCameraFolderSource::ListImages(const char* extension, int32_t kind, SdkGlobalArray* list) {
    if (extension == nullptr) return sdk_status::kNullName;
    if (list == nullptr) return sdk_status::kNullList;
    if (camera_ == nullptr) return sdk_status::kInvalid;
    std::vector<uint8_t> records;
    const SdkStatus status = camera_->ReadDirectory(folderName_, &records);
    if (status == sdk_status::kEndOfList) return sdk_status::kOk;
    if (status != 0) return status;
    const std::string wanted = std::string(extension).substr(0, 3);
    for (size_t at = 0; at + SdkFireDirectory::kRecordBytes <= records.size(); at += SdkFireDirectory::kRecordBytes) {
        const SdkFolderRecord record = SdkFireDirectory::Decode(records.data() + at);
        const std::string name = SdkFireDirectory::NameOf(record);
        if (name.find('.') == std::string::npos || !SameNoCase(ExtensionOf(name), wanted)) continue;
        SdkImageEntry entry{};
        std::memcpy(entry.name, name.data(), name.size());
        DosTimeOfCameraTime(record.time, &entry.creationDate, &entry.creationTime);
        entry.modificationDate = entry.creationDate;
        entry.modificationTime = entry.creationTime;
        entry.size = record.size;
        entry.kind = kind;
        std::memcpy(entry.cameraRecord, &record, sizeof record);
        entry.attributes = record.flags & SdkFireDirectory::kAttributeFlag;
        if (!list->InsertItemsAt(1, list->Count() + 1, &entry, sizeof entry)) return sdk_status::kNoImageList;
    }
    return sdk_status::kOk;
}

SdkStatus SdkCameraFolderSource::PollImages(SdkPollRecord* record) {
    if (record == nullptr) return sdk_status::kNullPoll;
    if (camera_ == nullptr) return sdk_status::kInvalid;
    SdkPollRecord cameraRecord{};
    const SdkStatus cameraStatus = camera_->PollImages(&cameraRecord);
    if (!refresh_ && !firstPoll_) {
        *record = cameraRecord;
        record->words[0] = ImageCount();
        return cameraStatus;
    }
    refresh_ = false;
    firstPoll_ = false;
    std::memset(record, 0, sizeof *record);
    const SdkStatus listed = SdkFileSystemSource::PollImages(record);
    if (listed != 0) refresh_ = true;
    for (const int word : {1, 6, 7, 8, 9}) record->words[word] = cameraRecord.words[word];
    return listed != 0 ? listed : cameraStatus;
}

SdkStatus SdkCameraFolderSource::ReadCameraBytes(const std::string& name, uint32_t count, void* buffer, uint32_t offset,
                                                 uint32_t size) {
    CameraFile file(*camera_);
    const SdkStatus status = file.Open(CameraPathOf(name));
    if (status != 0) return status;
    // Reads past the end of the file see zeros, as reads of a file on the computer leave
    // what they did not fill: the image layer reads a fixed header size of any file.
    const uint32_t available = offset < size ? std::min(count, size - offset) : 0;
    if (available < count) std::memset(static_cast<uint8_t*>(buffer) + available, 0, count - available);
    return available == 0 ? sdk_status::kOk : camera_->ReadCameraFile(buffer, available, file.Id(), offset);
}

SdkStatus SdkCameraFolderSource::WriteCameraBytes(const std::string& name, uint32_t count, const void* buffer,
                                                  uint32_t offset) {
    CameraFile file(*camera_);
    const SdkStatus status = file.Open(CameraPathOf(name));
    if (status != 0) return status;
    return count == 0 ? sdk_status::kOk : camera_->WriteCameraFile(buffer, count, file.Id(), offset);
}

SdkStatus SdkCameraFolderSource::ReadFileByName(const char* name, uint32_t count, void* buffer, int32_t,
                                                uint32_t offset, int32_t) {
    if (name == nullptr) return sdk_status::kNullName;
    if (buffer == nullptr) return sdk_status::kNullBuffer;
    if (!IsPlainName(name)) return sdk_status::kBadEntryName;
    if (camera_ == nullptr) return sdk_status::kInvalid;
    CameraFile file(*camera_);
    const SdkStatus status = file.Open(CameraPathOf(name));
    if (status != 0 || count == 0) return status;
    return camera_->ReadCameraFile(buffer, count, file.Id(), offset);
}

SdkStatus SdkCameraFolderSource::ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t, uint32_t offset,
                                               int32_t) {
    if (buffer == nullptr) return sdk_status::kNullBuffer;
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchImage;
    if (camera_ == nullptr) return sdk_status::kInvalid;
    return ReadCameraBytes(std::string(entry.name, strnlen(entry.name, sizeof entry.name)), count, buffer, offset,
                           entry.size);
}

SdkStatus SdkCameraFolderSource::StreamImageData(int32_t number, uint32_t size, uint32_t chunk,
                                                 const ChunkTaker& take) {
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchImage;
    if (camera_ == nullptr) return sdk_status::kInvalid;
    // Bytes past the end of the file read as zeros, chunk by chunk.
    if (size > entry.size) return SdkFileSystemSource::StreamImageData(number, size, chunk, take);
    return camera_->StreamCameraFile(CameraPathOf(std::string(entry.name, strnlen(entry.name, sizeof entry.name))),
                                     size, chunk, take);
}

SdkStatus SdkCameraFolderSource::WriteFileByName(const char* name, uint32_t count, const void* buffer, uint32_t offset,
                                                 int32_t) {
    if (name == nullptr) return sdk_status::kNullName;
    if (buffer == nullptr) return sdk_status::kNullBuffer;
    if (!IsPlainName(name)) return sdk_status::kBadEntryName;
    if (camera_ == nullptr) return sdk_status::kInvalid;
    return WriteCameraBytes(name, count, buffer, offset);
}

SdkStatus SdkCameraFolderSource::WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset,
                                                int32_t) {
    if (buffer == nullptr) return sdk_status::kNullBuffer;
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchImage;
    if (camera_ == nullptr) return sdk_status::kInvalid;
    return WriteCameraBytes(std::string(entry.name, strnlen(entry.name, sizeof entry.name)), count, buffer, offset);
}

SdkStatus SdkCameraFolderSource::DeleteNamedFile(const std::string& folder, const std::string& name) {
    if (camera_ == nullptr) return sdk_status::kInvalid;
    const SdkStatus status = camera_->DeleteCameraFile((camera_->StoragePrefix() + folder + "\\" + name).c_str());
    // The companion in "resource.frk" goes too, also when the file had gone already.
    if (status == 0 || IsMissingFile(status)) DeleteCompanion(folder, name);
    return status;
}

void SdkCameraFolderSource::DeleteCompanion(const std::string& folder, const std::string& name) {
    sdk_status::Ignore(
        camera_->DeleteCameraFile((camera_->StoragePrefix() + folder + "\\resource.frk\\" + name).c_str()),
        "an image without a companion is fine");
}

void SdkCameraFolderSource::DeleteLeftovers(const std::string& name) {
    if (camera_ != nullptr) DeleteCompanion(Folder(), name);
}

bool SdkCameraFolderSource::IsMissingFile(SdkStatus status) const { return status == fire_status::kObjectNotFound; }

SdkStatus SdkCameraFolderSource::MissingFileStatus() const { return SdkStatus{fire_status::kObjectNotFound}; }

SdkStatus SdkCameraFolderSource::RenameImage(int32_t number, const char* oldName, const char* newName,
                                             const void* reserved) {
    if (number == -1 && oldName == nullptr) return sdk_status::kNoImageSelected;
    if (number >= 0 && oldName != nullptr) return sdk_status::kAmbiguousImage;
    if (reserved != nullptr) return sdk_status::kBadFlags;
    if (newName == nullptr) return sdk_status::kInvalid;
    const size_t newLength = std::strlen(newName);
    if (newLength > kMaxNewName) return sdk_status::kNewNameTooLong;
    if (newLength == 0) return sdk_status::kNoImageSelected;
    if (camera_ == nullptr) return sdk_status::kInvalid;
    std::string old;
    if (oldName != nullptr) {
        old = oldName;
    } else {
        const SdkStatus status = GetImageName(number, old);
        if (status != 0) return status;
        if (old.empty()) return sdk_status::kInvalid;
    }
    const std::string path = folderName_ + "\\" + old;
    const bool oldHas = old.find('.') != std::string::npos;
    const bool newHas = std::strchr(newName, '.') != nullptr;
    if (oldHas && newHas) {
        const std::string newExtension = ExtensionOf(newName);
        if (!SameNoCase(newExtension, "TIF") && !SameNoCase(newExtension, "JPG")) return sdk_status::kBadTransferMode;
        if (strncasecmp(ExtensionOf(old).substr(0, 3).c_str(), newExtension.substr(0, 3).c_str(), 3) != 0) {
            return sdk_status::kExtensionChanged;
        }
    } else if (oldHas != newHas) {
        return sdk_status::kExtensionChanged;
    }
    const SdkStatus status = camera_->ModifyFolder(path.c_str(), newName, kRenameMode, 0, 0, 0);
    if (status != 0) return status;
    refresh_ = true;
    SdkPollRecord scratch{};
    return PollImages(&scratch);
}

}  // namespace TethrixSdk
