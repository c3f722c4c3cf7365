// Listing the cameras of every open family: the simulated plug-in modules as the program finds
// them, and a scripted SDK.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera_core/SdkApi.h"
#include "sim/plugins/client/SimPlugin.h"
#include "tests/camera_core/RootFixture.h"

namespace {

using coretest::FakePlugInCamera;
using coretest::FakeSdkCamera;
using TethrixCore::CameraWerks;

class UpdateCameraList : public RootFixture {
protected:
    UpdateCameraList() : gen3("TLXGen3Body.dll"), gen4("TLXGen4Body.dll"), back("TLXOmniBack.dll") {
        for (const qlnxsim::SimPlugin* sim : {&gen3, &gen4, &back}) sim->Reset();
    }

    void Open() {
        ASSERT_EQ(Error([&] { Root().OpenDriver(); }).first, 0);
    }
    // Inside the next update, with the root's lock held, as the first camera made opens: the
    // plug-in's thread reports a camera `setup` of `family`, and the test waits until that
    // callback has returned.
    void AddCameraDuringTheFirstOpen(const qlnxsim::SimPlugin& family, const std::string& setup) {
        onMake = [this, &family, setup](coretest::FakeCamera& camera) {
            camera.onOpen = [this, &family, setup] {
                if (added_) return;
                added_ = true;
                ASSERT_EQ(family.AddCamera(setup), 0);
                family.Pump();
            };
        };
    }

    qlnxsim::SimPlugin gen3;
    qlnxsim::SimPlugin gen4;
    qlnxsim::SimPlugin back;

private:
    bool added_ = false;
};

TEST_F(UpdateCameraList, CamerasOfEveryFamilyComeInNameOrderWithTheirDriverKind) {
    // Names that fill the room the plug-in is given, and an SDK name that fills its 50-byte field.
    const std::string longName(47, 'g');
    const std::string sdkName(50, 'S');
    ASSERT_EQ(gen3.AddCamera("name=Gamma" + longName), 0);
    ASSERT_EQ(gen4.AddCamera("name=Alpha"), 0);
    ASSERT_EQ(back.AddCamera("name=Delta"), 0);
    sdk.AddCamera({"Echo", 3});
    sdk.AddCamera({sdkName, 4});
    sdk.AddCamera({"Bravo", 5});
    Open();
    Root().UpdateCameraList();

    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Bravo", "Delta", "Echo", "Gamma" + longName, sdkName}));
    EXPECT_EQ(Made(), (std::vector<std::string>{"Delta", "Gamma" + longName, "Alpha", "Bravo", "Echo", sdkName}))
        << "the back, the third and the fourth generation, then the SDK cameras by name";
    EXPECT_EQ(static_cast<FakePlugInCamera&>(MadeCamera("Delta")).Args().kind, 1);
    EXPECT_EQ(static_cast<FakePlugInCamera&>(MadeCamera("Gamma" + longName)).Args().kind, 0);
    EXPECT_EQ(static_cast<FakePlugInCamera&>(MadeCamera("Alpha")).Args().kind, 2);
    for (const std::string& name : Made()) EXPECT_EQ(MadeCamera(name).opens, 1) << name;

    ASSERT_EQ(sdk.SearchDescriptors().size(), 1u);
    EXPECT_EQ(sdk.SearchDescriptors()[0].kind, uint32_t(DC_CAMERA_KIND_FIRE)) << "IEEE-1394 cameras only";
    EXPECT_EQ(sdk.SearchDescriptors()[0].type, DC_DESCRIPTOR_CAMERA);
    EXPECT_EQ(static_cast<FakeSdkCamera&>(MadeCamera("Echo")).Record().modelId, 3);
    EXPECT_EQ(sdk.OpenSources(), 3) << "the search closed every source it opened; each camera holds its own";

    // The SDK's events reach a camera inside the next search, through its descriptor's callback.
    sdk.QueueEvent("Echo", 4);
    sdk.QueueEvent("Echo", 5);
    SdkSourceDescriptor search{};
    search.kind = DC_CAMERA_KIND_FIRE;
    search.type = DC_DESCRIPTOR_CAMERA;
    ASSERT_EQ(TethrixCore::Sdk().DCFindFirstCamera(&search), 0);
    EXPECT_EQ(static_cast<FakeSdkCamera&>(MadeCamera("Echo")).events, (std::vector<int32_t>{4, 5}));
    EXPECT_TRUE(static_cast<FakeSdkCamera&>(MadeCamera("Bravo")).events.empty());
}

TEST_F(UpdateCameraList, OnlyACameraAddedNotificationListsThePlugInsAgain) {
    ASSERT_EQ(gen4.AddCamera("name=Alpha"), 0);
    sdk.AddCamera({"Bravo", 5});
    Open();
    Root().UpdateCameraList();
    const int32_t resets = gen4.CallCount("QLNXIteratorReset");
    const int32_t searches = sdk.Calls("DCFindFirstCamera");
    const int32_t refs = gen4.LiveRefs();

    Root().UpdateCameraList();
    EXPECT_EQ(gen4.CallCount("QLNXIteratorReset"), resets) << "no notification: the plug-ins are not asked";
    EXPECT_EQ(sdk.Calls("DCFindFirstCamera"), searches + 1) << "the SDK is searched every time";
    EXPECT_EQ(Made().size(), 2u);

    ASSERT_EQ(gen4.AddCamera("name=Late"), 0);
    gen4.Pump();  // the camera-added notification runs on the plug-in's thread
    Root().UpdateCameraList();
    EXPECT_EQ(gen4.CallCount("QLNXIteratorReset"), resets + 1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Bravo", "Late"}));
    EXPECT_EQ(gen4.LiveRefs(), refs + 2) << "Alpha's second reference was freed; Late holds its camera and properties";
    EXPECT_EQ(gen4.Misuse(), 0);
}

TEST_F(UpdateCameraList, ACameraAddedWhileTheRootIsLockedIsNotedWithoutTheLock) {
    ASSERT_EQ(gen4.AddCamera("name=Alpha"), 0);
    Open();
    AddCameraDuringTheFirstOpen(gen4, "name=Late");
    Root().UpdateCameraList();
    Root().UpdateCameraList();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Late"}));
}

TEST_F(UpdateCameraList, ACameraAddedToAFamilyListedEarlierInTheSameUpdateIsListedByTheNext) {
    // The digital back's family is listed first; a camera it reports meanwhile must not be
    // forgotten because the later families are listed after it.
    ASSERT_EQ(back.AddCamera("name=Delta"), 0);
    ASSERT_EQ(gen4.AddCamera("name=Alpha"), 0);
    Open();
    AddCameraDuringTheFirstOpen(back, "name=Late");
    Root().UpdateCameraList();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Delta"}));
    Root().UpdateCameraList();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Delta", "Late"}));
}

TEST_F(UpdateCameraList, ACameraWhoseOpenFailsIsClosedAndItsErrorPassesOn) {
    ASSERT_EQ(gen4.AddCamera("name=Broken"), 0);
    Open();
    const int32_t refs = gen4.LiveRefs();
    onMake = [](coretest::FakeCamera& camera) { camera.openError = 10601; };
    EXPECT_EQ(Error([&] { Root().UpdateCameraList(); }).first, 10601);
    EXPECT_EQ(Listed(), std::vector<std::string>{});
    EXPECT_EQ(MadeCamera("Broken").closes, 1);
    EXPECT_EQ(gen4.LiveRefs(), refs) << "the camera's references were freed";
    EXPECT_EQ(gen4.Misuse(), 0);
}

TEST_F(UpdateCameraList, AnSdkCameraWhoseOpenFailsLeavesNoSourceOpen) {
    sdk.AddCamera({"Bravo", 5});
    Open();
    onMake = [&](coretest::FakeCamera&) { sdk.Script("DCOpenSource", 0x5401); };
    EXPECT_EQ(Error([&] { Root().UpdateCameraList(); }).first, 10005);
    EXPECT_EQ(sdk.OpenSources(), 0);
    EXPECT_EQ(MadeCamera("Bravo").closes, 1);
}

TEST_F(UpdateCameraList, TheSdkSearchAnswers) {
    struct Case {
        const char* what;
        std::vector<coretest::FakeSdk::Camera> cameras;
        const char* function;  // scripted
        int32_t status;
        int32_t code;      // of the update
        std::string text;  // of its error, "" when not checked
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"no camera (0x5E0F)", {}, nullptr, 0, 0, "", {"Alpha"}},
        {"a failed search counts as none", {{"Bravo", 5}}, "DCFindFirstCamera", 0x5401, 0, "", {"Alpha"}},
        {"a refused source", {{"Bravo", 5}}, "DCOpenSource", 0x5E1B, 10403, "5e1b", {"Alpha"}},
        {"model 12 is not for the core", {{"Bravo", 5}, {"Odd", 12}}, nullptr, 0, 10403, "0", {"Alpha"}},
        {"model 15 is not for the core", {{"Odd", 15}}, nullptr, 0, 10403, "0", {"Alpha"}},
        {"an empty name is skipped", {{"", 5}, {"Bravo", 5}}, nullptr, 0, 0, "", {"Alpha", "Bravo"}},
        {"a name found twice keeps its first camera",
         {{"Bravo", 5}, {"Bravo", 7}},
         nullptr,
         0,
         0,
         "",
         {"Alpha", "Bravo"}},
        {"the walk ends at the first failed next",
         {{"Bravo", 5}, {"Echo", 5}},
         "DCFindNextCamera",
         0x5401,
         0,
         "",
         {"Alpha", "Bravo"}},
    };
    ASSERT_EQ(gen4.AddCamera("name=Alpha"), 0);
    Open();
    Root().UpdateCameraList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sdk.RemoveAllCameras();
        for (const auto& camera : c.cameras) sdk.AddCamera(camera);
        if (c.function != nullptr) sdk.Script(c.function, c.status);
        const auto [code, text] = Error([&] { Root().UpdateCameraList(); });
        EXPECT_EQ(code, c.code);
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(Listed(), c.listed);
        // Only the listed SDK cameras hold a source: every source the search opened is closed.
        EXPECT_EQ(sdk.OpenSources(), int32_t(c.listed.size()) - 1);
        // The SDK cameras leave again for the next case.
        for (const std::string& name : c.listed) {
            if (name == "Alpha") continue;
            OrxRef<TethrixCore::Camera> camera = Root().GetCameraList().GetCamera(name);
            auto& listed = static_cast<FakeSdkCamera&>(*camera);
            EXPECT_EQ(listed.Record().modelId, 5) << "the first descriptor of a name is kept";
            listed.RaiseRemovalNow(false);
        }
        ASSERT_EQ(sdk.OpenSources(), 0);
    }
}

TEST_F(UpdateCameraList, AFailedPlugInListingGives10404AndFreesWhatItWasGiven) {
    struct Case {
        const char* rule;
        std::string text;
    };
    const Case cases[] = {
        {"QLNXIteratorNext=111x1", "LumoDC status code 111"},
        {"QLNXIteratorReset=106x1", "LumoDC status code 106"},
        {"QLNXGetAttributeInfo:501=113x1", "LumoDC status code 113"},
        {"QLNXGetAttributeValue:501=113x1", "LumoDC status code 113"},
    };
    ASSERT_EQ(gen4.AddCamera("name=Alpha"), 0);
    Open();
    const int32_t refs = gen4.LiveRefs();
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ASSERT_EQ(gen4.Fault(c.rule), 0);
        EXPECT_EQ(Error([&] { Root().UpdateCameraList(); }), std::make_pair(10404, c.text));
        EXPECT_EQ(gen4.LiveRefs(), refs) << "the camera reference whose name failed was freed";
        // A camera-added notification has the next update list the plug-ins again.
        ASSERT_EQ(gen4.AddCamera("name=N" + std::to_string(++added)), 0);
        gen4.Pump();
    }
    EXPECT_EQ(gen4.Misuse(), 0);
}

}  // namespace
