#include "camera_core/TLXCamera.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FieldText.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/SdkApi.h"
#include "camera_core/TLXFolder.h"
#include "camera_core/TLXProperty.h"
#include "foundation/EndedError.h"
#include "platform/CameraPath.h"

namespace TethrixCore {

namespace {

constexpr char kMemoryPath[] = "\\MEMORY";
constexpr char kRootPath[] = "\\";
// "\" + five-character card name + "\" + folder name.
constexpr size_t kCardNameAt = 1;
constexpr size_t kCardNameLength = 5;
constexpr size_t kFolderNameAt = 7;

// The core's own model table, by the SDK's model id.
constexpr const char* kModelNames[] = {
    "MODEL_UNKNOWN", "TLXE1",   "TLXE2",   "TLXE2V", "TLXE3",         "TLXE3V", "TLXE4",         "ALTQMA",
    "ALTTLXP",       "ALTTLXQ", "ALTTLXR", "TLXB1C", "ALTDXC",        "TLXA1C", "TLXB2C",        "ALTDYC",
    "TLXC1C",        "TLXC2C",  "TLXA2C",  "TLXC2M", "MODEL_UNKNOWN", "TLXC1X", "MODEL_UNKNOWN",
};
constexpr int32_t kModelCount = static_cast<int32_t>(sizeof kModelNames / sizeof kModelNames[0]);

// Picture statuses of DCCaptureImage and the core's codes for them.
struct PictureStatus {
    int32_t status;
    int32_t code;
};
constexpr PictureStatus kPictureStatuses[] = {
    {0x5E03, kErrRefused5E03}, {0x5E04, kErrCardFull},   {0x5E05, kErrRefused5E05}, {0x5E06, kErrRefused5E06},
    {0xD0000, kErrMemoryFull}, {0x120000, kErrCardFull}, {0x220000, kErrNoCard},
};

}  // namespace

TLXCamera::TLXCamera(const SdkSourceDescriptor& record)
    : Camera(FieldText(record.identification, sizeof record.identification)), record_(record) {}

TLXCamera::~TLXCamera() {
    *lifeLink_ = nullptr;
    try {
        CloseCamera();
    } catch (...) {
        PictavelCore::LogEndedError("TLXCamera::~TLXCamera", "a camera that goes cannot report a failed close");
    }
}

int32_t TLXCamera::OnSdkEvent(int32_t type, void* user) {
    auto* camera = static_cast<TLXCamera*>(user);
    if (camera == nullptr) return 0;
    switch (type) {
        case 1:
            camera->changed_ = true;
            break;
        case 2:
            camera->event2_ = true;
            break;
        case 3:
            camera->refresh_ = true;
            break;
        case 4:
            ++camera->newImages_;
            break;
        case 5:
            camera->shutter_ = true;
            break;
        case DC_EVENT_CAMERA_REMOVED:
            camera->removed_ = true;
            break;
        case DC_EVENT_CAMERA_ADDED:
            camera->arrived_ = true;
            break;
        default:
            break;
    }
    return 0;
}

void TLXCamera::Poll() {
    SdkSourceDescriptor search;
    std::memset(&search, 0, sizeof search);
    search.kind = DC_CAMERA_KIND_FIRE;
    search.type = DC_DESCRIPTOR_CAMERA;
    // Only for what the SDK delivers inside the call: the events of every open camera.
    Sdk().DCFindFirstCamera(&search);

    if (std::exchange(changed_, false)) NotifyCameraChanged();
    if (std::exchange(event2_, false)) NotifyCameraEvent3();
    if (std::exchange(refresh_, false)) RefreshImageCount();
    if (newImages_ > 0) {
        newImages_ = 0;
        NotifyNewImages();
    }
    if (std::exchange(shutter_, false)) NotifyShutter();
    if (std::exchange(arrived_, false)) NotifyCameraAdded();
    if (std::exchange(removed_, false)) NotifyRemoved();
}

void TLXCamera::NotifyCameraChanged() {
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnCameraChanged(name); });
}

void TLXCamera::NotifyCameraEvent3() {
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnCameraEvent3(name); });
}

void TLXCamera::RefreshImageCount() {
    RefreshLastImageCount();
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnCameraEvent1(name); });
}

void TLXCamera::NotifyNewImages() {
    std::string reported = NewImagePath();
    try {
        int32_t count = 0;
        if (CountImagesOf(GetCurrentFolder(), count)) {
            if (count != lastImageCount_) {
                lastImageCount_ = count;
            } else {
                reported = Platform::CameraPathTop(reported);
            }
        }
    } catch (const OrxErrp&) {
        // Without a count the report names the path as it is.
    }
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnFolderChanged(name, reported); });
}

std::string TLXCamera::NewImagePath() {
    const OrxRef<Property> saving = GetProperty(kSaveEnable);
    bool toCard = false;
    // Pictures that cannot be shown to go to the card are looked for in the camera's memory.
    if (!saving || !saving->GetBoolValue(toCard) || !toCard) return kMemoryPath;
    return GetCurrentFolder();
}

void TLXCamera::NotifyShutter() {
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnShutter(name); });
}

void TLXCamera::NotifyRemoved() { RaiseRemoval(false); }

void TLXCamera::NotifyCameraAdded() {
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnCameraAdded(name); });
}

bool TLXCamera::CountImagesOf(const std::string& path, int32_t& count) {
    try {
        const OrxRef<TLXFolder> folder(new TLXFolder(OrxRef<Camera>(this), path));
        AddCameraEventCB(folder.Get());
        int32_t counted = 0;
        try {
            counted = folder->GetImageCount();
        } catch (...) {
            RemoveCameraEventCB(folder.Get());
            throw;
        }
        RemoveCameraEventCB(folder.Get());
        count = counted;
        return true;
    } catch (const OrxErrp&) {
        return false;
    }
}

bool TLXCamera::RefreshLastImageCount() {
    try {
        return CountImagesOf(GetCurrentFolder(), lastImageCount_);
    } catch (const OrxErrp&) {
        return false;
    }
}

void TLXCamera::OpenCamera() {
    record_.eventCallback = &TLXCamera::OnSdkEvent;
    record_.eventUser = this;
    if (Sdk().DCOpenSource(&record_) != 0) ThrowCoreError("TLXCamera::OpenCamera", kErrCameraOpenFailed);
    open_ = true;
    try {
        const OrxRef<AbstractFolder> root(new TLXFolder(OrxRef<Camera>(this), kRootPath));
        ReleaseRootFolder();
        rootFolder_ = root;
        AddCameraEventCB(root.Get());
    } catch (const OrxErrp&) {
        // The camera stays usable without its card root.
    }
    LoadPropertyList();
}

void TLXCamera::CloseCamera() {
    if (!open_) return;
    CloseOpenFolders();
    ReleaseRootFolder();
    ReleaseClockProperty();
    // The SDK zeroes what it closes: a copy goes, so that the camera keeps its identity.
    SdkSourceDescriptor closing = record_;
    Sdk().DCCloseSource(&closing);
    record_.handle = 0;
    open_ = false;
}

void TLXCamera::FolderOpened(TLXFolder* folder) {
    const std::lock_guard<std::recursive_mutex> hold(openFoldersLock_);
    if (std::find(openFolders_.begin(), openFolders_.end(), folder) == openFolders_.end()) {
        openFolders_.push_back(folder);
    }
}

void TLXCamera::FolderClosed(TLXFolder* folder) {
    const std::lock_guard<std::recursive_mutex> hold(openFoldersLock_);
    std::erase(openFolders_, folder);
}

void TLXCamera::CloseOpenFolders() {
    // Their holders keep them, closed: a closed folder copies and counts nothing.
    const std::lock_guard<std::recursive_mutex> hold(openFoldersLock_);
    const std::vector<TLXFolder*> folders = openFolders_;
    for (TLXFolder* folder : folders) folder->Close();
    openFolders_.clear();
}

void TLXCamera::ReleaseRootFolder() {
    if (!rootFolder_) return;
    // The camera registered its root itself, so it does not keep the address of a folder
    // that may go with the last reference.
    RemoveCameraEventCB(rootFolder_.Get());
    rootFolder_.Release();
}

void TLXCamera::TakePicture() {
    const int32_t status = Sdk().DCCaptureImage(&record_);
    if (status == 0) return;
    for (const PictureStatus& known : kPictureStatuses) {
        if (known.status == status) ThrowCoreError("TLXCamera::TakePicture", known.code);
    }
    ThrowCoreError("TLXCamera::TakePicture", kErrPictureRefused);
}

std::string TLXCamera::GetModelName() {
    const int32_t id = record_.modelId;
    return id >= 0 && id < kModelCount ? kModelNames[id] : std::string();
}

std::string TLXCamera::GetFirmwareVersion() { return FieldText(record_.firmware, sizeof record_.firmware); }

void TLXCamera::GetFirstFolder(OrxRef<AbstractFolder>& folder) {
    if (rootFolder_) rootFolder_->GetFirstFolder(folder);
}

std::string TLXCamera::GetCurrentFolder() {
    const char* origin = "TLXCamera::GetCurrentFolder";
    const OrxRef<Property> folderName = GetProperty(kStorageFolderName);
    std::string folder;
    if (!folderName || !folderName->GetStringValue(folder)) ThrowCoreError(origin, kErrNoProperty);
    std::string card = kCard0;
    if (const OrxRef<Property> cards = GetProperty(kStorageCard)) {
        int32_t index = 0;
        if (!cards->GetListIndex(index)) ThrowCoreError(origin, kErrNoProperty);
        std::vector<std::string> names;
        if (!cards->GetListValues(names)) ThrowCoreError(origin, kErrNoCardList);
        if (index < 0 || static_cast<size_t>(index) >= names.size()) ThrowCoreError(origin, kErrNoProperty);
        card = names[static_cast<size_t>(index)];
    }
    return Platform::CameraPathOf({card, folder});
}

void TLXCamera::SetCurrentFolder(const std::string& path) {
    const char* origin = "TLXCamera::SetCurrentFolder";
    const OrxRef<Property> cards = GetProperty(kStorageCard);
    if (!cards) ThrowCoreError(origin, kErrNoProperty);
    const bool shaped = path.size() > kFolderNameAt && path[0] == Platform::kCameraPathSeparator &&
                        path[kFolderNameAt - 1] == Platform::kCameraPathSeparator;
    if (!shaped) ThrowCoreError(origin, kErrCardNotOffered);
    const std::string cardName = path.substr(kCardNameAt, kCardNameLength);
    std::vector<std::string> names;
    if (!cards->GetListValues(names)) ThrowCoreError(origin, kErrNoCardList);
    int32_t index = -1;
    for (size_t at = 0; at < names.size() && index < 0; ++at) {
        if (names[at] == cardName) index = static_cast<int32_t>(at);
    }
    if (index < 0) ThrowCoreError(origin, kErrCardNotOffered);
    if (!cards->Refresh(0)) ThrowCoreError(origin, kErrRefreshFailed);
    if (!cards->SetListIndex(index)) ThrowCoreError(origin, kErrValueRefused);

    const OrxRef<Property> folderName = GetProperty(kStorageFolderName);
    if (!folderName) ThrowCoreError(origin, kErrNoProperty);
    if (!folderName->Refresh(0)) ThrowCoreError(origin, kErrRefreshFailed);
    if (!folderName->SetStringValue(path.substr(kFolderNameAt))) ThrowCoreError(origin, kErrValueRefused);
    if (!cards->Apply() || !folderName->Apply()) ThrowCoreError(origin, kErrApplyFailed);
}

void TLXCamera::EnableSaveToCard(bool enable) {
    const char* origin = "TLXCamera::EnableSaveToCard";
    RefreshLastImageCount();
    const OrxRef<Property> saving = GetProperty(kSaveEnable);
    if (!saving) ThrowCoreError(origin, kErrNoProperty);
    bool current = false;
    saving->GetBoolValue(current);
    if (current != enable) {
        if (!saving->SetBoolValue(enable)) ThrowCoreError(origin, kErrValueRefused);
        if (!saving->Apply()) ThrowCoreError(origin, kErrApplyFailed);
    }
    if (enable) return;
    // Pictures kept in the camera's memory until the computer takes them: as many as it holds.
    const OrxRef<Property> memory = GetProperty(kMaxMemoryImages);
    if (!memory) ThrowCoreError(origin, kErrNoProperty);
    int32_t minimum = 0;
    int32_t maximum = 0;
    memory->GetRange(minimum, maximum);
    if (!memory->SetIntValue(maximum)) ThrowCoreError(origin, kErrValueRefused);
    if (!memory->Apply()) ThrowCoreError(origin, kErrApplyFailed);
}

void TLXCamera::LoadPropertyList() {
    uint32_t size = 0;
    void* block = nullptr;
    if (Sdk().DCGetPropertyList(&record_, &size, &block) != 0) {
        ThrowCoreError("TLXCamera::LoadPropertyList", kErrNoPropertyList);
    }
    SdkPropertyRecord description;
    std::memset(&description, 0, sizeof description);
    int32_t status = Sdk().DCFindFirstProperty(&record_, &description);
    while (status == 0) {
        const OrxRef<TLXProperty> property(new TLXProperty(description, record_));
        property->Create(size, block);
        properties_.push_back(property);
        std::memset(&description, 0, sizeof description);
        status = Sdk().DCFindNextProperty(&record_, &description);
    }
}

}  // namespace TethrixCore
