// Polling the listed cameras over the tick's own copy of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/camera_core/RootFixture.h"

namespace {

using coretest::FakeCamera;

class PollCameraList : public RootFixture {
protected:
    // Lists test cameras directly and notes the order in which they are polled.
    std::vector<OrxRef<FakeCamera>> List(const std::vector<std::string>& names) {
        std::vector<OrxRef<FakeCamera>> cameras;
        for (const std::string& name : names) {
            OrxRef<FakeCamera> camera(new FakeCamera(name));
            camera->onPoll = [this, name] { polled.push_back(name); };
            EXPECT_TRUE(Root().GetCameraList().AddCamera(camera));
            cameras.push_back(camera);
        }
        return cameras;
    }

    std::vector<std::string> polled;
};

TEST_F(PollCameraList, AnEmptyListGives10402) {
    const auto [code, text] = Error([&] { Root().PollCameraList(); });
    EXPECT_EQ(code, 10402);
    EXPECT_NE(text.find("CameraWerks::PollCameraList()"), std::string::npos) << text;
}

TEST_F(PollCameraList, EveryCameraIsPolledOnceInNameOrderWithoutTheCoreMakingAnyCall) {
    const auto cameras = List({"c", "a", "b"});
    Root().PollCameraList();
    EXPECT_EQ(polled, (std::vector<std::string>{"a", "b", "c"}));
    for (const auto& camera : cameras) EXPECT_EQ(camera->GetRefCount(), 2) << "the tick's copy let go again";
    EXPECT_TRUE(sdk.CallLog().empty()) << "the root itself asks the SDK nothing at a tick";
}

TEST_F(PollCameraList, ACameraThatLeavesDuringTheTickIsClosedByBothListsAndTheNextTickPollsTheOthers) {
    const auto cameras = List({"a", "b", "c"});
    cameras[0]->RemoveAtNextPoll();
    // The copy loses "a" as well, so index 1 names "c" and index 2 lies beyond the copy: the
    // tick ends with the copy's 10201.
    EXPECT_EQ(Error([&] { Root().PollCameraList(); }).first, 10201);
    EXPECT_EQ(polled, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(cameras[0]->closes, 2) << "closed by the root's list and by the tick's copy";
    EXPECT_EQ(cameras[0]->GetRefCount(), 1) << "only the test holds it now";
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b", "c"}));

    polled.clear();
    Root().PollCameraList();
    EXPECT_EQ(polled, (std::vector<std::string>{"b", "c"}));
}

TEST_F(PollCameraList, TheLastCameraLeavingEndsTheTickNormally) {
    const auto cameras = List({"a", "b"});
    cameras[1]->RemoveAtNextPoll(false);
    Root().PollCameraList();
    EXPECT_EQ(polled, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Listed(), std::vector<std::string>{"a"});
}

TEST_F(PollCameraList, ACameraDroppedFromTheLiveListMeanwhileIsNotPolled) {
    const auto cameras = List({"a", "b"});
    // "a" takes "b" out of the live list only: the copy still holds it, the tick skips it.
    cameras[0]->onPoll = [&] {
        polled.push_back("a");
        Root().GetCameraList().OnCameraRemoved("b");
    };
    Root().PollCameraList();
    EXPECT_EQ(polled, std::vector<std::string>{"a"});
}

}  // namespace
