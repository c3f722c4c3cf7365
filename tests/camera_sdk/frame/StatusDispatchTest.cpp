// Unsolicited statuses from the IEEE-1394 manager reach exactly the sources on that
// device, in increasing handle order, delivered inside the caller's SDK call.

#include <array>
#include <vector>

#include "sdk_base/status/SdkStatus.h"
#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

std::vector<int> deliveryOrder;

class StatusDispatchTest : public SdkFrameFixture {
protected:
    void SetUp() override {
        SdkFrameFixture::SetUp();
        deliveryOrder.clear();
        OpenSdk();
    }

    // Queues an event and lets the SDK deliver it, as camera enumeration does.
    static void Deliver(uint32_t device, std::array<uint8_t, 4> bytes) {
        ScriptedFireManager::Current().events.push_back({device, bytes});
        SdkSourceDescriptor camera{};
        camera.type = DC_DESCRIPTOR_CAMERA;
        camera.kind = DC_CAMERA_KIND_FIRE;
        sdk_status::Ignore(FromCode(DCFindNextCamera(&camera)), "only the delivery of the queued event matters");
    }
};

TEST_F(StatusDispatchTest, ReachesEverySourceOnTheDeviceAndNoOther) {
    SdkSourceDescriptor d[4];
    SdkFrameTesting::SetHandleCounters(0x30000, 0, 0);
    FakeSdkSource& cameraLate = AddSource(d[0], DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    SdkFrameTesting::SetHandleCounters(0x100, 0, 0);
    FakeSdkSource& folderEarly = AddSource(d[1], DC_DESCRIPTOR_CAMERA_FOLDER, DC_CAMERA_KIND_FIRE);
    SdkFrameTesting::SetHandleCounters(0x7FFF0000, 0, 0);
    FakeSdkSource& otherCamera = AddSource(d[2], DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    FakeSdkSource& files = AddSource(d[3]);
    cameraLate.SetDevice(7);
    folderEarly.SetDevice(7);
    otherCamera.SetDevice(9);
    static FakeSdkSource* order[2];
    order[0] = &folderEarly;
    order[1] = &cameraLate;
    const auto record = [](FakeSdkSource& source, uint32_t) { deliveryOrder.push_back(&source == order[0] ? 0 : 1); };
    cameraLate.SetOnStatusHook(record);
    folderEarly.SetOnStatusHook(record);

    Deliver(7, {0x00, 0x00, 0x01, 0x01});

    EXPECT_EQ(folderEarly.StatusValues(), std::vector<uint32_t>{257});
    EXPECT_EQ(cameraLate.StatusValues(), std::vector<uint32_t>{257});
    EXPECT_EQ(deliveryOrder, (std::vector<int>{0, 1})) << "in increasing handle order";
    EXPECT_TRUE(otherCamera.StatusValues().empty());
    EXPECT_TRUE(files.StatusValues().empty());

    Deliver(9, {0x12, 0x34, 0x56, 0x78});
    EXPECT_EQ(otherCamera.StatusValues(), std::vector<uint32_t>{0x12345678u}) << "the bytes are big-endian";
    Deliver(42, {0, 0, 1, 0});
    EXPECT_EQ(folderEarly.StatusValues().size() + cameraLate.StatusValues().size() + otherCamera.StatusValues().size(),
              3u)
        << "a device without sources reaches none";
}

TEST_F(StatusDispatchTest, SourceClosedByAnEarlierDeliveryIsSkipped) {
    SdkSourceDescriptor d[2];
    FakeSdkSource& first = AddSource(d[0], DC_DESCRIPTOR_CAMERA, DC_CAMERA_KIND_FIRE);
    FakeSdkSource& second = AddSource(d[1], DC_DESCRIPTOR_CAMERA_FOLDER, DC_CAMERA_KIND_FIRE);
    first.SetDevice(3);
    second.SetDevice(3);
    static SdkSourceDescriptor* victim;
    victim = &d[1];
    // The client's reaction to a removal closes the camera's folder.
    first.SetOnStatusHook([](FakeSdkSource&, uint32_t) { EXPECT_EQ(DCCloseSource(victim), 0); });
    const int destroyedBefore = FakeSdkSource::Destroyed();

    Deliver(3, {0, 0, 1, 0});

    EXPECT_EQ(first.StatusValues(), std::vector<uint32_t>{256});
    EXPECT_EQ(FakeSdkSource::Destroyed(), destroyedBefore + 1);
}

TEST_F(StatusDispatchTest, WithoutSourceTableNothingHappens) {
    CloseSdk();
    const uint8_t bytes[4] = {0, 0, 1, 1};
    OnCindraStatus(7, bytes);
    OnCindraStatus(7, nullptr);
}

}  // namespace
