#pragma once
// The device store behind the class-list calls of "Setupapi.dll": every device of the
// machine, present or not, one line each in <Windows folder>/devices.txt:
//
//     {class GUID}<TAB>instance id<TAB>1 (present) or 0 (absent)
//
// A missing file means no devices; lines of another shape (an instance id holding a control
// byte among them) are ignored and kept. Removing a
// device rewrites the file without its line, atomically. SetupDiGetClassDevsA (Devices.h)
// serves a class list from here when its flags lack DIGCF_DEVICEINTERFACE; with
// DIGCF_PRESENT only present devices are listed. Faults per call: ScopedSetupFault.
#include <cstdint>
#include <string>

#include "platform/Devices.h"

namespace Platform::devices {

constexpr uint32_t kErrorNoSuchDevinst = 0xE000020Bu;

std::string DeviceStorePath();

// "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}" and back (either case of hex digits).
std::string GuidToText(const Guid& guid);
bool GuidFromText(const std::string& text, Guid* guid);

// The member at `index`: fills the class and the device instance. 259 past the end, 1784 for
// a record whose cbSize is not sizeof(DevInfoData), 6 for a set that is not a class list.
int32_t SetupDiEnumDeviceInfo(DevInfoHandle set, uint32_t index, DevInfoData* data);
// The member's instance id with its NUL; 122 with `requiredSize` when `buffer` is null or small.
int32_t SetupDiGetDeviceInstanceIdA(DevInfoHandle set, const DevInfoData* data, char* buffer, uint32_t bufferSize,
                                    uint32_t* requiredSize);
// Removes the member's line from the store (kErrorNoSuchDevinst when it is no longer there).
int32_t SetupDiRemoveDevice(DevInfoHandle set, DevInfoData* data);

// For Devices.cpp: a class list of the store, and its end.
DevInfoHandle OpenDeviceStoreSet(const Guid& classGuid, uint32_t flags);
bool IsDeviceStoreSet(DevInfoHandle set);
int32_t DestroyDeviceStoreSet(DevInfoHandle set);

}  // namespace Platform::devices
