#include "platform/Devices.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/DeviceStore.h"
#include "platform/Fw1394.h"
#include "platform/LastError.h"
#include "platform/Modules.h"

namespace Platform::devices {

namespace {

struct Snapshots {
    std::mutex mutex;
    std::map<DevInfoHandle, std::vector<fw1394::DeviceInterface>> sets;
    DevInfoHandle last = 0;
};

Snapshots& TheSnapshots() {
    static Snapshots s;
    return s;
}

struct Registration {
    uint32_t threadId = 0;
    DeviceNoticeSink sink;
};

struct Notice {
    uint32_t token = 0;
    uint32_t event = 0;
    std::string path;
};

struct Notices {
    std::mutex mutex;
    std::map<uint32_t, Registration> registrations;
    std::map<uint64_t, Notice> queued;  // by the id carried in lParam
    uint32_t lastToken = 0;
    uint64_t lastNotice = 0;
};

Notices& TheNotices() {
    static Notices n;
    return n;
}

bool FindSnapshotMember(DevInfoHandle set, uint32_t index, fw1394::DeviceInterface* out) {
    Snapshots& s = TheSnapshots();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.sets.find(set);
    if (it == s.sets.end() || index >= it->second.size()) return false;
    *out = it->second[index];
    return true;
}

bool SetExists(DevInfoHandle set) {
    Snapshots& s = TheSnapshots();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.sets.count(set) != 0;
}

}  // namespace

DevInfoHandle SetupDiGetClassDevsA(const Guid* classGuid, const char*, uintptr_t, uint32_t flags) {
    if (!classGuid) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidDevInfo;
    }
    // Without DIGCF_DEVICEINTERFACE the class names a setup class: a list of devices.
    if (!(flags & kDigcfDeviceInterface)) return OpenDeviceStoreSet(*classGuid, flags);
    std::vector<fw1394::DeviceInterface> members;
    if (*classGuid == kFireCameraInterface) {
        if (fw1394::FireBus* bus = fw1394::InstalledBus()) members = bus->Enumerate();
    }
    Snapshots& s = TheSnapshots();
    std::lock_guard<std::mutex> lock(s.mutex);
    const DevInfoHandle set = ++s.last;
    s.sets[set] = std::move(members);
    SetLastError(0);
    return set;
}

int32_t SetupDiEnumDeviceInterfaces(DevInfoHandle set, DevInfoData*, const Guid* classGuid, uint32_t index,
                                    DeviceInterfaceData* data) {
    if (!SetExists(set)) {
        SetLastError(kErrorInvalidHandle);
        return 0;
    }
    if (!classGuid || !data || data->cbSize != sizeof(DeviceInterfaceData)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    fw1394::DeviceInterface member;
    if (!FindSnapshotMember(set, index, &member)) {
        SetLastError(kErrorNoMoreItems);
        return 0;
    }
    data->interfaceClassGuid = *classGuid;
    data->flags = 1;  // SPINT_ACTIVE
    data->reserved = uintptr_t(index) + 1;
    return 1;
}

int32_t SetupDiGetDeviceInterfaceDetailA(DevInfoHandle set, DeviceInterfaceData* data,
                                         DeviceInterfaceDetailDataA* detail, uint32_t detailSize,
                                         uint32_t* requiredSize, DevInfoData* info) {
    fw1394::DeviceInterface member;
    if (!data || data->reserved == 0 || !FindSnapshotMember(set, uint32_t(data->reserved - 1), &member)) {
        SetLastError(SetExists(set) ? kErrorInvalidParameter : kErrorInvalidHandle);
        return 0;
    }
    const uint32_t needed = uint32_t(offsetof(DeviceInterfaceDetailDataA, devicePath) + member.path.size() + 1);
    if (requiredSize) *requiredSize = needed;
    if (!detail || detailSize < needed) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    if (detail->cbSize != sizeof(DeviceInterfaceDetailDataA)) {
        SetLastError(kErrorInvalidUserBuffer);
        return 0;
    }
    std::memcpy(detail->devicePath, member.path.c_str(), member.path.size() + 1);
    if (info) {
        if (info->cbSize != sizeof(DevInfoData)) {
            SetLastError(kErrorInvalidUserBuffer);
            return 0;
        }
        info->classGuid = kFireCameraInterface;
        info->devInst = member.instance;
    }
    return 1;
}

int32_t SetupDiDestroyDeviceInfoList(DevInfoHandle set) {
    if (IsDeviceStoreSet(set)) return DestroyDeviceStoreSet(set);
    Snapshots& s = TheSnapshots();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.sets.erase(set)) {
        SetLastError(kErrorInvalidHandle);
        return 0;
    }
    return 1;
}

void RegisterSetupApiModule() {
    RegisterBuiltinModule("Setupapi.dll", [](const std::string& entry) -> void* {
        if (entry == "SetupDiGetClassDevsA") return reinterpret_cast<void*>(&SetupDiGetClassDevsA);
        if (entry == "SetupDiEnumDeviceInterfaces") return reinterpret_cast<void*>(&SetupDiEnumDeviceInterfaces);
        if (entry == "SetupDiGetDeviceInterfaceDetailA")
            return reinterpret_cast<void*>(&SetupDiGetDeviceInterfaceDetailA);
        if (entry == "SetupDiDestroyDeviceInfoList") return reinterpret_cast<void*>(&SetupDiDestroyDeviceInfoList);
        return nullptr;
    });
}

uint32_t RegisterDeviceNotification(const Guid& classGuid, uint32_t threadId, DeviceNoticeSink sink) {
    if (!(classGuid == kFireCameraInterface) || threadId == 0 || !sink) return 0;
    // The registering thread itself needs a queue for the notices to land in.
    if (threadId == CurrentThreadId()) EnsureMessageQueue();
    Notices& n = TheNotices();
    std::lock_guard<std::mutex> lock(n.mutex);
    const uint32_t token = ++n.lastToken;
    n.registrations[token] = Registration{threadId, std::move(sink)};
    return token;
}

bool UnregisterDeviceNotification(uint32_t token) {
    Notices& n = TheNotices();
    std::lock_guard<std::mutex> lock(n.mutex);
    return n.registrations.erase(token) != 0;
}

bool ThreadHasRegistration() {
    const uint32_t self = CurrentThreadId();
    Notices& n = TheNotices();
    std::lock_guard<std::mutex> lock(n.mutex);
    for (const auto& [token, reg] : n.registrations)
        if (reg.threadId == self) return true;
    return false;
}

void BroadcastDeviceNotice(uint32_t event, const std::string& path) {
    std::vector<std::pair<uint32_t, uint64_t>> posts;  // thread id, notice id
    Notices& n = TheNotices();
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        for (const auto& [token, reg] : n.registrations) {
            const uint64_t id = ++n.lastNotice;
            n.queued[id] = Notice{token, event, path};
            posts.emplace_back(reg.threadId, id);
        }
    }
    for (const auto& [threadId, id] : posts) {
        if (PostThreadMessage(threadId, kWmDeviceChange, event, intptr_t(id))) continue;
        std::lock_guard<std::mutex> lock(n.mutex);
        n.queued.erase(id);  // the thread is gone: nobody will pump it
    }
}

bool DispatchDeviceNotice(const ThreadMessage& message) {
    if (message.message != kWmDeviceChange) return false;
    Notice notice;
    DeviceNoticeSink sink;
    Notices& n = TheNotices();
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        auto it = n.queued.find(uint64_t(message.lParam));
        if (it == n.queued.end()) return false;
        notice = std::move(it->second);
        n.queued.erase(it);
        auto reg = n.registrations.find(notice.token);
        if (reg == n.registrations.end()) return true;  // unregistered since: dropped
        sink = reg->second.sink;
    }
    sink(notice.event, notice.path);
    return true;
}

uint32_t PumpDeviceNotices() {
    uint32_t count = 0;
    ThreadMessage message;
    while (PeekMessage(&message, kWmDeviceChange, kWmDeviceChange, true)) {
        if (DispatchDeviceNotice(message)) ++count;
    }
    return count;
}

}  // namespace Platform::devices
