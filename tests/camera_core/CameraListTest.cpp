// The camera list: cameras by name in byte order, positions, refusals, closing, and copies that
// listen to the same cameras on their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera_core/CameraList.h"
#include "foundation/OrxErrp.h"
#include "tests/camera_core/support/FakeCamera.h"

namespace {

using coretest::FakeCamera;
using TethrixCore::CameraList;

std::pair<int32_t, std::string> Error(const std::function<void()>& call) {
    try {
        call();
    } catch (const OrxErrp& error) {
        return {error->GetCode(), error->GetOrigin()};
    }
    return {0, ""};
}

TEST(CameraList, CamerasStandInByteOrderAndPositionsBeyondTheEndAreRefused) {
    CameraList list;
    for (const char* name : {"beta", "Zeta", "alpha", "Alpha"}) ASSERT_TRUE(list.AddCamera(new FakeCamera(name)));
    EXPECT_FALSE(list.AddCamera(new FakeCamera("beta"))) << "a name already listed";
    EXPECT_FALSE(list.AddCamera(nullptr));
    ASSERT_EQ(list.GetCount(), 4);
    std::vector<std::string> order;
    for (int32_t i = 0; i < list.GetCount(); ++i) order.push_back(list.GetCameraAt(i)->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Zeta", "alpha", "beta"}));
    EXPECT_EQ(Error([&] { list.GetCameraAt(4); }), std::make_pair(10201, std::string("ImageList::operator[]")));
    EXPECT_EQ(Error([&] { list.GetCameraAt(-1); }), std::make_pair(10201, std::string("ImageList::operator[]")));
    EXPECT_EQ(Error([&] { list.GetCamera("gamma"); }), std::make_pair(10201, std::string("CameraList::GetCamera")));
    EXPECT_TRUE(list.Contains("alpha"));
    EXPECT_FALSE(list.Contains("ALPHA"));
}

TEST(CameraList, ARemovedCameraIsClosedAndDroppedByEveryListThatHoldsIt) {
    OrxRef<FakeCamera> a(new FakeCamera("a")), b(new FakeCamera("b"));
    CameraList list;
    list.AddCamera(a);
    list.AddCamera(b);
    {
        CameraList copy(list);
        EXPECT_EQ(copy.GetCount(), 2);
        EXPECT_EQ(a->GetRefCount(), 3) << "the test, the list and the copy";
        a->RaiseRemovalNow(true);
        EXPECT_EQ(a->closes, 2) << "closed by the list and by the copy";
        EXPECT_FALSE(list.Contains("a"));
        EXPECT_FALSE(copy.Contains("a"));
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    b->RaiseRemovalNow(false);
    EXPECT_EQ(b->closes, 1) << "the destroyed copy no longer listens";
    EXPECT_EQ(list.GetCount(), 0);

    EXPECT_EQ(Error([&] { list.OnCameraRemoved("a"); }).first, 10201) << "no longer listed";
}

TEST(CameraList, CloseAllClosesEveryCameraAndKeepsTheEntries) {
    CameraList list;
    OrxRef<FakeCamera> a(new FakeCamera("a")), b(new FakeCamera("b"));
    list.AddCamera(a);
    list.AddCamera(b);
    list.CloseAll();
    EXPECT_EQ(a->closes, 1);
    EXPECT_EQ(b->closes, 1);
    EXPECT_EQ(list.GetCount(), 2);
}

}  // namespace
