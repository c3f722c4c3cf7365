// The camera's file system: the root record, the top-level folders, folder listings, files
// opened by transfer id, and the folder-modify commands.
#include <strings.h>
#include <cstring>

#include <tethrix_fire.h>
#include "camera_sdk/fire/SdkFireCamera.h"
#include "camera_sdk/fire/SdkFireFileStream.h"
#include "platform/CameraPath.h"
#include "platform/LastError.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint16_t kSubMakeFolder = 2;
constexpr uint16_t kSubRename = 3;
constexpr uint16_t kSubDeleteFile = 5;
constexpr uint16_t kSubDeleteFolder = 6;
constexpr uint32_t kCommandRange = 1u << 24;
constexpr uint32_t kWriteChunk = 8192;

constexpr const char* kTopFolderNames[] = {"FIRMWARE", "IMAGER", "PROPERTY", "MEMORY", "CARD0", "CARD1"};

// Closes a transfer id when it goes out of scope.
class OpenedId {
public:
    OpenedId(SdkFireCamera& camera, uint16_t id) : camera_(camera), id_(id) {}
    ~OpenedId() {
        if (id_ != 0) sdk_status::Ignore(camera_.CloseCameraFile(id_), "the id's work is done or already failed");
    }
    OpenedId(const OpenedId&) = delete;
    OpenedId& operator=(const OpenedId&) = delete;

private:
    SdkFireCamera& camera_;
    uint16_t id_;
};

// The names of a client's path.
std::vector<std::string> ClientPathParts(const char* path) {
    return Platform::CameraPathParts(Platform::CameraPathFromClient(path));
}

}  // namespace

SdkStatus SdkFireCamera::GetRootRecord(SdkFolderRecord* record) {
    if (record == nullptr) return sdk_status::kCameraNullRecord;
    *record = root_;
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::ReadRootRecord() {
    SdkFolderRecord scratch{};
    uint16_t id = 0;
    SdkStatus status = OpenCameraFile("", &scratch, &id);
    if (status != 0) return status;
    uint8_t raw[SdkFireDirectory::kRecordBytes] = {};
    {
        OpenedId closing(*this, id);
        status = ReadCameraFile(raw, sizeof raw, id, 0);
    }
    if (status != 0) return status;
    root_ = SdkFireDirectory::Decode(raw);
    prefix_ = SdkFireDirectory::NameOf(root_);
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::ReadListing(const std::string& path, uint32_t size, std::vector<uint8_t>* listing) {
    listing->clear();
    // The size comes from the camera: it may not drive an allocation beyond what the
    // commands can address at all.
    if (size > kCommandRange) return SdkStatus{Platform::kErrorFileTooLarge};
    if (path.size() >= kCommandTextBytes) return SdkStatus{Platform::kErrorFilenameExcedRange};
    SdkFolderRecord record{};
    uint16_t id = 0;
    SdkStatus status = OpenCameraFile(path.c_str(), &record, &id);
    if (status != 0) return status;
    OpenedId closing(*this, id);
    if (size == 0) return sdk_status::kOk;
    listing->resize(size);
    status = ReadCameraFile(listing->data(), size, id, 0);
    if (status != 0) listing->clear();
    return status;
}

SdkStatus SdkFireCamera::ScanStorage() {
    SdkStatus status = ReadRootRecord();
    if (status != 0) return status;
    std::vector<uint8_t> listing;
    status = ReadListing(prefix_, root_.size, &listing);
    if (status != 0) return status;
    storageList_.clear();
    for (int top = 0; top < kTopFolderCount; ++top) {
        const long index = SdkFireDirectory::Find(listing, kTopFolderNames[top]);
        topFound_[top] = index >= 0;
        topRecords_[top] = topFound_[top] ? SdkFireDirectory::Decode(listing.data() + index * 32) : SdkFolderRecord{};
        topPaths_[top] = topFound_[top] ? std::string("\\") + kTopFolderNames[top] : std::string();
        if (topFound_[top] && top >= kMemory) {
            const uint8_t* raw = listing.data() + index * SdkFireDirectory::kRecordBytes;
            storageList_.insert(storageList_.end(), raw, raw + SdkFireDirectory::kRecordBytes);
        }
    }
    poll_.words[7] = topFound_[kCard0] || topFound_[kCard1] ? 1 : 0;
    return storageList_.empty() ? sdk_status::kNoStorage : sdk_status::kOk;
}

SdkStatus SdkFireCamera::ListFolder(const char* path, bool copyOnly, std::vector<uint8_t>* copy) {
    if (!copyOnly) {
        folderCursor_ = 0;
        const SdkStatus status = ScanStorage();
        if (status != 0) return status;
    }
    std::vector<uint8_t> listing;
    const std::vector<std::string> parts = ClientPathParts(path != nullptr ? path : "");
    if (parts.empty()) {
        listing = storageList_;
    } else {
        SdkFolderRecord current = root_;
        std::string walked = prefix_;
        for (const std::string& part : parts) {
            const SdkStatus status = ReadListing(walked, current.size, &listing);
            if (status != 0) return status;
            const long index = SdkFireDirectory::Find(listing, part);
            if (index < 0) return sdk_status::kComponentNotFound;
            current = SdkFireDirectory::Decode(listing.data() + index * SdkFireDirectory::kRecordBytes);
            walked += "\\" + SdkFireDirectory::NameOf(current);
        }
        const SdkStatus status = ReadListing(walked, current.size, &listing);
        if (status != 0) return status;
        listing.resize(SdkFireDirectory::RecordCount(listing) * SdkFireDirectory::kRecordBytes);
    }
    if (copyOnly) {
        if (copy != nullptr) *copy = std::move(listing);
        return sdk_status::kOk;
    }
    folderList_ = SdkFireDirectory::VisibleRecords(listing);
    if (copy != nullptr) *copy = folderList_;
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::ReadDirectory(const std::string& folder, std::vector<uint8_t>* records) {
    if (records == nullptr) return sdk_status::kCameraNullRecord;
    records->clear();
    // A folder source reads its listing while the client may be walking the camera's folders
    // (it opens each folder the walk hands out): the walk goes on where it was.
    const std::vector<uint8_t> walk = folderList_;
    const size_t cursor = folderCursor_;
    SdkStatus status = Ready();
    if (status == 0) status = ListFolder(folder.c_str(), false, records);
    folderList_ = walk;
    folderCursor_ = cursor;
    if (status != 0) return status;
    return records->empty() ? sdk_status::kEndOfList : sdk_status::kOk;
}

SdkStatus SdkFireCamera::GetFolderList(const char* path, uint32_t* byteCount, void** list) {
    if (path == nullptr) return sdk_status::kCameraNullPath;
    if (byteCount != nullptr) *byteCount = 0;
    if (list != nullptr) *list = nullptr;
    const SdkStatus status = Ready();
    if (status != 0) return status;
    // Only the storage and its top-level folders are listed here; deeper folders are the
    // camera-folder sources' business.
    if (ClientPathParts(path).size() > 1) {
        folderList_.clear();
        folderCursor_ = 0;
        return sdk_status::kOk;
    }
    const SdkStatus listed = ListFolder(path, false, nullptr);
    if (listed != 0) return listed;
    if (byteCount != nullptr) *byteCount = uint32_t(folderList_.size());
    if (list != nullptr) *list = folderList_.empty() ? nullptr : folderList_.data();
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::FindFirstFolder(const char* path, SdkFolderRecord* record) {
    if (path == nullptr) return sdk_status::kCameraNullPath;
    if (record == nullptr) return sdk_status::kCameraNullRecord;
    SdkStatus status = Ready();
    if (status == 0) status = ListFolder(path, false, nullptr);
    if (status != 0) return status;
    if (folderList_.size() < SdkFireDirectory::kRecordBytes) return sdk_status::kEndOfList;
    *record = SdkFireDirectory::Decode(folderList_.data());
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::FindNextFolder(SdkFolderRecord* record) {
    if (record == nullptr) return sdk_status::kCameraNullRecord;
    const size_t next = folderCursor_ + SdkFireDirectory::kRecordBytes;
    if (next + SdkFireDirectory::kRecordBytes > folderList_.size()) return sdk_status::kEndOfList;
    folderCursor_ = next;
    *record = SdkFireDirectory::Decode(folderList_.data() + next);
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::ExecuteText(uint16_t subCommand, const std::string& text) {
    // The texts travel NUL-separated; the whole must fit the command's buffer.
    if (text.size() + 1 > kCommandTextBytes) return SdkStatus{Platform::kErrorFilenameExcedRange};
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return FromCode(manager_->Execute(device_, data.data(), uint32_t(data.size()), subCommand));
}

SdkStatus SdkFireCamera::ModifyFolder(const char* path, const char* newName, int32_t mode, int32_t, int32_t, int32_t) {
    if (path == nullptr) return sdk_status::kCameraNullPath;
    if (mode < 0 || mode > 2) return sdk_status::kNullOpenDescriptor;
    if (mode == 1 && newName == nullptr) return sdk_status::kCameraNullPath;
    const SdkStatus status = Ready();
    if (status != 0) return status;
    const std::string text = prefix_ + Platform::CameraPathFromClient(path);
    switch (mode) {
        case 0:
            return ExecuteText(kSubMakeFolder, text);
        case 1:
            return ExecuteText(kSubRename, text + std::string(1, '\0') + newName);
        default: {
            // A path naming a file is no folder: the file goes instead.
            const SdkStatus folder = ExecuteText(kSubDeleteFolder, text);
            return folder == 0 ? sdk_status::kOk : ExecuteText(kSubDeleteFile, text);
        }
    }
}

SdkStatus SdkFireCamera::OpenCameraFile(const char* path, const SdkFolderRecord* record, uint16_t* id) {
    if (path == nullptr) return sdk_status::kCameraNullOpenPath;
    if (record == nullptr) return sdk_status::kCameraNullRecord;
    if (id == nullptr) return sdk_status::kCameraNullId;
    *id = 0;
    if (std::strlen(path) + 1 > kCommandTextBytes) return SdkStatus{Platform::kErrorFilenameExcedRange};
    SdkStatus status = Ready();
    if (status != 0) return status;
    *id = transfers_.Add(record);
    if (*id == 0) return sdk_status::kListNotMade;
    status = FromCode(manager_->Open(device_, path, *id));
    if (status != 0) {
        transfers_.Remove(*id);
        *id = 0;
    }
    return status;
}

SdkStatus SdkFireCamera::ReadCameraFile(void* buffer, uint32_t length, uint16_t id, uint32_t offset) {
    if (buffer == nullptr) return sdk_status::kCameraNullBuffer;
    const SdkStatus status = Ready();
    if (status != 0) return status;
    return FromCode(manager_->Read(device_, static_cast<uint8_t*>(buffer), length, id, offset));
}

SdkStatus SdkFireCamera::StreamCameraFile(const std::string& path, uint32_t size, uint32_t chunk,
                                          const std::function<SdkStatus(const uint8_t*, uint32_t)>& take) {
    if (size == 0) return sdk_status::kOk;
    SdkFolderRecord record{};
    uint16_t id = 0;
    const SdkStatus status = OpenCameraFile(path.c_str(), &record, &id);
    if (status != 0) return status;
    const OpenedId closing(*this, id);
    SdkFireFileStream stream(*this, id, size, chunk);
    return stream.Run([this] { return Ready(); }, take);
}

SdkStatus SdkFireCamera::WriteCameraFile(const void* buffer, uint32_t length, uint16_t id, uint32_t offset) {
    if (buffer == nullptr) return sdk_status::kCameraNullBuffer;
    SdkStatus status = Ready();
    if (status != 0) return status;
    // Each write must fit the connection's data buffer.
    std::vector<uint8_t> chunk;
    for (uint32_t done = 0; done < length && status == 0; done += chunk.size()) {
        const uint32_t count = std::min(kWriteChunk, length - done);
        const auto* from = static_cast<const uint8_t*>(buffer) + done;
        chunk.assign(from, from + count);
        status = FromCode(manager_->Write(device_, chunk.data(), count, id, offset + done));
    }
    return status;
}

SdkStatus SdkFireCamera::CloseCameraFile(uint16_t id) {
    transfers_.Remove(id);
    // A removed camera stays removed until the source closes: closing an id tells nothing
    // of its return.
    if (removed_) return sdk_status::kNoMore;
    return FromCode(manager_->Close(device_, id));
}

SdkStatus SdkFireCamera::DeleteCameraFile(const char* path) {
    if (path == nullptr) return sdk_status::kCameraNullOpenPath;
    const SdkStatus status = Ready();
    if (status != 0) return status;
    return ExecuteText(kSubDeleteFile, path);
}

}  // namespace TethrixSdk
