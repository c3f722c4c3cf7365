// A client whose IEEE-1394 camera's event callback closes the SDK: the event reaches it inside
// whatever call the client makes next, here an open of another source, of another folder of the
// camera or of an image. The close answers, and the open that called back finds the SDK closed: it
// answers so and keeps nothing (a folder's handle names nothing), and what the close closed goes
// when the open returns.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <tethrix_fire.h>

#include "FireSourceFixture.h"
#include "camera_sdk/fire/CindraCamera.h"
#include "camera_sdk/fire/Sbp2Initiator.h"
#include "tests/support/camera_sdk/FakeImageFactory.h"

using namespace TethrixSdk;
using testsupport::Eventually;

namespace {

struct EventClose {
    int closes = 0;
    int32_t answer = -1;
    static int32_t Callback(int32_t, void* user) {
        auto* close = static_cast<EventClose*>(user);
        if (close->closes++ == 0) close->answer = DCCloseDriver();
        return 0;
    }
};

// The open a client makes next, with the camera and its card folder open.
struct NextOpen {
    const char* name;
    std::function<int32_t(SdkSourceDescriptor& camera, SdkSourceDescriptor& folder)> open;
};

class CloseFromEvent : public FireSourceFixture, public ::testing::WithParamInterface<NextOpen> {
protected:
    FakeImageFactory factory_;
};

TEST_P(CloseFromEvent, TheOpenThatCalledBackFindsTheSdkClosed) {
    Start(CameraWithCardFiles({{"A001.TIF", 9000, kTen}}));
    EventClose close;
    camera_ = CameraDescriptor();
    camera_.eventCallback = &EventClose::Callback;
    camera_.eventUser = &close;
    ASSERT_EQ(DCOpenSource(&camera_), 0);
    SdkSourceDescriptor folder{};
    ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder), 0);
    ASSERT_EQ(close.closes, 0);
    // The camera's event waits in the SDK's queue for the next call to hand it over.
    Bus().Event(cameraId_, 4);
    ASSERT_TRUE(Eventually([] {
        const CindraCamera* camera = ProTethrix::GetFirstCamera();
        return camera != nullptr && camera->Connection() != nullptr && camera->Connection()->PendingStatuses() > 0;
    }));

    EXPECT_EQ(GetParam().open(camera_, folder), DC_STATUS_INVALID) << "the SDK closed while it opened";
    EXPECT_EQ(close.closes, 1);
    EXPECT_EQ(close.answer, 0);
    EXPECT_EQ(DCCloseDriver(), DC_STATUS_INVALID) << "closed once";
    int32_t memory = -1;
    ASSERT_EQ(DCGetMemoryUsage(&memory), 0);
    EXPECT_EQ(memory, 0) << "nothing of the camera, its folder or the open is counted";
    camera_.handle = 0;
    open_ = false;
}

const NextOpen kOpens[] = {
    {"AnotherSourceOnTheCamera",
     [](SdkSourceDescriptor&, SdkSourceDescriptor&) {
         SdkSourceDescriptor again{};
         again.type = DC_DESCRIPTOR_CAMERA;
         again.kind = DC_CAMERA_KIND_FIRE;
         again.location.fire.index = 1;
         return DCOpenSource(&again);
     }},
    {"AnImageOfItsFolder",
     [](SdkSourceDescriptor&, SdkSourceDescriptor& folder) {
         SdkImageDescriptor image{};
         return DCOpenImage(&folder, 0, nullptr, &image);
     }},
    {"AnotherFolderOfTheCamera",
     [](SdkSourceDescriptor& camera, SdkSourceDescriptor&) {
         SdkSourceDescriptor other{};
         other.type = DC_DESCRIPTOR_CAMERA_FOLDER;
         std::strncpy(other.location.path, "\\CARD0\\DCIM\\100", sizeof other.location.path - 1);
         const int32_t answer = DCOpenCameraFolder(&camera, &other);
         EXPECT_EQ(other.handle, 0u) << "the folder the close took names nothing";
         return answer;
     }},
};

INSTANTIATE_TEST_SUITE_P(Opens, CloseFromEvent, ::testing::ValuesIn(kOpens),
                         [](const ::testing::TestParamInfo<NextOpen>& info) { return info.param.name; });

}  // namespace
