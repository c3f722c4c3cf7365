#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Devices.h"
#include "platform/LastError.h"
#include "platform/Modules.h"
#include "platform/OsVersion.h"
#include "platform/Threads.h"
#include "sim/fire/ScopedSimFireBus.h"

using namespace Platform;
using namespace Platform::devices;

namespace {

struct SetupApi {
    SetupDiGetClassDevsAProc getClassDevs = nullptr;
    SetupDiEnumDeviceInterfacesProc enumInterfaces = nullptr;
    SetupDiGetDeviceInterfaceDetailAProc getDetail = nullptr;
    SetupDiDestroyDeviceInfoListProc destroy = nullptr;
    ModuleHandle module = 0;

    SetupApi() {
        module = LoadLibrary("Setupapi.dll");
        getClassDevs = reinterpret_cast<SetupDiGetClassDevsAProc>(GetProcAddress(module, "SetupDiGetClassDevsA"));
        enumInterfaces =
            reinterpret_cast<SetupDiEnumDeviceInterfacesProc>(GetProcAddress(module, "SetupDiEnumDeviceInterfaces"));
        getDetail = reinterpret_cast<SetupDiGetDeviceInterfaceDetailAProc>(
            GetProcAddress(module, "SetupDiGetDeviceInterfaceDetailA"));
        destroy =
            reinterpret_cast<SetupDiDestroyDeviceInfoListProc>(GetProcAddress(module, "SetupDiDestroyDeviceInfoList"));
    }
    ~SetupApi() { FreeLibrary(module); }

    // The paths and instances, listed the way the SDK lists them.
    std::vector<std::pair<std::string, uint32_t>> List() {
        std::vector<std::pair<std::string, uint32_t>> found;
        DevInfoHandle set = getClassDevs(&kFireCameraInterface, nullptr, 0, kDigcfPresent | kDigcfDeviceInterface);
        EXPECT_NE(set, kInvalidDevInfo);
        for (uint32_t i = 0;; ++i) {
            DeviceInterfaceData data;
            if (!enumInterfaces(set, nullptr, &kFireCameraInterface, i, &data)) {
                EXPECT_EQ(GetLastError(), 259u);
                break;
            }
            uint32_t size = 0;
            EXPECT_EQ(getDetail(set, &data, nullptr, 0, &size, nullptr), 0);
            EXPECT_EQ(GetLastError(), 122u);
            std::vector<uint8_t> storage(size);
            auto* detail = reinterpret_cast<DeviceInterfaceDetailDataA*>(storage.data());
            detail->cbSize = sizeof(DeviceInterfaceDetailDataA);
            DevInfoData info;
            EXPECT_EQ(getDetail(set, &data, detail, size, nullptr, &info), 1);
            found.emplace_back(detail->devicePath, info.devInst);
        }
        EXPECT_EQ(destroy(set), 1);
        return found;
    }
};

}  // namespace

TEST(Devices, SetupApiListsEveryPresentCameraWithItsInstance) {
    simfire::ScopedSimFireBus sim;
    SetupApi api;
    ASSERT_NE(api.module, 0u);
    ASSERT_TRUE(api.getClassDevs && api.enumInterfaces && api.getDetail && api.destroy);
    EXPECT_TRUE(api.List().empty());
    const uint32_t a = sim->Plug({});
    const uint32_t b = sim->Plug({});
    sim->Unplug(a);
    const uint32_t c = sim->Plug({});
    const auto found = api.List();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, "sim1394#cam2#{6EC46377-81C0-4739-881F-4F36EE329D66}");
    EXPECT_EQ(found[0].second, sim->Instance(b));
    EXPECT_EQ(found[1].second, 3u);  // instances are never reused
    EXPECT_EQ(sim->Instance(c), 3u);
    EXPECT_EQ(api.destroy(12345), 0);
    EXPECT_EQ(GetLastError(), 6u);
}

TEST(Devices, NoticesRunOnTheRegisteringThreadWhenItPumps) {
    simfire::ScopedSimFireBus sim;
    std::vector<std::pair<uint32_t, std::string>> seen;
    const uint32_t self = CurrentThreadId();
    uint32_t sinkThread = 0;
    const uint32_t token =
        RegisterDeviceNotification(kFireCameraInterface, self, [&](uint32_t e, const std::string& p) {
            sinkThread = CurrentThreadId();
            seen.emplace_back(e, p);
        });
    ASSERT_NE(token, 0u);
    EXPECT_TRUE(ThreadHasRegistration());
    // Another thread's plug only queues the notice.
    uint32_t cam = 0;
    ThreadRef plugger = CreateThread([&] {
        cam = sim->Plug({});
        return 0u;
    });
    WaitForThread(plugger);
    EXPECT_TRUE(seen.empty());
    PostThreadMessage(self, kWmUser + 1, 0, 0);  // a message of someone else stays queued
    sim->Unplug(cam);
    EXPECT_EQ(PumpDeviceNotices(), 2u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, kDbtDeviceArrival);
    EXPECT_EQ(seen[1].first, kDbtDeviceRemoveComplete);
    EXPECT_EQ(seen[1].second, seen[0].second);
    EXPECT_EQ(sinkThread, self);
    ThreadMessage other;
    EXPECT_TRUE(PeekMessage(&other, 0, 0, true));
    EXPECT_EQ(other.message, kWmUser + 1);
    // Notices queued before the registration ends are dropped.
    sim->Plug({});
    EXPECT_TRUE(UnregisterDeviceNotification(token));
    EXPECT_FALSE(UnregisterDeviceNotification(token));
    EXPECT_EQ(PumpDeviceNotices(), 1u);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(ThreadHasRegistration());
}

TEST(Devices, RegistrationNeedsTheCameraClassAThreadAndASink) {
    auto sink = [](uint32_t, const std::string&) {};
    EXPECT_EQ(RegisterDeviceNotification(Guid{}, CurrentThreadId(), sink), 0u);
    EXPECT_EQ(RegisterDeviceNotification(kFireCameraInterface, 0, sink), 0u);
    EXPECT_EQ(RegisterDeviceNotification(kFireCameraInterface, CurrentThreadId(), nullptr), 0u);
}

TEST(OsVersion, DefaultsToNt51AndTestsMaySetAnother) {
    EXPECT_EQ(GetOsVersion(), (OsVersion{kPlatformWin32Nt, 5, 1}));
    {
        ScopedOsVersion old({kPlatformWin32Windows, 4, 10});
        EXPECT_EQ(GetOsVersion().major, 4u);
        EXPECT_EQ(GetOsVersion().platformId, kPlatformWin32Windows);
    }
    EXPECT_EQ(GetOsVersion(), (OsVersion{}));
}
