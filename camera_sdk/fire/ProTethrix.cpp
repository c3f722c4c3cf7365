#include <cstring>
#include <memory>
#include <string>

#include <tethrix_fire.h>
#include "camera_sdk/fire/CindraCamera.h"
#include "camera_sdk/fire/CindraCameraList.h"
#include "platform/Clock.h"
#include "platform/Devices.h"
#include "platform/Fw1394.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

constexpr int32_t kCloseRetries = 3;
constexpr uint32_t kCloseRetryPauseMs = 1000;
// A camera that left the bus, or that the manager knows to be leaving, answers no close however
// often it is asked: asking again only keeps the client waiting.
bool CloseMayBeRetried(uint32_t result) {
    return result != 0 && result != Platform::fw1394::kNotConnected && result != CindraCamera::kMarkedRemoved;
}

CindraCameraList& CameraList() { return CindraCameraList::Instance(); }

// The device path of a present interface with that device instance, or "".
std::string PathOfInstance(uint32_t driverId) {
    namespace dev = Platform::devices;
    std::string path;
    const dev::DevInfoHandle set = dev::SetupDiGetClassDevsA(&dev::kFireCameraInterface, nullptr, 0,
                                                             dev::kDigcfPresent | dev::kDigcfDeviceInterface);
    if (set == dev::kInvalidDevInfo) return path;
    dev::DeviceInterfaceData data;
    for (uint32_t index = 0;
         path.empty() && dev::SetupDiEnumDeviceInterfaces(set, nullptr, &dev::kFireCameraInterface, index, &data);
         ++index) {
        uint32_t required = 0;
        dev::SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &required, nullptr);
        if (required < sizeof(dev::DeviceInterfaceDetailDataA)) continue;
        std::vector<uint32_t> storage((required + 3) / 4 + 1, 0);
        auto* detail = reinterpret_cast<dev::DeviceInterfaceDetailDataA*>(storage.data());
        detail->cbSize = sizeof(dev::DeviceInterfaceDetailDataA);
        dev::DevInfoData info;
        if (dev::SetupDiGetDeviceInterfaceDetailA(set, &data, detail, required, nullptr, &info) &&
            info.devInst == driverId) {
            path.assign(detail->devicePath, strnlen(detail->devicePath, required - 4));
        }
    }
    dev::SetupDiDestroyDeviceInfoList(set);
    return path;
}

int32_t Status(uint32_t code) { return int32_t(code); }

}  // namespace

// The list is the process's: constructing (or copying) a manager leaves it alone.
ProTethrix::ProTethrix() : eventCallback_(nullptr) {}

ProTethrix::~ProTethrix() = default;

ProTethrix::ProTethrix(const ProTethrix& other) : eventCallback_(other.eventCallback_) {}

ProTethrix& ProTethrix::operator=(const ProTethrix& other) {
    eventCallback_ = other.eventCallback_;
    return *this;
}

int32_t ProTethrix::CountCameras() { return CameraList().Count(); }

int32_t ProTethrix::GetCamera(int32_t index, uint32_t* handle) {
    if (handle != nullptr) *handle = 0;
    CindraCamera* camera = CameraList().At(index);
    if (camera == nullptr) return ToCode(sdk_status::kNoSuchFireCamera);
    if (handle != nullptr) *handle = camera->GetDeviceHandle();
    return 0;
}

int32_t ProTethrix::Inquiry(uint32_t handle, uint8_t* buffer48) {
    CindraCamera* camera = nullptr;
    if (!ValidateCameraHandle(handle, &camera)) return ToCode(sdk_status::kNoSuchFireCamera);
    return Status(camera->Inquiry(buffer48));
}

int32_t ProTethrix::Open(uint32_t handle, const char* name, const uint16_t& id) {
    CindraCamera* camera = nullptr;
    if (!ValidateCameraHandle(handle, &camera)) return ToCode(sdk_status::kNoSuchFireCamera);
    return Status(camera->Open(name, id));
}

int32_t ProTethrix::Read(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset) {
    CindraCamera* camera = nullptr;
    if (!ValidateCameraHandle(handle, &camera)) return ToCode(sdk_status::kNoSuchFireCamera);
    return Status(camera->Read(buffer, length, id, offset));
}

int32_t ProTethrix::Write(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset) {
    CindraCamera* camera = nullptr;
    if (!ValidateCameraHandle(handle, &camera)) return ToCode(sdk_status::kNoSuchFireCamera);
    return Status(camera->Write(buffer, length, id, offset));
}

int32_t ProTethrix::Close(uint32_t handle, uint16_t id) {
    CindraCamera* camera = nullptr;
    if (!ValidateCameraHandle(handle, &camera)) return ToCode(sdk_status::kNoSuchFireCamera);
    uint32_t rc = camera->Close(id);
    for (int32_t retry = 0; CloseMayBeRetried(rc) && retry < kCloseRetries; ++retry) {
        Delay(int32_t(kCloseRetryPauseMs));
        rc = camera->Close(id);
    }
    return Status(rc);
}

int32_t ProTethrix::Get(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id) {
    CindraCamera* camera = nullptr;
    if (!ValidateCameraHandle(handle, &camera)) return ToCode(sdk_status::kNoSuchFireCamera);
    return Status(camera->Get(buffer, length, id));
}

int32_t ProTethrix::Set(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id) {
    CindraCamera* camera = nullptr;
    if (!ValidateCameraHandle(handle, &camera)) return ToCode(sdk_status::kNoSuchFireCamera);
    return Status(camera->Set(buffer, length, id));
}

int32_t ProTethrix::Execute(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id) {
    CindraCamera* camera = nullptr;
    if (!ValidateCameraHandle(handle, &camera)) return ToCode(sdk_status::kNoSuchFireCamera);
    return Status(camera->Execute(buffer, length, id));
}

int32_t ProTethrix::ExecuteAsync(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id) {
    CindraCamera* camera = nullptr;
    if (!ValidateCameraHandle(handle, &camera)) return ToCode(sdk_status::kNoSuchFireCamera);
    return Status(camera->ExecuteAsync(buffer, length, id));
}

int32_t ProTethrix::CloseManager() {
    while (CindraCamera* first = CameraList().First()) RemoveCamera(first->GetDriverId());
    return 0;
}

void ProTethrix::Delay(int32_t milliseconds) {
    if (milliseconds > 0) Platform::BusyWaitMs(uint32_t(milliseconds));
}

int32_t ProTethrix::CreateCamera(uint32_t driverId) {
    if (CameraList().FindByDriverId(driverId) != nullptr) return ToCode(sdk_status::kDriverIdListed);
    const std::string path = PathOfInstance(driverId);
    if (path.empty()) return ToCode(sdk_status::kNoSuchDriverId);
    Platform::fw1394::Handle handle = 0;
    const uint32_t opened = Platform::fw1394::Open(path, &handle);
    if (opened != 0) return Status(opened);
    return CreateCamera(driverId, handle);
}

int32_t ProTethrix::CreateCamera(uint32_t driverId, uint32_t deviceHandle) {
    if (CameraList().FindByDriverId(driverId) != nullptr) return ToCode(sdk_status::kDriverIdListed);
    CindraCamera* camera = CameraList().Append(std::make_unique<CindraCamera>(driverId));
    const uint32_t rc = camera->Create(deviceHandle);
    // A camera that could not log in is not kept: the next enumeration tries it afresh.
    if (rc != 0) CameraList().Unlink(camera);
    return Status(rc);
}

int32_t ProTethrix::RemoveCamera(uint32_t driverId) {
    CindraCamera* camera = CameraList().FindByDriverId(driverId);
    if (camera == nullptr) return ToCode(sdk_status::kNoSuchDriverId);
    const std::unique_ptr<CindraCamera> removed = CameraList().Unlink(camera);
    return Status(removed->Remove());
}

CindraCamera* ProTethrix::GetFirstCamera() { return CameraList().First(); }

CindraCamera* ProTethrix::FindCameraByDriverID(uint32_t driverId) { return CameraList().FindByDriverId(driverId); }

int32_t ProTethrix::GetUnsolicitedStatus() {
    for (CindraCamera* camera : CameraList().Cameras()) {
        uint8_t status[24];
        while (camera->GetStatus(status, sizeof status) == 0) {
            if (eventCallback_ == nullptr) break;
            eventCallback_(camera->GetDeviceHandle(), status);
        }
    }
    return 0;
}

int32_t ProTethrix::ValidateCameraHandle(uint32_t handle, CindraCamera** camera) {
    CindraCamera* found = CameraList().FindByHandle(handle);
    if (camera != nullptr) *camera = found;
    return found != nullptr ? 1 : 0;
}
