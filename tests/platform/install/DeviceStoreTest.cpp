#include <gtest/gtest.h>

#include <vector>

#include "InfStoreFixture.h"
#include "platform/DeviceStore.h"
#include "platform/testing/ScopedSetupFault.h"
#include "tests/platform/install/InstallFixture.h"

using namespace Platform::devices;

namespace {

const Guid kImaging{0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};
const Guid kUnknown{0x4D36E97E, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

class DeviceStoreTest : public InstallTreeTest {
protected:
    struct Listed {
        std::vector<std::string> ids;
        uint32_t endError = 0;
    };
    static Listed List(const Guid& cls, uint32_t flags) {
        Listed listed;
        const DevInfoHandle set = SetupDiGetClassDevsA(&cls, nullptr, 0, flags);
        if (set == kInvalidDevInfo) {
            listed.endError = Platform::GetLastError();
            return listed;
        }
        for (uint32_t i = 0;; ++i) {
            DevInfoData data;
            if (!SetupDiEnumDeviceInfo(set, i, &data)) break;
            EXPECT_EQ(data.classGuid, cls);
            char id[200];
            uint32_t size = 0;
            EXPECT_EQ(SetupDiGetDeviceInstanceIdA(set, &data, id, sizeof id, &size), 1);
            listed.ids.push_back(id);
        }
        listed.endError = Platform::GetLastError();
        SetupDiDestroyDeviceInfoList(set);
        return listed;
    }
};

TEST_F(DeviceStoreTest, AClassListHoldsPresentAndAbsentDevicesUnlessOnlyPresentOnesAreAsked) {
    inf_fixture::WriteDevices(windows_);
    const Listed all = List(kUnknown, 0);
    EXPECT_EQ(all.ids, (std::vector<std::string>{"1394\\talvo&e026&3e\\00e0260002b3c4d5", "ROOT\\UNKNOWN\\0000"}));
    EXPECT_EQ(all.endError, 259u);
    EXPECT_EQ(List(kUnknown, kDigcfPresent).ids, (std::vector<std::string>{"ROOT\\UNKNOWN\\0000"}));
    // No file: no devices.
    std::remove((windows_ + "/devices.txt").c_str());
    const Listed none = List(kImaging, 0);
    EXPECT_TRUE(none.ids.empty());
    EXPECT_EQ(none.endError, 259u);
}

TEST_F(DeviceStoreTest, InstanceIdsTellTheSizeTheyNeed) {
    inf_fixture::WriteDevices(windows_);
    const DevInfoHandle set = SetupDiGetClassDevsA(&kImaging, nullptr, 0, 0);
    ASSERT_NE(set, kInvalidDevInfo);
    DevInfoData data;
    ASSERT_EQ(SetupDiEnumDeviceInfo(set, 0, &data), 1);
    const std::string id = "1394\\TALVO&E026&3D\\00E0260001A2B3C4";
    uint32_t size = 0;
    EXPECT_EQ(SetupDiGetDeviceInstanceIdA(set, &data, nullptr, 0, &size), 0);
    EXPECT_EQ(Platform::GetLastError(), 122u);
    EXPECT_EQ(size, id.size() + 1);
    std::vector<char> buffer(size, 'x');
    EXPECT_EQ(SetupDiGetDeviceInstanceIdA(set, &data, buffer.data(), size - 1, &size), 0);
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_EQ(SetupDiGetDeviceInstanceIdA(set, &data, buffer.data(), size, &size), 1);
    EXPECT_EQ(std::string(buffer.data()), id);

    DevInfoData wrongSize;
    wrongSize.cbSize = 28;
    EXPECT_EQ(SetupDiEnumDeviceInfo(set, 0, &wrongSize), 0);
    EXPECT_EQ(Platform::GetLastError(), 1784u);
    ASSERT_EQ(SetupDiDestroyDeviceInfoList(set), 1);
    EXPECT_EQ(SetupDiEnumDeviceInfo(set, 0, &data), 0);
    EXPECT_EQ(Platform::GetLastError(), 6u);
}

TEST_F(DeviceStoreTest, ARemovalTakesOutExactlyItsLine) {
    const std::string text =
        "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\tUSB\\A\t1\r\n"
        "junk without tabs\n"
        "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\t1394\\TALVO&E026&3D\\1\t0\n"
        "{6bdd1fc6-810f-11d0-bec7-08002be2092f}\tUSB\\B\t1";
    scratch_.Write("Windows/devices.txt", text);
    const DevInfoHandle set = SetupDiGetClassDevsA(&kImaging, nullptr, 0, 0);
    DevInfoData second, third;
    ASSERT_EQ(SetupDiEnumDeviceInfo(set, 1, &second), 1);
    ASSERT_EQ(SetupDiEnumDeviceInfo(set, 2, &third), 1);
    ASSERT_EQ(SetupDiRemoveDevice(set, &second), 1);
    EXPECT_EQ(ScratchFolder::Read(windows_ + "/devices.txt"),
              "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\tUSB\\A\t1\r\n"
              "junk without tabs\n"
              "{6bdd1fc6-810f-11d0-bec7-08002be2092f}\tUSB\\B\t1");
    EXPECT_EQ(SetupDiRemoveDevice(set, &second), 0);
    EXPECT_EQ(Platform::GetLastError(), kErrorNoSuchDevinst);
    ASSERT_EQ(SetupDiRemoveDevice(set, &third), 1);  // the last line, without a line feed
    EXPECT_EQ(ScratchFolder::Read(windows_ + "/devices.txt"),
              "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\tUSB\\A\t1\r\njunk without tabs\n");
    SetupDiDestroyDeviceInfoList(set);
}

TEST_F(DeviceStoreTest, FaultsAreInjectedPerCall) {
    inf_fixture::WriteDevices(windows_);
    const std::string before = ScratchFolder::Read(windows_ + "/devices.txt");
    {
        ScopedSetupFault fault(SetupCall::kGetClassDevs, 122);
        EXPECT_EQ(SetupDiGetClassDevsA(&kImaging, nullptr, 0, 0), kInvalidDevInfo);
        EXPECT_EQ(Platform::GetLastError(), 122u);
        EXPECT_EQ(fault.Hits(), 1);
    }
    const DevInfoHandle set = SetupDiGetClassDevsA(&kImaging, nullptr, 0, 0);
    DevInfoData data;
    {
        ScopedSetupFault fault(SetupCall::kEnumDeviceInfo, 259, 1, 1);
        EXPECT_EQ(SetupDiEnumDeviceInfo(set, 0, &data), 1);
        EXPECT_EQ(SetupDiEnumDeviceInfo(set, 1, &data), 0);
        EXPECT_EQ(Platform::GetLastError(), 259u);
    }
    ASSERT_EQ(SetupDiEnumDeviceInfo(set, 0, &data), 1);
    {
        ScopedSetupFault id(SetupCall::kGetDeviceInstanceId, 13);
        ScopedSetupFault remove(SetupCall::kRemoveDevice, 5);
        uint32_t size = 0;
        EXPECT_EQ(SetupDiGetDeviceInstanceIdA(set, &data, nullptr, 0, &size), 0);
        EXPECT_EQ(Platform::GetLastError(), 13u);
        EXPECT_EQ(SetupDiRemoveDevice(set, &data), 0);
        EXPECT_EQ(Platform::GetLastError(), 5u);
    }
    EXPECT_EQ(ScratchFolder::Read(windows_ + "/devices.txt"), before);
    SetupDiDestroyDeviceInfoList(set);
}

TEST(GuidText, RoundTripsAndRefusesOtherShapes) {
    const Guid g{0x6EC46377, 0x81C0, 0x4739, {0x88, 0x1F, 0x4F, 0x36, 0xEE, 0x32, 0x9D, 0x66}};
    EXPECT_EQ(GuidToText(g), "{6EC46377-81C0-4739-881F-4F36EE329D66}");
    Guid back;
    ASSERT_TRUE(GuidFromText("{6ec46377-81c0-4739-881f-4f36ee329d66}", &back));
    EXPECT_EQ(back, g);
    for (const char* bad : {"", "6EC46377-81C0-4739-881F-4F36EE329D66", "{6EC46377-81C0-4739-881F-4F36EE329D6}",
                            "{6EC46377_81C0-4739-881F-4F36EE329D66}", "{6EC4637G-81C0-4739-881F-4F36EE329D66}",
                            "{+EC46377-81C0-4739-881F-4F36EE329D66}"})
        EXPECT_FALSE(GuidFromText(bad, &back)) << bad;
}

}  // namespace
