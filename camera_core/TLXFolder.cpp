#include "camera_core/TLXFolder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "camera_core/CameraList.h"
#include "camera_core/CameraWerks.h"
#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/SdkApi.h"
#include "camera_core/SdkStatuses.h"
#include "camera_core/TLXCamera.h"
#include "foundation/EndedError.h"
#include "platform/CameraPath.h"

namespace TethrixCore {

namespace {

constexpr int32_t kCountAttempts = 4;
constexpr int32_t kDeleteAttempts = 5;
constexpr int32_t kNoSuchFile = 0x70000;
constexpr size_t kMaxRenameText = 255;
constexpr int32_t kRenameMode = 1;

std::string PathText(const SdkSourceDescriptor& descriptor) {
    return std::string(descriptor.location.path, strnlen(descriptor.location.path, sizeof descriptor.location.path));
}

std::string FolderName(const SdkFolderRecord& record) {
    return std::string(record.name, strnlen(record.name, sizeof record.name));
}

}  // namespace

TLXFolder::TLXFolder(OrxRef<Camera> camera, std::string path) : AbstractFolder(std::string(), std::string()) {
    std::memset(&cameraRecord_, 0, sizeof cameraRecord_);
    auto* owner = dynamic_cast<TLXCamera*>(camera.Get());
    if (owner == nullptr) return;
    cameraRecord_ = *owner->GetCameraRecord();
    cameraName_ = owner->GetName();
    cameraLink_ = owner->GetLifeLink();
    descriptor_ = OpenFolder(cameraRecord_, path);
    if (!descriptor_) ThrowCoreError("TLXCamera::TLXFolder", kErrFolderOpenFailed);
    path_ = PathText(*descriptor_);
    name_ = Platform::CameraPathLastName(path_);
    owner->FolderOpened(this);
}

TLXFolder::~TLXFolder() {
    // Found through the link, not the camera list: a camera that is being removed has left the
    // list but still calls its listeners, and must not call this folder once it is gone.
    TLXCamera* camera = cameraLink_ ? *cameraLink_ : nullptr;
    if (camera != nullptr) {
        camera->RemoveCameraEventCB(this);
        // Out of the camera's list before it goes: the camera never closes a folder that is gone.
        camera->FolderClosed(this);
    }
    try {
        if (descriptor_) Close();
    } catch (...) {
        PictavelCore::LogEndedError("TLXFolder::~TLXFolder", "nothing is left to report a failed close to");
    }
}

std::unique_ptr<SdkSourceDescriptor> TLXFolder::OpenFolder(SdkSourceDescriptor& cameraRecord, const std::string& path) {
    auto descriptor = std::make_unique<SdkSourceDescriptor>();
    std::memset(descriptor.get(), 0, sizeof *descriptor);
    // The folder text keeps its NUL; a longer path is no folder of this camera.
    if (path.size() >= sizeof descriptor->location.path) return nullptr;
    descriptor->type = DC_DESCRIPTOR_CAMERA_FOLDER;
    descriptor->kind = DC_CAMERA_KIND_FIRE;
    std::memcpy(descriptor->location.path, path.data(), path.size());
    if (Sdk().DCOpenCameraFolder(&cameraRecord, descriptor.get()) == 0) return descriptor;
    Sdk().DCCloseSource(descriptor.get());
    return nullptr;
}

OrxRef<TLXCamera> TLXFolder::GetCamera() const {
    auto* list = dynamic_cast<CameraList*>(CameraWerks::ExistingCameraList());
    if (list == nullptr) ThrowCoreError("CameraList::GetCamera", kErrNoSuchCamera);
    return OrxRef<TLXCamera>(dynamic_cast<TLXCamera*>(list->GetCamera(cameraName_).Get()));
}

OrxRef<TLXCamera> TLXFolder::WalkingCamera() const {
    try {
        return GetCamera();
    } catch (const OrxErrp&) {
        return nullptr;
    }
}

void TLXFolder::Close() {
    if (descriptor_ && descriptor_->handle != 0) Sdk().DCCloseSource(descriptor_.get());
    if (!IsOpen() && cameraLink_ && *cameraLink_ != nullptr) (*cameraLink_)->FolderClosed(this);
}

void TLXFolder::Rename(const std::string& newName) {
    if (!IsOpen()) return;
    if (newName.size() > kMaxRenameText || path_.size() > kMaxRenameText) {
        ThrowCoreError("TLXFolder::Rename", kErrRenameRefused);
    }
    const std::string oldPath = path_;
    if (Sdk().DCModifyFolder(descriptor_.get(), oldPath.c_str(), newName.c_str(), kRenameMode, 0, 0, 0) != 0) {
        ThrowCoreError("TLXFolder::Rename", kErrRenameRefused);
    }
    path_ = PathText(*descriptor_);
    name_ = newName;
}

int32_t TLXFolder::GetImageCount() {
    for (int32_t attempt = 0; attempt < kCountAttempts; ++attempt) {
        SdkPollRecord poll;
        std::memset(&poll, 0, sizeof poll);
        if (descriptor_ && Sdk().DCPollImages(descriptor_.get(), &poll) == 0) return poll.words[0];
    }
    ThrowCoreError("TLXFolder::GetImageCount", kErrCountFailed);
}

bool TLXFolder::IsEmpty() {
    SdkPollRecord poll;
    std::memset(&poll, 0, sizeof poll);
    if (!IsOpen() || Sdk().DCPollImages(descriptor_.get(), &poll) != 0) {
        ThrowCoreError("TLXFolder::IsEmpty", kErrEmptinessUnknown);
    }
    return poll.words[0] == 0;
}

void TLXFolder::DeleteContents(int32_t index) {
    if (!IsOpen()) return;
    int32_t status = kCameraBusy;
    for (int32_t attempt = 0; attempt < kDeleteAttempts && status == kCameraBusy; ++attempt) {
        status = Sdk().DCDeleteImage(descriptor_.get(), index, nullptr);
    }
    if (status != 0 && status != kNoSuchFile) ThrowCoreError("TLXFolder::DeleteContents", kErrDeleteFailed);
}

void TLXFolder::DeleteImage(const std::string& cameraFileName) {
    if (IsOpen()) static_cast<void>(DeleteSavedPicture(cameraFileName, std::nullopt, std::string()));
}

int32_t TLXFolder::AskToDelete(const std::string& cameraName) {
    const int32_t status = Sdk().DCDeleteImage(descriptor_.get(), -1, cameraName.c_str());
    if (status != 0 && status != kNoSuchFile && status != DC_STATUS_DELETE_UNPROVEN) {
        ThrowCoreError("TLXFolder::DeleteContents", kErrDeleteFailed);
    }
    return status;
}

std::vector<std::string> TLXFolder::DeletedNames() const {
    std::vector<std::string> names;
    for (const DeletedPicture& deleted : deleted_) names.push_back(deleted.name);
    return names;
}

std::vector<std::string> TLXFolder::CopiedNames() const {
    std::vector<std::string> names;
    for (const CopiedPicture& copied : copied_) names.push_back(copied.name);
    return names;
}

void TLXFolder::ForgetCopiedNames() {
    copied_.clear();
    deleteListing_.reset();
}

void TLXFolder::DeleteCopiedFile(const std::string& cameraName) {
    if (!IsOpen()) return;
    const auto copied = std::find_if(copied_.begin(), copied_.end(),
                                     [&](const CopiedPicture& picture) { return picture.name == cameraName; });
    if (!deleteListing_) deleteListing_ = ReadListing();
    std::optional<Platform::Listing> listed;
    if (*deleteListing_) {
        const auto found = (*deleteListing_)->find(cameraName);
        if (found != (*deleteListing_)->end()) listed = found->second;
    }
    static_cast<void>(
        DeleteSavedPicture(cameraName, listed, copied != copied_.end() ? copied->savedPath : std::string()));
}

void TLXFolder::GetFirstFolder(OrxRef<AbstractFolder>& folder) {
    const OrxRef<TLXCamera> camera = WalkingCamera();
    folder.Release();
    if (!camera) return;
    SdkFolderRecord record;
    std::memset(&record, 0, sizeof record);
    const int32_t status = Sdk().DCFindFirstFolder(camera->GetCameraRecord(), path_.c_str(), &record);
    if (status == DC_STATUS_END_OF_LIST) return;
    if (status != 0) ThrowCoreError("TLXFolder::GetFirstFolder", kErrWalkFailed);
    const std::string name = FolderName(record);
    MakeChild(camera, Platform::CameraPathJoin(path_, name), folder);
}

void TLXFolder::GetNextFolder(OrxRef<AbstractFolder>& folder) {
    const OrxRef<TLXCamera> camera = WalkingCamera();
    folder.Release();
    if (!camera) return;
    SdkFolderRecord record;
    std::memset(&record, 0, sizeof record);
    const int32_t status = Sdk().DCFindNextFolder(camera->GetCameraRecord(), &record);
    if (status == DC_STATUS_END_OF_LIST) return;
    if (status != 0) ThrowCoreError("TLXFolder::GetNextFolder", kErrWalkFailed);
    // The walk over "\" or a card goes on over the parent; over a deeper folder it goes on
    // over its previous sub-folder, whose last component the next name replaces.
    const std::string name = FolderName(record);
    const size_t last = path_.rfind(Platform::kCameraPathSeparator);
    std::string child;
    if (last == std::string::npos) {
        child = name;
    } else if (last == 0) {
        child = Platform::CameraPathJoin(path_, name);
    } else {
        child = path_.substr(0, last + 1) + name;
    }
    MakeChild(camera, child, folder);
}

void TLXFolder::MakeChild(const OrxRef<TLXCamera>& camera, const std::string& childPath,
                          OrxRef<AbstractFolder>& folder) {
    const OrxRef<AbstractFolder> child(new TLXFolder(OrxRef<Camera>(camera), childPath));
    camera->AddCameraEventCB(child.Get());
    folder = child;
}

bool TLXFolder::ReportProgress(int32_t percent) {
    if (progress_ == nullptr) return true;
    const auto overall = static_cast<int32_t>(percent * progressRange_ * 0.01 + progressBase_ + 0.5);
    return progress_->Progress(overall);
}

int32_t TLXFolder::ProgressCallback(int32_t, int32_t percent, int32_t, void* user) {
    auto* folder = static_cast<TLXFolder*>(user);
    if (folder == nullptr) return 1;
    if (folder->progressError_) return 0;
    try {
        return folder->ReportProgress(percent) ? 1 : 0;
    } catch (...) {
        // The SDK is C at heart: the error waits until it has returned, and the copy stops.
        folder->progressError_ = std::current_exception();
        return 0;
    }
}

}  // namespace TethrixCore
