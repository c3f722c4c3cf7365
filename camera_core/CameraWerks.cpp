#include "camera_core/CameraWerks.h"

#include <cstring>
#include <new>
#include <utility>

#include "camera_core/CameraFactories.h"
#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/ReadTextAttribute.h"
#include "camera_core/SdkApi.h"
#include "foundation/EndedError.h"
#include "foundation/LoadModule.h"

namespace TethrixCore {

using PictavelCore::BBPlugIn;

namespace {

// The plug-in families, in the order of their fields (and of opening and closing).
struct PlugInFamily {
    const char* module;
    int32_t driverKind;
    CameraWerks::Family flag;
};
constexpr PlugInFamily kPlugInFamilies[3] = {
    {"TLXGen3Body.dll", 0, CameraWerks::kGen3Family},
    {"TLXGen4Body.dll", 2, CameraWerks::kGen4Family},
    {"TLXOmniBack.dll", 1, CameraWerks::kBackFamily},
};
// Cameras are listed digital back first, then third and fourth generation.
constexpr size_t kListingOrder[3] = {2, 0, 1};

constexpr int32_t kSdkModelsWithoutCore[2] = {12, 15};

std::unique_ptr<CameraWerks>& Holder() {
    static std::unique_ptr<CameraWerks> root;
    return root;
}

// The module bound as a driver with every entry point the root calls; null otherwise.
OrxRef<BBPlugIn> BindDriver(const char* module) {
    const OrxRef<PictavelCore::LoadableModule> loaded = PictavelCore::LoadModule(module);
    if (!loaded) return nullptr;
    OrxRef<BBPlugIn> plugin(new BBPlugIn(loaded));
    if (!plugin->Load() || !plugin->IsCameraDriver()) return nullptr;
    if (!plugin->QLNXSetCameraAddedNotification || !plugin->QLNXAllocCameraIterator || !plugin->QLNXIteratorReset) {
        return nullptr;
    }
    // What its cameras and folders call: a module without one of these serves no camera.
    if (!plugin->QLNXSendCommand || !plugin->QLNXSetCameraEventNotification || !plugin->QLNXAllocPropertyIterator ||
        !plugin->QLNXAllocDirectoryIterator || !plugin->QLNXSetDirectoryUpdateNotification ||
        !plugin->QLNXAllocDirItemByPath || !plugin->QLNXDeleteDirItem || !plugin->QLNXRead) {
        return nullptr;
    }
    return plugin;
}

bool SdkOpened(int32_t status) {
    return status == 0 || status == DC_STATUS_SDK_ALREADY_OPEN || status == DC_STATUS_OPENED_WITH_DEFAULTS ||
           status == DC_STATUS_OPENED_WITH_PROFILE;
}

bool IsUnusableSdkModel(int32_t modelId) {
    return modelId == kSdkModelsWithoutCore[0] || modelId == kSdkModelsWithoutCore[1];
}

void CloseQuietly(Camera& camera) {
    try {
        camera.CloseCamera();
    } catch (...) {
        PictavelCore::LogEndedError("CloseQuietly", "the error that made the camera go is the one the caller hears");
    }
}

}  // namespace

CameraWerks* CameraWerks::GetInstance() {
    std::unique_ptr<CameraWerks>& root = Holder();
    if (!root) root.reset(new (std::nothrow) CameraWerks);
    return root.get();
}

void CameraWerks::DestroyInstance() { std::unique_ptr<CameraWerks> doomed = std::move(Holder()); }

CameraEventCB* CameraWerks::ExistingCameraList() {
    const std::unique_ptr<CameraWerks>& root = Holder();
    return root ? &root->list_ : nullptr;
}

SavedPictureBook* CameraWerks::ExistingSavedPictures() {
    const std::unique_ptr<CameraWerks>& root = Holder();
    return root ? &root->savedPictures_ : nullptr;
}

CameraWerks::~CameraWerks() {
    try {
        list_.CloseAll();
    } catch (...) {
        PictavelCore::LogEndedError("CameraWerks::~CameraWerks",
                                    "a camera that fails to close still goes with the root");
    }
    CloseDriver();
    for (size_t index = plugins_.size(); index-- > 0;) plugins_[index].Release();
}

void CameraWerks::OnCameraAdded(void* user) {
    if (user != nullptr) static_cast<CameraWerks*>(user)->cameraChanged_.store(true);
}

void CameraWerks::OpenDriver() {
    bool pluginOpened = false;
    for (size_t index = 0; index < plugins_.size(); ++index) OpenPlugInFamily(index, pluginOpened);
    OpenSdk(pluginOpened);
    for (const bool open : familyOpen_) {
        if (!open) ThrowCoreError("CameraWerks::OpenDriver", kErrFamilyMissing);
    }
}

void CameraWerks::OpenPlugInFamily(size_t index, bool& pluginOpened) {
    const PlugInFamily& family = kPlugInFamilies[index];
    familyOpen_[family.flag] = false;
    OrxRef<BBPlugIn>& plugin = plugins_[index];
    plugin = BindDriver(family.module);
    if (!plugin) return;
    sessions_[index] = 0;
    QLNXStatus status = plugin->QLNXInitialize(QLNX_MODE_CAMERAS, &sessions_[index]);
    if (status == QLNX_OK || status == QLNX_ALREADY_INITIALIZED) {
        status = plugin->QLNXSetCameraAddedNotification(sessions_[index], &CameraWerks::OnCameraAdded, this);
    }
    if (status == QLNX_OK) {
        iterators_[index] = 0;
        status = plugin->QLNXAllocCameraIterator(sessions_[index], &iterators_[index]);
        if (status != QLNX_OK) iterators_[index] = 0;
    }
    if (status != QLNX_OK) {
        // A session the plug-in opened ends before the plug-in may unload.
        EndSession(index);
        plugin.Release();
        if (status == QLNX_DRIVER_TOO_OLD) ThrowCoreError("CameraWerks::OpenDriver", kErrDriverTooOld);
        return;
    }
    familyOpen_[family.flag] = true;
    pluginOpened = true;
}

void CameraWerks::EndSession(size_t index) {
    if (sessions_[index] != 0) plugins_[index]->QLNXTerminate(sessions_[index]);
    sessions_[index] = 0;
}

void CameraWerks::OpenSdk(bool pluginOpened) {
    const SdkVersionRecord version{2, 1, 2, 0, 28};
    familyOpen_[kSdkFamily] = SdkOpened(Sdk().DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER));
    if (!familyOpen_[kSdkFamily] && !pluginOpened) ThrowCoreError("CameraWerks::OpenDriver", kErrSdkRefused);
}

void CameraWerks::CloseDriver() {
    if (familyOpen_[kSdkFamily]) Sdk().DCCloseDriver();
    familyOpen_[kSdkFamily] = false;
    for (size_t index = 0; index < plugins_.size(); ++index) ClosePlugInFamily(index);
}

void CameraWerks::ClosePlugInFamily(size_t index) {
    const CameraWerks::Family flag = kPlugInFamilies[index].flag;
    if (familyOpen_[flag] && plugins_[index]) {
        if (iterators_[index] != 0) plugins_[index]->QLNXFreeRef(iterators_[index]);
        iterators_[index] = 0;
        EndSession(index);
        plugins_[index].Release();
    }
    familyOpen_[flag] = false;
}

void CameraWerks::UpdateCameraList() {
    Platform::ScopedLock lock(rootLock_);
    // Taken once for all families: a camera reported while one family is listed is listed
    // by the next update, whichever family it belongs to.
    if (cameraChanged_.exchange(false)) {
        try {
            for (const size_t index : kListingOrder) {
                if (familyOpen_[kPlugInFamilies[index].flag]) AddPlugInCameras(index);
            }
        } catch (...) {
            cameraChanged_.store(true);
            throw;
        }
    }
    if (familyOpen_[kSdkFamily]) {
        try {
            AddSdkCameras();
        } catch (const OrxErrp& error) {
            // A failed search counts as no camera.
            if (error->GetCode() != kErrNoCamera) throw;
        }
    }
    if (list_.GetCount() == 0) ThrowCoreError("CameraWerks::UpdateCameraList", kErrNoCamera);
}

void CameraWerks::AddPlugInCameras(size_t index) {
    const BBPlugIn& plugin = *plugins_[index];
    const QLNXRef iterator = iterators_[index];
    QLNXStatus status = plugin.QLNXIteratorReset(iterator);
    while (status == QLNX_OK) {
        QLNXRef camera = 0;
        status = plugin.QLNXIteratorNext(iterator, &camera);
        if (status != QLNX_OK) break;
        std::string name;
        status = ReadTextAttribute(plugin, camera, QLNX_ATTR_CAMERA_NAME, name);
        if (status != QLNX_OK || list_.Contains(name)) {
            plugin.QLNXFreeRef(camera);
            continue;
        }
        const OrxRef<Camera> made =
            MakePlugInCamera({plugins_[index], sessions_[index], name, camera, kPlugInFamilies[index].driverKind});
        if (!made) {
            plugin.QLNXFreeRef(camera);
            continue;
        }
        OpenAndList(made);
    }
    if (status != QLNX_END_OF_ITERATION) {
        ThrowCoreError("CameraWerks::UpdateCameraList", kErrPlugInListingFailed,
                       "LumoDC status code " + std::to_string(status));
    }
}

void CameraWerks::AddSdkCameras() {
    for (const auto& [name, descriptor] : FindTLXCamera()) {
        if (list_.Contains(name)) continue;
        const OrxRef<Camera> made = MakeSdkCamera(descriptor);
        if (made) OpenAndList(made);
    }
}

void CameraWerks::OpenAndList(const OrxRef<Camera>& camera) {
    try {
        camera->OpenCamera();
    } catch (...) {
        CloseQuietly(*camera);
        throw;
    }
    if (!list_.AddCamera(camera)) {
        CloseQuietly(*camera);
        ThrowCoreError("CameraList::AddCameras", kErrListRefusedCamera);
    }
}

std::map<std::string, SdkSourceDescriptor> CameraWerks::FindTLXCamera() {
    std::map<std::string, SdkSourceDescriptor> found;
    SdkSourceDescriptor descriptor;
    std::memset(&descriptor, 0, sizeof descriptor);
    descriptor.kind = DC_CAMERA_KIND_FIRE;
    descriptor.type = DC_DESCRIPTOR_CAMERA;
    int32_t status = Sdk().DCFindFirstCamera(&descriptor);
    if (status == DC_STATUS_NO_MORE) return found;
    if (status != 0) {
        ThrowCoreError("CameraWerks::FindTLXCamera(DCFindFirstCamera)", kErrNoCamera, HexStatus(status));
    }
    const uint16_t count = descriptor.location.fire.count;
    for (uint16_t camera = 0; camera < count; ++camera) {
        status = Sdk().DCOpenSource(&descriptor);
        if (status != 0) {
            ThrowCoreError("CameraWerks::FindTLXCamera(DCOpenSource)", kErrCameraUnusable, HexStatus(status));
        }
        if (IsUnusableSdkModel(descriptor.modelId)) {
            // Each refill would otherwise leave one more source, and its login, open.
            Sdk().DCCloseSource(&descriptor);
            ThrowCoreError("CameraWerks::FindTLXCamera(DCOpenSource)", kErrCameraUnusable, "0");
        }
        const std::string name(descriptor.identification,
                               strnlen(descriptor.identification, sizeof descriptor.identification));
        if (!name.empty()) found.emplace(name, descriptor);
        SdkSourceDescriptor opened = descriptor;
        status = Sdk().DCFindNextCamera(&descriptor);
        Sdk().DCCloseSource(&opened);
        if (status != 0) break;
    }
    return found;
}

void CameraWerks::PollCameraList() {
    CameraList tick(list_);
    const int32_t count = tick.GetCount();
    if (count == 0) ThrowCoreError("CameraWerks::PollCameraList()", kErrNoCamera);
    for (int32_t index = 0; index < count; ++index) {
        const std::string name = tick.GetCameraAt(index)->GetName();
        if (list_.Contains(name)) tick.GetCameraAt(index)->Poll();
    }
}

}  // namespace TethrixCore
