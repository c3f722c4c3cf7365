#include <memory>
#include <set>
#include <string>
#include <vector>

#include <tethrix_fire.h>
#include "camera_sdk/fire/CindraCamera.h"
#include "camera_sdk/fire/CindraCameraList.h"
#include "camera_sdk/fire/CindraEventQueue.h"
#include "platform/ByteOrder.h"
#include "platform/Devices.h"
#include "platform/Fw1394.h"
#include "platform/Modules.h"
#include "platform/NamedMutex.h"
#include "platform/OsVersion.h"
#include "platform/Threads.h"
#include "sdk_base/status/FireStatus.h"

using namespace TethrixSdk;

namespace dev = Platform::devices;

namespace {

constexpr uint32_t kMaxDetailBytes = 0x10000;
constexpr const char* kSetupLibrary = "Setupapi.dll";

// What every CindraTethrix of the process shares.
struct CindraProcessState {
    std::unique_ptr<Platform::NamedMutex> mutex;
    dev::SetupDiGetClassDevsAProc getClassDevs = nullptr;
    dev::SetupDiEnumDeviceInterfacesProc enumInterfaces = nullptr;
    dev::SetupDiGetDeviceInterfaceDetailAProc getDetail = nullptr;
    dev::SetupDiDestroyDeviceInfoListProc destroyList = nullptr;
    CindraTethrix* served = nullptr;
    CindraEventQueue events;
    // Handles of the cameras that the running enumeration created.
    std::vector<uint32_t> created;
};

CindraProcessState& Process() {
    static CindraProcessState state;
    return state;
}

CindraCameraList& List() { return CindraCameraList::Instance(); }

class ManagerMutexHold {
public:
    ManagerMutexHold() : held_(Process().mutex && Process().mutex->Lock() == 0) {}
    ~ManagerMutexHold() {
        if (held_) Process().mutex->Unlock();
    }
    ManagerMutexHold(const ManagerMutexHold&) = delete;
    ManagerMutexHold& operator=(const ManagerMutexHold&) = delete;

private:
    bool held_;
};

void OnDeviceNotice(uint32_t event, const std::string&) {
    CindraTethrix* manager = Process().served;
    if (manager == nullptr) return;
    if (event == dev::kDbtDeviceArrival) CindraTethrix::HandleDeviceAdded(manager);
    if (event == dev::kDbtDeviceRemoveComplete) CindraTethrix::HandleDeviceRemoved(manager);
}

template <typename Proc>
bool Resolve(uint32_t module, const char* entry, Proc* proc) {
    *proc = reinterpret_cast<Proc>(Platform::GetProcAddress(module, entry));
    return *proc != nullptr;
}

void ForgetEntryPoints() {
    CindraProcessState& state = Process();
    state.getClassDevs = nullptr;
    state.enumInterfaces = nullptr;
    state.getDetail = nullptr;
    state.destroyList = nullptr;
}

void PushEventsFor(const std::vector<uint32_t>& handles, uint32_t event) {
    for (uint32_t handle : handles) {
        if (handle != 0) Process().events.Push({handle, event});
    }
}

}  // namespace

CindraTethrix::CindraTethrix() : initialized_(0), setupApi_(0), window_(0), notification_(0) {}

CindraTethrix::~CindraTethrix() = default;

CindraTethrix::CindraTethrix(const CindraTethrix& other)
    : ProTethrix(other),
      initialized_(other.initialized_),
      setupApi_(other.setupApi_),
      window_(other.window_),
      notification_(other.notification_) {}

CindraTethrix& CindraTethrix::operator=(const CindraTethrix& other) {
    ProTethrix::operator=(other);
    initialized_ = other.initialized_;
    setupApi_ = other.setupApi_;
    window_ = other.window_;
    notification_ = other.notification_;
    return *this;
}

int32_t CindraTethrix::Initialize(SdkStatusCallback callback) {
    if (initialized_) return fire_status::kAlreadyInitialized;
    int32_t rc = DetermineOS();
    if (rc == 0) rc = InitializeInterface();
    if (rc == 0) {
        Process().mutex = std::make_unique<Platform::NamedMutex>(CindraCamera::kMutexName);
        rc = int32_t(Process().mutex->Error());
        if (rc != 0) Process().mutex.reset();
    }
    if (rc != 0) {
        if (setupApi_ != 0) Platform::FreeLibrary(setupApi_);
        setupApi_ = 0;
        ForgetEntryPoints();
        return rc;
    }
    Process().served = this;
    CreateConnectionWindow();
    eventCallback_ = callback;
    FindDrivers();
    Process().created.clear();
    initialized_ = 1;
    return 0;
}

int32_t CindraTethrix::DetermineOS() {
    const Platform::OsVersion os = Platform::GetOsVersion();
    bool accepted = true;
    if (os.platformId == Platform::kPlatformWin32Nt) accepted = os.major == 5;
    if (os.platformId == Platform::kPlatformWin32Windows) accepted = os.major > 4 || (os.major == 4 && os.minor > 0);
    return accepted ? 0 : fire_status::kOsNotSupported;
}

int32_t CindraTethrix::InitializeInterface() {
    setupApi_ = Platform::LoadLibrary(kSetupLibrary);
    CindraProcessState& state = Process();
    const bool complete = setupApi_ != 0 && Resolve(setupApi_, "SetupDiGetClassDevsA", &state.getClassDevs) &&
                          Resolve(setupApi_, "SetupDiEnumDeviceInterfaces", &state.enumInterfaces) &&
                          Resolve(setupApi_, "SetupDiGetDeviceInterfaceDetailA", &state.getDetail) &&
                          Resolve(setupApi_, "SetupDiDestroyDeviceInfoList", &state.destroyList);
    if (complete) return 0;
    if (setupApi_ != 0) Platform::FreeLibrary(setupApi_);
    setupApi_ = 0;
    ForgetEntryPoints();
    return fire_status::kSetupLibraryMissing;
}

// Arrivals and removals are queued to this thread; they run when it pumps its queue.
int32_t CindraTethrix::CreateConnectionWindow() {
    window_ = Platform::CurrentThreadId();
    notification_ = dev::RegisterDeviceNotification(dev::kFireCameraInterface, window_, &OnDeviceNotice);
    if (notification_ == 0) window_ = 0;
    return 0;
}

void CindraTethrix::FindDrivers() {
    CindraProcessState& state = Process();
    if (state.getClassDevs == nullptr) return;
    const dev::DevInfoHandle set =
        state.getClassDevs(&dev::kFireCameraInterface, nullptr, 0, dev::kDigcfPresent | dev::kDigcfDeviceInterface);
    if (set == dev::kInvalidDevInfo) return;
    dev::DeviceInterfaceData data;
    for (uint32_t index = 0; state.enumInterfaces(set, nullptr, &dev::kFireCameraInterface, index, &data); ++index) {
        uint32_t required = 0;
        state.getDetail(set, &data, nullptr, 0, &required, nullptr);
        if (required <= sizeof(dev::DeviceInterfaceDetailDataA) - 4 || required > kMaxDetailBytes) continue;
        std::vector<uint32_t> storage((required + 3) / 4 + 1, 0);
        auto* detail = reinterpret_cast<dev::DeviceInterfaceDetailDataA*>(storage.data());
        detail->cbSize = sizeof(dev::DeviceInterfaceDetailDataA);
        dev::DevInfoData info;
        if (state.getDetail(set, &data, detail, required, nullptr, &info)) {
            // The storage has a zero quadlet past `required`, so the path always ends.
            MapDrivers(detail->devicePath, info.devInst);
        }
    }
    state.destroyList(set);
}

void CindraTethrix::MapDrivers(const char* devicePath, uint32_t driverId) {
    if (CindraCamera* listed = List().FindByDriverId(driverId)) {
        listed->SetRemoved(false);
        return;
    }
    Platform::fw1394::Handle handle = 0;
    if (devicePath == nullptr || Platform::fw1394::Open(devicePath, &handle) != 0) return;
    if (CreateCamera(driverId, handle) == 0) Process().created.push_back(handle);
}

void CindraTethrix::HandleDeviceAdded(CindraTethrix* manager) {
    if (manager == nullptr) return;
    ManagerMutexHold hold;
    Process().created.clear();
    manager->FindDrivers();
    PushEventsFor(Process().created, kCindraCameraAdded);
    Process().created.clear();
}

void CindraTethrix::HandleDeviceRemoved(CindraTethrix* manager) {
    if (manager == nullptr) return;
    ManagerMutexHold hold;
    std::set<CindraCamera*> announced;
    for (CindraCamera* camera : List().Cameras()) {
        if (camera->IsRemoved()) announced.insert(camera);
        camera->SetRemoved(true);
    }
    Process().created.clear();
    manager->FindDrivers();
    std::vector<uint32_t> gone;
    for (CindraCamera* camera : List().Cameras()) {
        if (camera->IsRemoved() && !announced.count(camera)) gone.push_back(camera->GetDeviceHandle());
    }
    PushEventsFor(gone, kCindraCameraRemoved);
    PushEventsFor(Process().created, kCindraCameraAdded);
    Process().created.clear();
}

int32_t CindraTethrix::LookForCameraEvents() {
    if (notification_ != 0 && dev::ThreadHasRegistration()) dev::PumpDeviceNotices();
    while (const std::optional<CindraDeviceEvent> event = Process().events.Pop()) {
        CindraCamera* camera = nullptr;
        if (event->event == kCindraCameraRemoved && ValidateCameraHandle(event->device, &camera)) {
            RemoveCamera(camera->GetDriverId());
        }
        if (eventCallback_ != nullptr) {
            uint8_t bytes[4];
            Platform::StoreBig32(bytes, event->event);
            eventCallback_(event->device, bytes);
        }
    }
    GetUnsolicitedStatus();
    return 0;
}

int32_t CindraTethrix::CloseManager() {
    ProTethrix::CloseManager();
    CindraProcessState& state = Process();
    state.mutex.reset();
    if (notification_ != 0) dev::UnregisterDeviceNotification(notification_);
    notification_ = 0;
    window_ = 0;
    if (setupApi_ != 0) Platform::FreeLibrary(setupApi_);
    setupApi_ = 0;
    ForgetEntryPoints();
    state.events.Clear();
    if (state.served == this) state.served = nullptr;
    initialized_ = 0;
    return 0;
}
