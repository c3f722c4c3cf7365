#pragma once
// Device-interface enumeration in the shape of "Setupapi.dll", and arrival and removal
// notices queued to the thread that registered for them.
//
// The four SetupDi functions are also served by the built-in module "Setupapi.dll"
// (Platform::LoadLibrary + GetProcAddress), which fw1394::InstallBus registers.
// Notices: RegisterDeviceNotification(class, thread id, sink) makes the bus's arrivals
// (0x8000) and removals (0x8004) post WM_DEVICECHANGE (0x0219) to that thread's queue; the
// sink runs on that thread when it pumps (PumpDeviceNotices, or DispatchDeviceNotice from a
// message loop of its own).
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Threads.h"

namespace Platform::devices {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    bool operator==(const Guid&) const = default;
};
static_assert(sizeof(Guid) == 16);

// {6EC46377-81C0-4739-881F-4F36EE329D66}: the camera driver's device interface class.
constexpr Guid kFireCameraInterface{0x6EC46377, 0x81C0, 0x4739, {0x88, 0x1F, 0x4F, 0x36, 0xEE, 0x32, 0x9D, 0x66}};
// Its text form, as it appears in device paths.
inline constexpr const char* kFireCameraInterfaceText = "{6EC46377-81C0-4739-881F-4F36EE329D66}";

constexpr uint32_t kDigcfPresent = 0x02;
constexpr uint32_t kDigcfDeviceInterface = 0x10;
constexpr uint32_t kWmDeviceChange = 0x0219;
constexpr uint32_t kDbtDeviceArrival = 0x8000;
constexpr uint32_t kDbtDeviceRemoveComplete = 0x8004;

using DevInfoHandle = uintptr_t;
constexpr DevInfoHandle kInvalidDevInfo = ~DevInfoHandle(0);

struct DeviceInterfaceData {
    uint32_t cbSize = sizeof(DeviceInterfaceData);
    Guid interfaceClassGuid;
    uint32_t flags = 0;
    uintptr_t reserved = 0;
};
static_assert(sizeof(DeviceInterfaceData) == 32);

// Variable length: cbSize holds sizeof(DeviceInterfaceDetailDataA) (8); the path runs on.
struct DeviceInterfaceDetailDataA {
    uint32_t cbSize = sizeof(DeviceInterfaceDetailDataA);
    char devicePath[4] = {};
};
static_assert(sizeof(DeviceInterfaceDetailDataA) == 8);

struct DevInfoData {
    uint32_t cbSize = sizeof(DevInfoData);
    Guid classGuid;
    uint32_t devInst = 0;  // device instance number: the camera's driver id
    uintptr_t reserved = 0;
};
static_assert(sizeof(DevInfoData) == 32);

// A snapshot of the present interfaces of the class (flags: kDigcfPresent | kDigcfDeviceInterface);
// kInvalidDevInfo with last error 87 for a null class. Flags without kDigcfDeviceInterface
// list the devices of a setup class from the device store instead (DeviceStore.h).
DevInfoHandle SetupDiGetClassDevsA(const Guid* classGuid, const char* enumerator, uintptr_t parent, uint32_t flags);
// Fills `data` for the member at `index`; false with last error 259 past the end, 6 for a bad set.
int32_t SetupDiEnumDeviceInterfaces(DevInfoHandle set, DevInfoData* info, const Guid* classGuid, uint32_t index,
                                    DeviceInterfaceData* data);
// With a null or small `detail`: false, last error 122 and the size in `requiredSize`.
// Then the path (NUL-terminated) and, when asked, the device instance in `info`.
// A detail whose cbSize is not 8 gives 1784.
int32_t SetupDiGetDeviceInterfaceDetailA(DevInfoHandle set, DeviceInterfaceData* data,
                                         DeviceInterfaceDetailDataA* detail, uint32_t detailSize,
                                         uint32_t* requiredSize, DevInfoData* info);
int32_t SetupDiDestroyDeviceInfoList(DevInfoHandle set);

using SetupDiGetClassDevsAProc = decltype(&SetupDiGetClassDevsA);
using SetupDiEnumDeviceInterfacesProc = decltype(&SetupDiEnumDeviceInterfaces);
using SetupDiGetDeviceInterfaceDetailAProc = decltype(&SetupDiGetDeviceInterfaceDetailA);
using SetupDiDestroyDeviceInfoListProc = decltype(&SetupDiDestroyDeviceInfoList);

// Registers "Setupapi.dll" as a built-in module (idempotent).
void RegisterSetupApiModule();

// --- notices --------------------------------------------------------------------------
using DeviceNoticeSink = std::function<void(uint32_t event, const std::string& path)>;

// A token (never 0) for notices of `classGuid` posted to thread `threadId`; 0 when the
// class is not the camera class, the thread id is 0 or the sink is empty.
uint32_t RegisterDeviceNotification(const Guid& classGuid, uint32_t threadId, DeviceNoticeSink sink);
// Stops the notices; ones already queued are dropped when pumped. False for an unknown token.
bool UnregisterDeviceNotification(uint32_t token);
// True when the calling thread holds a registration.
bool ThreadHasRegistration();
// Runs every notice queued to the calling thread (other messages stay queued); returns their number.
uint32_t PumpDeviceNotices();
// Runs one WM_DEVICECHANGE message taken by the thread's own loop; false when it is none of ours.
bool DispatchDeviceNotice(const ThreadMessage& message);
// Posts a notice to every registration (the installed bus calls this).
void BroadcastDeviceNotice(uint32_t event, const std::string& path);

}  // namespace Platform::devices
