// The exported manager on the simulated bus: cameras found, arrivals and removals delivered
// through LookForCameraEvents, commands by handle, unsolicited statuses camera by camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tethrix_fire.h>
#include "FireSimFixture.h"
#include "camera_sdk/fire/CindraCamera.h"
#include "camera_sdk/fire/Sbp2Initiator.h"
#include "platform/ByteOrder.h"
#include "platform/Devices.h"
#include "platform/Modules.h"
#include "platform/OsVersion.h"

using namespace TethrixSdk;

namespace {

struct Delivered {
    uint32_t device;
    uint32_t code;
    uint32_t second;  // bytes 4-7 of a status (0 for device events)
};

std::vector<Delivered>& Deliveries() {
    static std::vector<Delivered> deliveries;
    return deliveries;
}

void RecordDevice(uint32_t device, const uint8_t* bytes) {
    Deliveries().push_back({device, Platform::LoadBig32(bytes), 0});
}

void RecordStatus(uint32_t device, const uint8_t* bytes) {
    Deliveries().push_back({device, Platform::LoadBig32(bytes), Platform::LoadBig32(bytes + 4)});
}

class CindraTethrixTest : public FireSimFixture {
protected:
    CindraTethrixTest() { Deliveries().clear(); }
    ~CindraTethrixTest() override { manager_.CloseManager(); }

    std::vector<uint32_t> Handles() {
        std::vector<uint32_t> handles;
        for (int32_t i = 1; i <= manager_.CountCameras(); ++i) {
            uint32_t handle = 0;
            EXPECT_EQ(manager_.GetCamera(i, &handle), 0);
            handles.push_back(handle);
        }
        return handles;
    }

    std::vector<uint32_t> DeliveredCodes() {
        std::vector<uint32_t> codes;
        for (const Delivered& d : Deliveries()) codes.push_back(d.code);
        return codes;
    }

    CindraTethrix manager_;
};

TEST_F(CindraTethrixTest, FindsThePluggedCamerasAndAnswersByHandle) {
    Plug();
    Plug();
    ASSERT_EQ(manager_.Initialize(&RecordDevice), 0);
    EXPECT_EQ(manager_.Initialize(&RecordDevice), 0x11B0000);
    ASSERT_EQ(manager_.CountCameras(), 2);
    for (int32_t index : {0, 3, -1}) {
        uint32_t handle = 77;
        EXPECT_EQ(manager_.GetCamera(index, &handle), 0x5604) << index;
        EXPECT_EQ(handle, 0u);
    }
    const std::vector<uint32_t> handles = Handles();
    uint8_t inquiry[48] = {};
    EXPECT_EQ(manager_.Inquiry(handles[1], inquiry), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&inquiry[16])), "TLXB2C");
    const uint16_t id = 3;
    EXPECT_EQ(manager_.Open(handles[0], "TLX00042\\FIRMWARE\\FW0302.BIN", id), 0);
    uint8_t bytes[16];
    EXPECT_EQ(manager_.Read(handles[0], bytes, 16, id, 0), 0);
    EXPECT_EQ(manager_.Close(handles[0], id), 0);
    const uint64_t before = Now();
    EXPECT_EQ(manager_.Close(handles[0], id), 0x70000) << "the id is closed already";
    EXPECT_EQ(Now() - before, 3000u) << "three more attempts, a second apart";
    EXPECT_EQ(manager_.Read(0xDEAD, bytes, 16, id, 0), 0x5604);
    EXPECT_TRUE(Deliveries().empty()) << "cameras present at start are no events";

    EXPECT_EQ(manager_.CloseManager(), 0);
    EXPECT_EQ(manager_.CountCameras(), 0);
    ExpectCleanBus();
}

TEST_F(CindraTethrixTest, ArrivalAndRemovalReachTheCallbackOnTheCallersThread) {
    ASSERT_EQ(manager_.Initialize(&RecordDevice), 0);
    EXPECT_EQ(manager_.CountCameras(), 0);
    const uint32_t plugged = Plug();
    EXPECT_EQ(manager_.CountCameras(), 0) << "nothing happens until the client looks";
    EXPECT_EQ(manager_.LookForCameraEvents(), 0);
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].code, 257u);
    ASSERT_EQ(manager_.CountCameras(), 1);
    const uint32_t handle = Handles()[0];
    EXPECT_EQ(Deliveries()[0].device, handle);

    Bus().Unplug(plugged);
    Platform::devices::PumpDeviceNotices();
    uint8_t inquiry[48];
    EXPECT_EQ(manager_.Get(handle, inquiry, 4, 2), 0x14) << "marked removed until the client hears of it";
    manager_.LookForCameraEvents();
    ASSERT_EQ(Deliveries().size(), 2u);
    EXPECT_EQ(Deliveries()[1].code, 256u);
    EXPECT_EQ(Deliveries()[1].device, handle);
    EXPECT_EQ(manager_.CountCameras(), 0);
    EXPECT_EQ(Platform::fw1394::OpenHandleCount(), 0u) << "the removed camera's handle is closed";
}

TEST_F(CindraTethrixTest, ElevenArrivalsWithoutALookAreElevenEvents) {
    ASSERT_EQ(manager_.Initialize(&RecordDevice), 0);
    for (int i = 0; i < 11; ++i) Plug();
    manager_.LookForCameraEvents();
    EXPECT_EQ(DeliveredCodes(), std::vector<uint32_t>(11, 257u));
    EXPECT_EQ(manager_.CountCameras(), 11);
    std::vector<uint32_t> devices;
    for (const Delivered& d : Deliveries()) devices.push_back(d.device);
    EXPECT_EQ(devices, Handles()) << "one event per camera, each with its own handle";
}

TEST_F(CindraTethrixTest, ACameraThatFailedToLogInIsTriedAgainAtTheNextChange) {
    simfire::CameraConfig refusing;
    simfire::FaultRule refuse;
    refuse.function = 0;
    refuse.action = simfire::FaultAction::kStatusPair;
    refuse.sbpStatus = 4;
    refuse.times = 2;
    refusing.faults.push_back(refuse);
    Plug(refusing);
    ASSERT_EQ(manager_.Initialize(&RecordDevice), 0);
    EXPECT_EQ(manager_.CountCameras(), 0);
    EXPECT_EQ(Platform::fw1394::OpenHandleCount(), 0u);
    Plug();
    manager_.LookForCameraEvents();
    EXPECT_EQ(manager_.CountCameras(), 2);
    EXPECT_EQ(DeliveredCodes(), (std::vector<uint32_t>{257u, 257u}));
}

TEST_F(CindraTethrixTest, StatusesAreDeliveredCameraByCameraWithoutASentinel) {
    const uint32_t first = Plug();
    const uint32_t second = Plug();
    ASSERT_EQ(manager_.Initialize(&RecordStatus), 0);
    const std::vector<uint32_t> handles = Handles();
    Bus().Event(second, 4);
    Bus().Event(first, 1);
    Bus().Event(first, 0x63000000, {0, 0, 0, 9});
    size_t waited = 0;
    ASSERT_TRUE(Eventually([&] {
        manager_.LookForCameraEvents();
        waited = Deliveries().size();
        return waited >= 3;
    }));
    // The statuses may arrive over more than one look; each look drains camera by camera.
    std::vector<Delivered> ofFirst;
    for (const Delivered& d : Deliveries()) {
        if (d.device == handles[0]) ofFirst.push_back(d);
    }
    ASSERT_EQ(ofFirst.size(), 2u);
    EXPECT_EQ(ofFirst[0].code, 1u);
    EXPECT_EQ(ofFirst[1].code, 0x63000000u) << "a status starting with 'c' is a status like any other";
    EXPECT_EQ(ofFirst[1].second, 9u);
    EXPECT_EQ(Deliveries().size(), 3u);
}

TEST_F(CindraTethrixTest, StatusesOfTwoCamerasInOneLookComeFirstCameraFirst) {
    const uint32_t first = Plug();
    const uint32_t second = Plug();
    ASSERT_EQ(manager_.Initialize(&RecordStatus), 0);
    const std::vector<uint32_t> handles = Handles();
    Bus().Event(second, 4);
    Bus().Event(first, 1);
    Bus().Event(first, 2);
    CindraCamera* const cameras[2] = {ProTethrix::GetFirstCamera(), ProTethrix::GetFirstCamera()->GetNext()};
    ASSERT_TRUE(Eventually([&] {
        return cameras[0]->Connection()->PendingStatuses() == 2 && cameras[1]->Connection()->PendingStatuses() == 1;
    }));
    manager_.LookForCameraEvents();
    ASSERT_EQ(Deliveries().size(), 3u);
    EXPECT_EQ(Deliveries()[0].device, handles[0]);
    EXPECT_EQ(Deliveries()[1].device, handles[0]);
    EXPECT_EQ(Deliveries()[2].device, handles[1]);
    EXPECT_EQ(DeliveredCodes(), (std::vector<uint32_t>{1u, 2u, 4u}));
}

TEST_F(CindraTethrixTest, NewAndCopiedManagersLeaveTheCameraListAlone) {
    Plug();
    ASSERT_EQ(manager_.Initialize(&RecordDevice), 0);
    ASSERT_EQ(manager_.CountCameras(), 1);
    CindraTethrix other;
    CindraTethrix copy(manager_);
    other = copy;
    EXPECT_EQ(manager_.CountCameras(), 1);
    EXPECT_NE(ProTethrix::GetFirstCamera(), nullptr);
}

TEST_F(CindraTethrixTest, CreateCameraByDriverIdOpensThatDevice) {
    const uint32_t plugged = Plug();
    const uint32_t instance = Bus().Instance(plugged);
    // Handles are never reused: after this one the camera's handle differs from its driver id.
    Platform::fw1394::Close(OpenDevice(plugged));
    EXPECT_EQ(ProTethrix::CreateCamera(instance + 100), 0x5603);
    ASSERT_EQ(ProTethrix::CreateCamera(instance), 0);
    EXPECT_EQ(ProTethrix::CreateCamera(instance), 0x5608);
    CindraCamera* camera = ProTethrix::FindCameraByDriverID(instance);
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->GetDeviceHandle(), instance) << "the handle is the opened device's, not the driver id";
    uint8_t inquiry[48] = {};
    EXPECT_EQ(manager_.Inquiry(camera->GetDeviceHandle(), inquiry), 0);
    EXPECT_EQ(ProTethrix::RemoveCamera(instance), 0);
    EXPECT_EQ(ProTethrix::RemoveCamera(instance), 0x5603);
    ExpectCleanBus();
}

TEST_F(CindraTethrixTest, InitializeChecksTheSystemVersion) {
    struct Row {
        Platform::OsVersion os;
        int32_t result;
    };
    const Row rows[] = {
        {{1, 4, 0}, 0x11B003}, {{2, 4, 0}, 0x11B003}, {{2, 6, 0}, 0x11B003}, {{1, 4, 10}, 0},
        {{1, 4, 90}, 0},       {{2, 5, 0}, 0},        {{2, 5, 1}, 0},
    };
    for (const Row& row : rows) {
        Platform::ScopedOsVersion os(row.os);
        CindraTethrix manager;
        EXPECT_EQ(manager.Initialize(&RecordDevice), row.result)
            << row.os.platformId << " " << row.os.major << "." << row.os.minor;
        manager.CloseManager();
    }
}

TEST_F(CindraTethrixTest, AMissingSetupLibraryGivesItsCode) {
    Platform::UnregisterBuiltinModule("Setupapi.dll");
    EXPECT_EQ(manager_.Initialize(&RecordDevice), 0x1100000);
    Platform::devices::RegisterSetupApiModule();
    EXPECT_EQ(manager_.Initialize(&RecordDevice), 0) << "the failed attempt left the manager uninitialised";
}

TEST_F(CindraTethrixTest, EachMissingEntryPointGivesTheLibrarysCode) {
    Plug();
    for (const char* missing : {"SetupDiGetClassDevsA", "SetupDiEnumDeviceInterfaces",
                                "SetupDiGetDeviceInterfaceDetailA", "SetupDiDestroyDeviceInfoList"}) {
        SCOPED_TRACE(missing);
        const std::string hidden = missing;
        Platform::RegisterBuiltinModule("Setupapi.dll", [hidden](const std::string& entry) -> void* {
            if (entry == hidden) return nullptr;
            if (entry == "SetupDiGetClassDevsA")
                return reinterpret_cast<void*>(&Platform::devices::SetupDiGetClassDevsA);
            if (entry == "SetupDiEnumDeviceInterfaces")
                return reinterpret_cast<void*>(&Platform::devices::SetupDiEnumDeviceInterfaces);
            if (entry == "SetupDiGetDeviceInterfaceDetailA")
                return reinterpret_cast<void*>(&Platform::devices::SetupDiGetDeviceInterfaceDetailA);
            if (entry == "SetupDiDestroyDeviceInfoList")
                return reinterpret_cast<void*>(&Platform::devices::SetupDiDestroyDeviceInfoList);
            return nullptr;
        });
        CindraTethrix manager;
        EXPECT_EQ(manager.Initialize(&RecordDevice), 0x1100000);
        EXPECT_EQ(manager.CountCameras(), 0) << "no camera was looked for";
        Platform::devices::RegisterSetupApiModule();
        EXPECT_EQ(manager.Initialize(&RecordDevice), 0) << "the failed attempt left the manager uninitialised";
        EXPECT_EQ(manager.CountCameras(), 1);
        manager.CloseManager();
    }
    ExpectCleanBus();
}

TEST_F(CindraTethrixTest, ARemovalOfACameraNoLongerListedStillReachesTheCallback) {
    const uint32_t plugged = Plug();
    ASSERT_EQ(manager_.Initialize(&RecordDevice), 0);
    const uint32_t handle = Handles()[0];
    Bus().Unplug(plugged);
    Platform::devices::PumpDeviceNotices();
    // The client drops the camera itself before it hears of the removal.
    EXPECT_EQ(ProTethrix::RemoveCamera(ProTethrix::GetFirstCamera()->GetDriverId()), 0);
    EXPECT_EQ(manager_.LookForCameraEvents(), 0);
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].code, 256u);
    EXPECT_EQ(Deliveries()[0].device, handle);
    EXPECT_EQ(manager_.CountCameras(), 0);
    ExpectCleanBus();
}

// A camera that left the bus answers no close, however often it is asked: whether the client has
// not heard of the removal yet (the device is gone) or the manager has marked it removed, the close
// answers at once, not after three more attempts a second apart.
TEST_F(CindraTethrixTest, ACloseOfACameraThatLeftTheBusIsNotAskedAgain) {
    struct Row {
        const char* what;
        bool noticeTaken;
        int32_t answer;
    };
    const Row rows[] = {
        {"the device is gone", false, int32_t(Platform::fw1394::kNotConnected)},
        {"the manager marked it removed", true, int32_t(CindraCamera::kMarkedRemoved)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const uint32_t plugged = Plug();
        ASSERT_EQ(manager_.Initialize(&RecordDevice), 0);
        const uint32_t handle = Handles()[0];
        const uint16_t id = 3;
        ASSERT_EQ(manager_.Open(handle, "TLX00042\\FIRMWARE\\FW0302.BIN", id), 0);
        Bus().Unplug(plugged);
        if (row.noticeTaken) Platform::devices::PumpDeviceNotices();
        const uint64_t before = Now();
        EXPECT_EQ(manager_.Close(handle, id), row.answer);
        EXPECT_EQ(Now(), before) << "no attempt after the first";
        EXPECT_EQ(manager_.CloseManager(), 0);
        ExpectCleanBus();
    }
}

}  // namespace
