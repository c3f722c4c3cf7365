// The camera base: the clock through "clockSec", the first property by key, the storage-card
// test, listener registration and the removal sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_core/CameraWerks.h"
#include "camera_core/PropertyKeys.h"
#include "foundation/OrxErrp.h"
#include "tests/camera_core/support/FakeCamera.h"
#include "tests/camera_core/support/FakeFolder.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/camera_core/support/RecordingProperty.h"
#include "tests/camera_core/support/ThrownErrorCode.h"

namespace {

using namespace TethrixCore;
using coretest::CallLog;
using coretest::CameraRecorder;
using coretest::ErrorCode;
using coretest::FakeCamera;
using coretest::FakeFolder;
using coretest::RecordingProperty;

OrxRef<RecordingProperty> Clock(int32_t seconds) {
    OrxRef<RecordingProperty> clock(new RecordingProperty(kClockSec, kIntegerProperty));
    clock->minimum = 0;
    clock->maximum = 2000000000;
    clock->cameraInt = seconds;
    return clock;
}

TEST(Camera, TheClockGoesThroughClockSec) {
    OrxRef<FakeCamera> camera(new FakeCamera("Cam"));
    EXPECT_EQ(ErrorCode([&] { camera->GetTime(); }), 10008) << "no clock property";
    EXPECT_EQ(ErrorCode([&] { camera->SetTime(5); }), 10008);

    const OrxRef<RecordingProperty> clock = Clock(1700000000);
    camera->AddProperty(clock);
    EXPECT_EQ(camera->GetTime(), 1700000000) << "a failed lookup is tried again";
    clock->cameraInt = 1700000042;
    EXPECT_EQ(camera->GetTime(), 1700000042) << "each read refreshes from the camera";
    clock->readSucceeds = false;
    EXPECT_EQ(ErrorCode([&] { camera->GetTime(); }), 10008) << "an unreadable value";
    clock->readSucceeds = true;

    camera->SetTime(1700000100);
    EXPECT_EQ(clock->cameraInt, 1700000100);
    EXPECT_EQ(ErrorCode([&] { camera->SetTime(-1); }), 10012) << "outside the range";
    clock->writeSucceeds = false;
    EXPECT_EQ(ErrorCode([&] { camera->SetTime(1700000200); }), 10013);
    clock->readOnly = true;
    EXPECT_EQ(ErrorCode([&] { camera->SetTime(1700000300); }), 10012) << "a read-only clock refuses";
}

TEST(Camera, APropertyIsFoundByItsExactKeyAndTheFirstOfTwoWins) {
    OrxRef<FakeCamera> camera(new FakeCamera("Cam"));
    const OrxRef<RecordingProperty> first(new RecordingProperty("saveEnable", kOnOffProperty));
    const OrxRef<RecordingProperty> second(new RecordingProperty("saveEnable", kOnOffProperty));
    camera->AddProperty(new RecordingProperty("other", kOnOffProperty));
    camera->AddProperty(first);
    camera->AddProperty(second);
    EXPECT_EQ(camera->GetProperty("saveEnable").Get(), first.Get());
    EXPECT_FALSE(camera->GetProperty("SaveEnable")) << "keys compare byte for byte";
    EXPECT_FALSE(camera->GetProperty("saveEnabl"));
    EXPECT_EQ(camera->GetPropertyList().size(), 3u);
}

TEST(Camera, TheCardIsPresentByItsPropertyElseByACard0FolderUnderTheRoot) {
    OrxRef<FakeCamera> camera(new FakeCamera("Cam"));
    EXPECT_EQ(camera->IsStorageCardPresent(), 0) << "neither property nor root folder";

    OrxRef<FakeFolder> root(new FakeFolder("", "\\"));
    root->children.push_back(new FakeFolder("MEMORY", "\\MEMORY"));
    camera->SetRootFolder(root);
    EXPECT_EQ(camera->IsStorageCardPresent(), 0);
    root->children.push_back(new FakeFolder("CARD0", "\\CARD0"));
    EXPECT_EQ(camera->IsStorageCardPresent(), 1);

    const OrxRef<RecordingProperty> cards(new RecordingProperty(kStorageCardsPresent, kIntegerProperty));
    cards->cameraInt = 2;
    camera->AddProperty(cards);
    EXPECT_EQ(camera->IsStorageCardPresent(), 2) << "the property wins";
}

class CameraRemoval : public ::testing::Test {
protected:
    void TearDown() override { CameraWerks::DestroyInstance(); }
};

TEST_F(CameraRemoval, TheRootListHearsFirstThenTheOthersOverOneCopy) {
    struct Case {
        bool removingPass;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true,
         {"a: OnCameraRemoving Cam", "b: OnCameraRemoving Cam", "a: OnCameraRemoved Cam", "b: OnCameraRemoved Cam"}},
        {false, {"a: OnCameraRemoved Cam", "b: OnCameraRemoved Cam"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removingPass ? "plug-in camera" : "SDK camera");
        CallLog log;
        CameraRecorder a("a", log), b("b", log), late("late", log);
        OrxRef<FakeCamera> camera(new FakeCamera("Cam"));
        camera->AddCameraEventCB(&a);
        CameraList& root = CameraWerks::GetInstance()->GetCameraList();
        ASSERT_TRUE(root.AddCamera(camera));  // the root's list listens to the camera now, after a
        camera->AddCameraEventCB(&b);
        bool rootListWasFirst = false;
        a.inside = [&] {
            if (log.Lines().size() == 1) rootListWasFirst = !root.Contains("Cam") && camera->closes == 1;
            camera->AddCameraEventCB(&late);  // joins after the copy was taken
        };
        camera->RaiseRemovalNow(c.removingPass);
        EXPECT_TRUE(rootListWasFirst) << "the root list closed and dropped the camera before the others heard";
        EXPECT_EQ(log.Lines(), c.expected);
    }
}

TEST_F(CameraRemoval, AListenerThatLeavesDuringTheFirstPassMissesTheSecond) {
    CallLog log;
    CameraRecorder a("a", log), b("b", log);
    OrxRef<FakeCamera> camera(new FakeCamera("Cam"));
    camera->AddCameraEventCB(&a);
    camera->AddCameraEventCB(&b);
    a.inside = [&] { camera->RemoveCameraEventCB(&b); };
    camera->RaiseRemovalNow(true);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"a: OnCameraRemoving Cam", "a: OnCameraRemoved Cam"}));
}

TEST_F(CameraRemoval, TheCameraOutlivesItsRemovalWhenTheRootListHeldItsLastReference) {
    CallLog log;
    CameraRecorder other("other", log);
    FakeCamera* camera = new FakeCamera("Cam");
    {
        OrxRef<FakeCamera> only(camera);
        ASSERT_TRUE(CameraWerks::GetInstance()->GetCameraList().AddCamera(only));
    }
    camera->AddCameraEventCB(&other);
    std::string seen;
    // Under the sanitizers a camera deleted by the root list's call would show here.
    other.inside = [&] { seen = camera->GetName(); };
    camera->RaiseRemovalNow(true);
    EXPECT_EQ(seen, "Cam");
    EXPECT_EQ(CameraWerks::GetInstance()->GetCameraList().GetCount(), 0);
}

TEST(CameraListeners, AddingTwiceAndRemovingOnceLeavesNone) {
    CallLog log;
    CameraRecorder a("a", log);
    OrxRef<FakeCamera> camera(new FakeCamera("Cam"));
    camera->AddCameraEventCB(&a);
    camera->AddCameraEventCB(&a);
    camera->AddCameraEventCB(nullptr);
    camera->RemoveCameraEventCB(&a);
    camera->RaiseRemovalNow(true);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
