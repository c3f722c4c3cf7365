#include "camera_core/LumoDCCamera.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/DirItemRef.h"
#include "camera_core/LumoCaptureManager.h"
#include "camera_core/LumoDCFolder.h"
#include "camera_core/LumoDCProperty.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/ReadTextAttribute.h"
#include "camera_core/TransferStatistics.h"
#include "foundation/EndedError.h"
#include "platform/CameraPath.h"

namespace TethrixCore {

using PictavelCore::BBPlugIn;

namespace {

constexpr char kMemoryFolder[] = "MEMORY";
constexpr int32_t kMemoryTypeReads = 3;

std::string PathOf(const char* path, int32_t length) {
    if (path == nullptr || length <= 0) return std::string();
    const size_t room = static_cast<size_t>(std::min(length, LumoDCCamera::kMaxEventPath));
    return std::string(path, strnlen(path, room));
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

LumoDCCamera::LumoDCCamera(const OrxRef<BBPlugIn>& plugin, QLNXRef session, std::string name, QLNXRef camera,
                           int32_t driverKind)
    : Camera(std::move(name)), m_API(plugin), session_(session), cameraRef_(camera), driverKind_(driverKind) {}

LumoDCCamera::~LumoDCCamera() {
    try {
        CloseDriverSide();
    } catch (...) {
        PictavelCore::LogEndedError("LumoDCCamera::~LumoDCCamera", "nothing more can be done for a camera that goes");
    }
}

// ---- identity and pictures -------------------------------------------------------------

void LumoDCCamera::TakePicture() {
    const QLNXStatus status = m_API->QLNXSendCommand(cameraRef_, QLNX_COMMAND_TAKE_PICTURE);
    switch (status) {
        case QLNX_OK:
            return;
        case QLNX_CARD_FULL:
            ThrowCoreError("LumoDCCamera::TakePicture", kErrCardFull);
        case QLNX_CAMERA_MEMORY_FULL:
            ThrowCoreError("LumoDCCamera::TakePicture", kErrMemoryFull);
        case QLNX_NO_CARD:
            ThrowCoreError("LumoDCCamera::TakePicture", kErrNoCard);
        default:
            ThrowCoreError("LumoDCCamera::TakePicture", kErrPictureRefused);
    }
}

std::string LumoDCCamera::GetModelName() {
    std::string model;
    if (m_API && cameraRef_ != 0) ReadTextAttribute(*m_API, cameraRef_, QLNX_ATTR_CAMERA_MODEL, model);
    return model;
}

std::string LumoDCCamera::GetFirmwareVersion() {
    std::string firmware;
    if (m_API && cameraRef_ != 0) ReadTextAttribute(*m_API, cameraRef_, QLNX_ATTR_CAMERA_FIRMWARE, firmware);
    return firmware;
}

bool LumoDCCamera::IsFirmwareUpdateRecommended() {
    return StartsWith(Upper(GetModelName()), "TLX PRO ZETA") && StartsWith(GetFirmwareVersion(), "4.0");
}

// ---- opening and closing ---------------------------------------------------------------

void LumoDCCamera::OpenCamera() {
    if (!m_API || cameraRef_ == 0) return;
    try {
        OpenDriverSide();
    } catch (const OrxErrp&) {
        throw;
    } catch (...) {
        ThrowCoreError("LumoDCCamera::OpenCamera", kErrCameraUnusable);
    }
}

void LumoDCCamera::OpenDriverSide() {
    const QLNXStatus properties = m_API->QLNXAllocPropertyIterator(cameraRef_, &propertyIterator_);
    if (properties != QLNX_OK || propertyIterator_ == 0) ThrowCoreError("LumoDCCamera::OpenCamera", kErrIteratorFailed);
    LoadPropertyList();

    DirItemRef directory(m_API, 0);
    if (m_API->QLNXAllocDirectoryIterator(cameraRef_, directory.Receive()) != QLNX_OK || directory.Get() == 0) {
        ThrowCoreError("LumoDCCamera::OpenCamera", kErrIteratorFailed);
    }
    DirItemRef first(m_API, 0);
    if (m_API->QLNXIteratorNext(directory.Get(), first.Receive()) != QLNX_OK || first.Get() == 0) {
        ThrowCoreError("LumoDCCamera::OpenCamera", kErrRootFailed);
    }
    directory.Free();
    int32_t built = QLNX_OK;
    const OrxRef<LumoDCFolder> root(new LumoDCFolder(m_API, session_, first.Release(), name_, built));
    if (built != QLNX_OK) ThrowCoreError("LumoDCCamera::OpenCamera", kErrRootFailed);
    rootFolder_ = root;

    m_API->QLNXSetCameraEventNotification(cameraRef_, &LumoDCCamera::CameraEventCallback, this);
    dcf_ = static_cast<bool>(GetProperty(kDcfSystem));
}

void LumoDCCamera::LoadPropertyList() {
    for (;;) {
        DirItemRef item(m_API, 0);
        const QLNXStatus status = m_API->QLNXIteratorNext(propertyIterator_, item.Receive());
        if (status == QLNX_END_OF_ITERATION) return;
        if (status != QLNX_OK || item.Get() == 0) ThrowCoreError("LumoDCCamera::LoadPropertyList", status);
        OrxRef<LumoDCProperty> property;
        try {
            property = new LumoDCProperty(item.Get(), m_API, name_);
        } catch (const std::bad_alloc&) {
            ThrowCoreError("LumoDCCamera::LoadPropertyList", kErrPropertyNotMade);
        }
        item.Release();
        const QLNXStatus created = property->Create();
        if (created != QLNX_OK) ThrowCoreError("LumoDCCamera::LoadPropertyList", created);
        properties_.push_back(property);
    }
}

void LumoDCCamera::CloseCamera() { CloseDriverSide(); }

void LumoDCCamera::CloseDriverSide() {
    // After the unregistration no notification runs or arrives, so nothing below races it.
    if (m_API && cameraRef_ != 0) m_API->QLNXSetCameraEventNotification(cameraRef_, nullptr, nullptr);
    properties_.clear();
    rootFolder_.Release();
    if (m_API) {
        ReleaseClockProperty();
        if (propertyIterator_ != 0) m_API->QLNXFreeRef(propertyIterator_);
        propertyIterator_ = 0;
        if (cameraRef_ != 0) m_API->QLNXFreeRef(cameraRef_);
        cameraRef_ = 0;
    }
    folders_.Clear();
    newFiles_.Clear();
    removedFiles_.Clear();
    std::lock_guard<std::mutex> lock(newImageLock_);
    newImageList_.clear();
}

// ---- the plug-in's thread --------------------------------------------------------------

void LumoDCCamera::CameraEventCallback(int32_t event, int32_t word, const char* path, int32_t length, void* user) {
    try {
        if (user != nullptr) static_cast<LumoDCCamera*>(user)->HandleCameraEvent(event, word, path, length);
    } catch (...) {
        PictavelCore::LogEndedError("LumoDCCamera::CameraEventCallback",
                                    "nothing is ever thrown into the plug-in; the event is lost");
    }
}

void LumoDCCamera::HandleCameraEvent(int32_t event, int32_t word, const char* path, int32_t length) {
    (void)word;
    switch (event) {
        case QLNX_EVENT_PROPERTY_CHANGED:
            changed_.store(true);
            break;
        case QLNX_EVENT_2:
            event2_.store(true);
            break;
        case QLNX_EVENT_STATUS_CHANGED:
            event3_.store(true);
            break;
        case QLNX_EVENT_FOLDER_CHANGED:
            folders_.Append(PathOf(path, length));
            break;
        case QLNX_EVENT_SHUTTER:
            shutter_.store(true);
            break;
        case QLNX_EVENT_NEW_FILE: {
            std::string file = PathOf(path, length);
            {
                std::lock_guard<std::mutex> lock(newImageLock_);
                if (newImageListOn_) newImageList_.push_back(file);
            }
            newFiles_.Append(std::move(file));
            break;
        }
        case QLNX_EVENT_FILE_REMOVED:
            removedFiles_.Append(PathOf(path, length));
            break;
        case QLNX_EVENT_CAMERA_GONE:
            removed_.store(true);
            gone_.store(true);
            break;
        default:
            break;
    }
}

// ---- the poll --------------------------------------------------------------------------

void LumoDCCamera::Poll() {
    // A listener may drop the last other hold of the camera (the camera list does on removal).
    const OrxRef<Camera> hold(this);
    // Read first: whatever the plug-in reported before the camera went is queued by now, so
    // this poll raises all of it before the removal, which closes the camera and its queues.
    const bool gone = gone_.exchange(false);
    try {
        if (shutter_.exchange(false)) NotifyShutter();
        if (changed_.exchange(false)) NotifyCameraChanged();
        if (event2_.exchange(false)) NotifyCameraEvent3();
        Drain(folders_, [this](const std::string& path) { NotifyFolderChanged(path); });
        Drain(newFiles_, [this](const std::string& path) { NotifyNewImage(path); });
        Drain(removedFiles_, [this](const std::string& path) { NotifyImageRemoved(path); });
        if (event3_.exchange(false)) NotifyCameraEvent1();
    } catch (...) {
        // The removal waits for the next poll with the rest.
        if (gone) gone_.store(true);
        throw;
    }
    if (gone) NotifyRemoved();
}

template <class Notify>
void LumoDCCamera::Drain(EventPathQueue& queue, Notify notify) {
    std::deque<std::string> paths = queue.TakeAll();
    while (!paths.empty()) {
        const std::string path = std::move(paths.front());
        paths.pop_front();
        try {
            notify(path);
        } catch (...) {
            queue.PutBackInFront(std::move(paths));
            throw;
        }
    }
}

void LumoDCCamera::RearmRootFolder() {
    const OrxRef<AbstractFolder> root = GetRootFolder();
    if (auto* folder = dynamic_cast<LumoDCFolder*>(root.Get())) folder->RearmDirectoryNotification();
}

void LumoDCCamera::NotifyCameraChanged() {
    RearmRootFolder();
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnCameraChanged(name); });
}

void LumoDCCamera::NotifyCameraEvent3() {
    RearmRootFolder();
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnCameraEvent3(name); });
}

void LumoDCCamera::NotifyCameraEvent1() {
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnCameraEvent1(name); });
}

void LumoDCCamera::NotifyFolderChanged(const std::string& path) {
    // The plug-in names the card first ("CARD0/DCIM/X"); listeners hear the part from the
    // first "/" on.
    const size_t slash = path.find('/');
    const std::string folder = slash == std::string::npos ? path : path.substr(slash);
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnFolderChanged(name, folder); });
}

void LumoDCCamera::NotifyShutter() {
    TransferStatistics::Process().StartClock();
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnShutter(name); });
}

void LumoDCCamera::NotifyRemoved() { RaiseRemoval(true); }

void LumoDCCamera::NotifyNewImage(const std::string& path) {
    // The next picture may be of the other type.
    memoryFileType_.clear();
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnNewImage(name, path); });
}

void LumoDCCamera::NotifyImageRemoved(const std::string& path) {
    const std::string name = GetName();
    listeners_.Raise([&](CameraEventCB* listener) { listener->OnImageRemoved(name, path); });
}

// ---- folders ---------------------------------------------------------------------------

void LumoDCCamera::GetFirstFolder(OrxRef<AbstractFolder>& folder) {
    folder.Release();
    const OrxRef<AbstractFolder> root = GetRootFolder();
    if (root) {
        root->GetFirstFolder(folder);
        while (folder && folder->GetName() == kMemoryFolder) root->GetNextFolder(folder);
    }
    if (!folder || folder->GetName().empty()) {
        folder.Release();
        ThrowCoreError("LumoDCCamera::OpenCamera", kErrNoCardFolder);
    }
    folder->ListenTo(OrxRef<Camera>(this));
}

std::string LumoDCCamera::GetCurrentFolder() {
    const OrxRef<Property> folderName = GetProperty(kStorageFolderName);
    std::string name;
    if (!folderName || !folderName->GetStringValue(name)) {
        ThrowCoreError("LumoDCCamera::GetCurrentFolder", kErrNoProperty);
    }
    if (HasDcfSystem()) return Platform::CameraPathLastName(name);
    const OrxRef<Property> card = GetProperty(kStorageCard);
    int32_t index = 0;
    if (!card || !card->GetListIndex(index)) ThrowCoreError("LumoDCCamera::GetCurrentFolder", kErrNoProperty);
    std::vector<std::string> cards;
    if (!card->GetListValues(cards)) ThrowCoreError("LumoDCCamera::GetCurrentFolder", kErrNoCardList);
    if (index < 0 || static_cast<size_t>(index) >= cards.size()) {
        ThrowCoreError("LumoDCCamera::GetCurrentFolder", kErrNoProperty);
    }
    return Platform::CameraPathOf({cards[static_cast<size_t>(index)], name});
}

void LumoDCCamera::SetCurrentFolder(const std::string& path) {
    const char* const origin = "LumoDCCamera::SetCurrentFolder";
    const OrxRef<Property> folderName = GetProperty(kStorageFolderName);
    if (!folderName) ThrowCoreError(origin, kErrNoProperty);
    const std::string folder = Platform::CameraPathLastName(path);
    if (GetProperty(kDcfSystem)) {
        if (!folderName->Refresh(0)) ThrowCoreError(origin, kErrRefreshFailed);
        if (!folderName->SetStringValue(folder)) ThrowCoreError(origin, kErrValueRefused);
        if (!folderName->Apply()) ThrowCoreError(origin, kErrApplyFailed);
        return;
    }
    const OrxRef<Property> card = GetProperty(kStorageCard);
    if (!card) ThrowCoreError(origin, kErrNoProperty);
    // "\CARD0\NAME": the five characters after the leading backslash name the card.
    const std::string cardName = path.size() > 1 ? path.substr(1, 5) : std::string();
    std::vector<std::string> cards;
    if (!card->GetListValues(cards)) ThrowCoreError(origin, kErrNoCardList);
    const auto found = std::find(cards.begin(), cards.end(), cardName);
    if (found == cards.end()) ThrowCoreError(origin, kErrCardNotOffered);
    if (!card->Refresh(0)) ThrowCoreError(origin, kErrRefreshFailed);
    if (!card->SetListIndex(static_cast<int32_t>(found - cards.begin()))) ThrowCoreError(origin, kErrValueRefused);
    if (!folderName->Refresh(0)) ThrowCoreError(origin, kErrRefreshFailed);
    if (!folderName->SetStringValue(folder)) ThrowCoreError(origin, kErrValueRefused);
    if (!card->Apply() || !folderName->Apply()) ThrowCoreError(origin, kErrApplyFailed);
}

// ---- storage settings ------------------------------------------------------------------

void LumoDCCamera::EnableSaveToCard(bool enable) {
    if (removed_.load()) return;
    const char* const origin = "LumoDCCamera::EnableSaveToCard";
    const OrxRef<Property> save = GetProperty(kSaveEnable);
    if (!save) ThrowCoreError(origin, kErrNoProperty);
    save->Refresh(1);
    bool saving = false;
    save->GetBoolValue(saving);
    if (saving != enable) {
        if (!save->SetBoolValue(enable)) ThrowCoreError(origin, kErrValueRefused);
        if (!save->Apply()) ThrowCoreError(origin, kErrApplyFailed);
    }
    if (enable) return;
    // Pictures go to the computer: the camera's memory may hold as many as it can.
    const OrxRef<Property> memory = GetProperty(kMaxMemoryImages);
    if (!memory) ThrowCoreError(origin, kErrNoProperty);
    memory->Refresh(1);
    int32_t minimum = 0;
    int32_t maximum = 0;
    memory->GetRange(minimum, maximum);
    if (!memory->SetIntValue(maximum)) ThrowCoreError(origin, kErrValueRefused);
    if (!memory->Apply()) ThrowCoreError(origin, kErrApplyFailed);
}

void LumoDCCamera::EnableFastPreview(bool enable) {
    if (removed_.load()) return;
    const OrxRef<Property> preview = GetProperty(kEnableFastPreview);
    if (!preview) return;
    bool current = false;
    preview->GetBoolValue(current);
    if (current == enable) return;
    if (!preview->SetBoolValue(enable)) ThrowCoreError("LumoDCCamera::EnableFastPreview", kErrValueRefused);
    if (!preview->Apply()) ThrowCoreError("LumoDCCamera::EnableFastPreview", kErrApplyFailed);
}

std::string LumoDCCamera::GetMemoryFileType() {
    if (!memoryFileType_.empty()) return memoryFileType_;
    const OrxRef<Property> type = GetProperty(kMemoryFileType);
    if (!type) {
        memoryFileType_ = "DCR";
        return memoryFileType_;
    }
    // One failed read of the camera must not cost a new picture its capture: it is read again.
    int32_t index = 0;
    bool read = false;
    for (int32_t attempt = 0; attempt < kMemoryTypeReads && !read; ++attempt) read = type->GetListIndex(index);
    if (!read) ThrowCoreError("LumoDCCamera::GetMemoryFileType", kErrNoProperty);
    std::string value;
    if (!type->GetListValue(index, value)) ThrowCoreError("LumoDCCamera::GetMemoryFileType", kErrNoCardList);
    memoryFileType_ = value;
    return memoryFileType_;
}

OrxRef<CaptureManager> LumoDCCamera::CreateCaptureManager() {
    try {
        return OrxRef<CaptureManager>(new LumoCaptureManager(OrxRef<Camera>(this)));
    } catch (const std::bad_alloc&) {
        return OrxRef<CaptureManager>();
    }
}

bool LumoDCCamera::SupportsFastPreview() {
    if (fastPreviewKnown_) return fastPreviewSupported_;
    try {
        fastPreviewSupported_ = GetProperty(kMemoryFileType) && GetProperty(kEnableFastPreview);
        fastPreviewKnown_ = true;
    } catch (...) {
        PictavelCore::LogEndedError("LumoDCCamera::SupportsFastPreview", "the answer stays what it was");
    }
    return fastPreviewSupported_;
}

void LumoDCCamera::EnableNewImageList(bool enable) {
    std::lock_guard<std::mutex> lock(newImageLock_);
    if (newImageListOn_ == enable) return;
    newImageList_.clear();
    newImageListOn_ = enable;
}

void LumoDCCamera::TakeNewImageList(std::deque<std::string>& destination) {
    std::lock_guard<std::mutex> lock(newImageLock_);
    destination = std::move(newImageList_);
    newImageList_.clear();
}

void LumoDCCamera::ReturnNewImages(const std::deque<std::string>& paths) {
    std::lock_guard<std::mutex> lock(newImageLock_);
    if (newImageListOn_) newImageList_.insert(newImageList_.begin(), paths.begin(), paths.end());
}

}  // namespace TethrixCore
