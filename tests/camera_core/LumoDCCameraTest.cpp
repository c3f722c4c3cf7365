// Plug-in cameras: what the plug-in reports on its own thread is only queued, and the poll
// raises it in a fixed order; pictures, the current folder, saving to the card, the memory
// file type and the firmware advice; opening and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "camera_core/LumoDCFolder.h"
#include "camera_core/PropertyKeys.h"
#include "tests/camera_core/PlugInFixture.h"
#include "tests/camera_core/support/Recorders.h"

namespace {

using namespace TethrixCore;
using coretest::CallLog;
using coretest::CameraRecorder;

class PlugInCamera : public PlugInFixture {
protected:
    explicit PlugInCamera(const char* module = "TLXGen4Body.dll", int32_t kind = 2) : PlugInFixture(module, kind) {}

    // Opens the camera and registers the recorder with it.
    OrxRef<LumoDCCamera> Watch(const std::string& setup) {
        OrxRef<LumoDCCamera> camera = Open(setup);
        camera->AddCameraEventCB(&recorder);
        return camera;
    }
    void Emit(const std::string& camera, int32_t event, const char* path = nullptr) {
        ASSERT_EQ(sim.Emit(camera, event, path, path ? static_cast<int32_t>(std::string(path).size()) : 0), 0);
    }
    int32_t Calls() { return static_cast<int32_t>(sim.CallLog().size()); }

    CallLog log;
    CameraRecorder recorder{"", log};
};

class ThirdGenerationCamera : public PlugInCamera {
protected:
    ThirdGenerationCamera() : PlugInCamera("TLXGen3Body.dll", 0) {}
};

using Lines = std::vector<std::string>;

TEST_F(PlugInCamera, EventsWithoutAPathCoalesceAndUnknownCodesChangeNothing) {
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam");
    for (const int32_t event : {1, 1, 6, 7, 8, 11, 2, 2, 3, 3, 5, 5, 0, -1, 101}) Emit("Cam", event);
    sim.Pump();
    sim.ClearFaults();
    camera->Poll();
    EXPECT_EQ(log.Lines(), (Lines{"OnShutter Cam", "OnCameraChanged Cam", "OnCameraEvent3 Cam", "OnCameraEvent1 Cam"}));
    EXPECT_EQ(sim.CallCount("QLNXSetDirectoryUpdateNotification"), 2) << "events 1 and 2 re-arm the root folder";
    log.Clear();
    camera->Poll();
    EXPECT_EQ(log.Lines(), Lines{}) << "a flag is reported once";
}

TEST_F(PlugInCamera, PathsComeOnePerNotificationInArrivalOrderAndFoldersFromTheirFirstSlash) {
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam");
    Emit("Cam", 10, "/MEMORY/OLD.DCR");
    Emit("Cam", 9, "/MEMORY/A.DCR");
    Emit("Cam", 4, "CARD0/DCIM/FOLDER1");
    Emit("Cam", 9, "/MEMORY/B.DCR");
    Emit("Cam", 4, "NOSLASH");
    sim.Pump();
    camera->Poll();
    EXPECT_EQ(log.Lines(),
              (Lines{"OnFolderChanged Cam /DCIM/FOLDER1", "OnFolderChanged Cam NOSLASH", "OnNewImage Cam /MEMORY/A.DCR",
                     "OnNewImage Cam /MEMORY/B.DCR", "OnImageRemoved Cam /MEMORY/OLD.DCR"}));
}

TEST_F(PlugInCamera, AnEventPumpedFromInsideAListenerArrivesAtTheNextPoll) {
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam");
    bool emitted = false;
    recorder.inside = [&] {
        if (emitted) return;
        emitted = true;
        // The plug-in's thread appends while the poll is raising this very queue.
        Emit("Cam", 9, "/MEMORY/LATE.DCR");
        sim.Pump();
    };
    Emit("Cam", 9, "/MEMORY/A.DCR");
    Emit("Cam", 9, "/MEMORY/B.DCR");
    sim.Pump();
    camera->Poll();
    EXPECT_EQ(log.Lines(), (Lines{"OnNewImage Cam /MEMORY/A.DCR", "OnNewImage Cam /MEMORY/B.DCR"}));
    log.Clear();
    camera->Poll();
    EXPECT_EQ(log.Lines(), (Lines{"OnNewImage Cam /MEMORY/LATE.DCR"}));
}

TEST_F(PlugInCamera, ListenersAfterOneThatThrowsHearTheRestAtTheNextPollInOrder) {
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam");
    int32_t calls = 0;
    recorder.inside = [&] {
        if (++calls == 2) throw std::runtime_error("listener failed");
    };
    for (const char* path : {"/MEMORY/A.DCR", "/MEMORY/B.DCR", "/MEMORY/C.DCR", "/MEMORY/D.DCR"}) Emit("Cam", 9, path);
    Emit("Cam", 3);
    Emit("Cam", 100);
    sim.Pump();
    EXPECT_THROW(camera->Poll(), std::runtime_error);
    Emit("Cam", 9, "/MEMORY/E.DCR");
    sim.Pump();
    camera->Poll();
    EXPECT_EQ(log.Lines(),
              (Lines{"OnNewImage Cam /MEMORY/A.DCR", "OnNewImage Cam /MEMORY/B.DCR", "OnNewImage Cam /MEMORY/C.DCR",
                     "OnNewImage Cam /MEMORY/D.DCR", "OnNewImage Cam /MEMORY/E.DCR", "OnCameraEvent1 Cam",
                     "OnCameraRemoving Cam", "OnCameraRemoved Cam"}))
        << "B was heard when its listener threw; the rest, the removal included, came next";
}

TEST_F(PlugInCamera, WhatCameBeforeTheCameraWentIsRaisedBeforeItsRemoval) {
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam");
    // The removal arrives while the poll raises the new files: it waits for the next poll,
    // which raises the file that came before it first.
    bool unplugged = false;
    recorder.inside = [&] {
        if (unplugged) return;
        unplugged = true;
        Emit("Cam", 9, "/MEMORY/B.DCR");
        Emit("Cam", 100);
        sim.Pump();
    };
    Emit("Cam", 9, "/MEMORY/A.DCR");
    sim.Pump();
    camera->Poll();
    EXPECT_EQ(log.Lines(), (Lines{"OnNewImage Cam /MEMORY/A.DCR"}));
    camera->Poll();
    EXPECT_EQ(log.Lines(), (Lines{"OnNewImage Cam /MEMORY/A.DCR", "OnNewImage Cam /MEMORY/B.DCR",
                                  "OnCameraRemoving Cam", "OnCameraRemoved Cam"}));
}

TEST_F(PlugInCamera, LyingPathPointersAndLengthsAreHarmless) {
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam");
    static const char kPath[] = "/MEMORY/X.DCR";
    static const char kEmbedded[] = "/MEMORY/Y.DCR\0/../../etc";
    ASSERT_EQ(sim.Emit("Cam", 9, nullptr, 5), 0);
    ASSERT_EQ(sim.Emit("Cam", 9, kPath, -1), 0);
    ASSERT_EQ(sim.Emit("Cam", 9, kPath, 1000000), 0);
    ASSERT_EQ(sim.Emit("Cam", 10, kEmbedded, static_cast<int32_t>(sizeof kEmbedded)), 0);
    ASSERT_EQ(sim.Emit("Cam", 4, kPath, 0), 0);
    sim.Pump();
    camera->Poll();
    EXPECT_EQ(log.Lines(), (Lines{"OnFolderChanged Cam ", "OnNewImage Cam ", "OnNewImage Cam ",
                                  "OnNewImage Cam /MEMORY/X.DCR", "OnImageRemoved Cam /MEMORY/Y.DCR"}));
}

TEST_F(PlugInCamera, TheNewImageListKeepsNewFilesOnlyWhileItIsOn) {
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam");
    std::deque<std::string> list;
    Emit("Cam", 9, "/MEMORY/OFF.DCR");
    sim.Pump();
    camera->TakeNewImageList(list);
    EXPECT_TRUE(list.empty());
    camera->EnableNewImageList(true);
    Emit("Cam", 9, "/MEMORY/A.DCR");
    sim.Pump();
    camera->EnableNewImageList(true);  // unchanged: the list stays
    Emit("Cam", 9, "/MEMORY/B.DCR");
    sim.Pump();
    camera->TakeNewImageList(list);
    EXPECT_EQ(list, (std::deque<std::string>{"/MEMORY/A.DCR", "/MEMORY/B.DCR"}));
    camera->TakeNewImageList(list);
    EXPECT_TRUE(list.empty()) << "taking empties it";
    Emit("Cam", 9, "/MEMORY/C.DCR");
    sim.Pump();
    camera->EnableNewImageList(false);
    camera->EnableNewImageList(true);
    camera->TakeNewImageList(list);
    EXPECT_TRUE(list.empty()) << "switching empties it";
    camera->Poll();
    EXPECT_EQ(log.Lines().size(), 4u) << "every new file still reached the listeners";
}

TEST_F(PlugInCamera, TakePictureThrowsTheCoresCodes) {
    struct Case {
        const char* setup;
        const char* fault;
        int32_t shotsBefore;
        int32_t code;
    };
    const Case cases[] = {
        {"save=1", "", 0, 0},
        {"save=0", "", 0, 0},
        {"save=1 cards=0", "", 0, 10017},
        {"save=1 cardfull=1", "", 0, 10000},
        {"save=0 maxmemory=2", "", 2, 10016},
        {"save=0", "QLNXSendCommand:8=111", 0, 10004},
        {"save=0", "QLNXSendCommand:8=106", 0, 10004},
    };
    int32_t index = 0;
    for (const Case& c : cases) {
        const std::string name = "Cam" + std::to_string(index++);
        SCOPED_TRACE(std::string(c.setup) + " " + c.fault);
        const OrxRef<LumoDCCamera> camera = Open("name=" + name + " " + c.setup);
        for (int32_t shot = 0; shot < c.shotsBefore; ++shot) camera->TakePicture();
        if (*c.fault) sim.Fault(c.fault);
        EXPECT_EQ(Code([&] { camera->TakePicture(); }), c.code);
        sim.ClearFaults();
    }
}

TEST_F(PlugInCamera, TheCurrentFolderOfADcfBodyIsTheFolderNameAlone) {
    const OrxRef<LumoDCCamera> camera = Open("name=Cam");
    EXPECT_TRUE(camera->HasDcfSystem());
    EXPECT_EQ(camera->GetCurrentFolder(), "100TLX");
    camera->SetCurrentFolder("\\DCIM\\FOLDER1");
    EXPECT_EQ(camera->GetCurrentFolder(), "FOLDER1");
    EXPECT_EQ(Code([&] { camera->SetCurrentFolder("\\DCIM\\" + std::string(40, 'F')); }), 10012) << "31 at most";
    camera->TakePicture();
    EXPECT_TRUE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR"));
    ASSERT_EQ(sim.SetProperty("Cam", "saveEnable", "1"), 0);
    camera->TakePicture();
    EXPECT_TRUE(sim.FileExists("Cam", "/CARD0/DCIM/FOLDER1/SIM00002.DCR")) << "where the current folder points";
}

TEST_F(ThirdGenerationCamera, TheCurrentFolderOfABodyWithoutDcfNamesItsCard) {
    const OrxRef<LumoDCCamera> camera = Open("name=Cam");
    EXPECT_FALSE(camera->HasDcfSystem());
    EXPECT_EQ(camera->GetCurrentFolder(), "\\CARD0\\100TLX");
    camera->SetCurrentFolder("\\CARD1\\NEWFOLDER");
    EXPECT_EQ(camera->GetCurrentFolder(), "\\CARD1\\NEWFOLDER");
    const OrxRef<Property> card = camera->GetProperty(kStorageCard);
    int32_t index = -1;
    ASSERT_TRUE(card->Refresh(1));
    card->GetListIndex(index);
    EXPECT_EQ(index, 1);

    const struct {
        const char* path;
        int32_t code;
    } refused[] = {
        {"\\CARD7\\X", 10010},
        {"\\X", 10010},
        {"", 10010},
        {"\\CARD0\\123456789012345678901234567890123", 10012},  // 33 characters
    };
    for (const auto& r : refused) EXPECT_EQ(Code([&] { camera->SetCurrentFolder(r.path); }), r.code) << r.path;
    // 32 characters pass the property (its maximum and one) but not the camera.
    EXPECT_EQ(Code([&] { camera->SetCurrentFolder("\\CARD0\\" + std::string(32, 'F')); }), 10013);
    sim.Fault("QLNXSetAttributeValue:1004=114");
    EXPECT_EQ(Code([&] { camera->SetCurrentFolder("\\CARD0\\OTHER"); }), 10013);
}

TEST_F(PlugInCamera, SavingToTheComputerSetsTheMemoryToItsMaximumAndNothingHappensOnceTheCameraIsGone) {
    const OrxRef<LumoDCCamera> camera = Open("name=Cam save=0 maxmemory=3");
    const auto value = [&](const char* key) {
        const OrxRef<Property> property = camera->GetProperty(key);
        property->Refresh(1);
        int32_t number = 0;
        bool flag = false;
        if (property->GetType() == kOnOffProperty) {
            property->GetBoolValue(flag);
            return flag ? 1 : 0;
        }
        property->GetIntValue(number);
        return number;
    };
    camera->EnableSaveToCard(false);
    EXPECT_EQ(value(kSaveEnable), 0);
    EXPECT_EQ(value(kMaxMemoryImages), 16) << "also when saving was off already";
    camera->EnableSaveToCard(true);
    EXPECT_EQ(value(kSaveEnable), 1);

    ASSERT_EQ(sim.RemoveCamera("Cam"), 0);
    sim.Pump();
    const int32_t calls = Calls();
    camera->EnableSaveToCard(false);
    EXPECT_EQ(Calls(), calls) << "event 100 arrived: not even a property is read";
}

TEST_F(PlugInCamera, TheMemoryFileTypeIsCachedUntilTheNextNewFile) {
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam memory=JPG preview=1");
    EXPECT_TRUE(camera->SupportsFastPreview());
    EXPECT_EQ(camera->GetMemoryFileType(), "JPG");
    ASSERT_EQ(sim.SetProperty("Cam", kMemoryFileType, "DCR"), 0);
    const int32_t calls = Calls();
    EXPECT_EQ(camera->GetMemoryFileType(), "JPG");
    EXPECT_EQ(Calls(), calls) << "served from the cache";
    camera->TakePicture();
    sim.Pump();
    camera->Poll();
    EXPECT_EQ(camera->GetMemoryFileType(), "DCR");

    camera->EnableFastPreview(false);
    const OrxRef<Property> preview = camera->GetProperty(kEnableFastPreview);
    bool on = true;
    preview->Refresh(1);
    preview->GetBoolValue(on);
    EXPECT_FALSE(on);
}

TEST_F(PlugInCamera, IdentityAndTheFirmwareAdvice) {
    const struct {
        const char* firmware;
        bool advised;
    } cases[] = {{"4.0.3", true}, {"4.0", true}, {"4.1", false}, {"4.10.0", false}, {"3.9", false}};
    int32_t index = 0;
    for (const auto& c : cases) {
        const OrxRef<LumoDCCamera> camera = Open("name=Cam" + std::to_string(index++) + " firmware=" + c.firmware);
        EXPECT_EQ(camera->GetModelName(), "TLX Pro Zeta SIM") << "upper-cased only for the test";
        EXPECT_EQ(camera->GetFirmwareVersion(), c.firmware);
        EXPECT_EQ(camera->IsFirmwareUpdateRecommended(), c.advised) << c.firmware;
        EXPECT_TRUE(camera->HasPlugInDriver());
        EXPECT_EQ(camera->GetDriverKind(), 2);
    }
    sim.Fault("QLNXGetAttributeValue:502=106");
    EXPECT_EQ(cameras[0]->GetModelName(), "");
    EXPECT_FALSE(cameras[0]->IsFirmwareUpdateRecommended());
}

TEST_F(ThirdGenerationCamera, OtherModelsAreNotAdvisedAnUpdate) {
    const OrxRef<LumoDCCamera> camera = Open("name=Cam firmware=4.0.3");
    EXPECT_EQ(camera->GetModelName(), "TLX G3 SIM");
    EXPECT_FALSE(camera->IsFirmwareUpdateRecommended());
}

TEST_F(PlugInCamera, AFailedOpenLeavesNothingOnceTheCameraIsClosed) {
    const struct {
        const char* fault;
        int32_t code;
    } cases[] = {
        {"QLNXAllocPropertyIterator=111", 10600}, {"QLNXIteratorNext=113@3x1", 113},
        {"QLNXGetAttributeInfo:1009=103x1", 103}, {"QLNXAllocDirectoryIterator=111x1", 10600},
        {"QLNXIteratorNext=200@17x1", 10601},  // after 16 properties and their end
        {"QLNXGetAttributeInfo:112=400", 10601},  {"QLNXAllocDirectoryIterator=111@1x1", 10601},
    };
    int32_t index = 0;
    const int32_t baseline = sim.LiveRefs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const OrxRef<LumoDCCamera> camera = Make("name=Cam" + std::to_string(index++));
        sim.Fault(c.fault);
        EXPECT_EQ(Code([&] { camera->OpenCamera(); }), c.code);
        sim.ClearFaults();
        camera->CloseCamera();
        EXPECT_EQ(sim.LiveRefs(), baseline);
        EXPECT_EQ(sim.Misuse(), 0);
    }
}

TEST_F(PlugInCamera, ClosingUnregistersFirstFreesEveryReferenceAndIsIdempotent) {
    const int32_t baseline = sim.LiveRefs();
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam");
    OrxRef<AbstractFolder> folder;
    camera->GetFirstFolder(folder);
    folder.Release();
    Emit("Cam", 9, "/MEMORY/A.DCR");
    Emit("Cam", 4, "CARD0/X");
    sim.Pump();
    sim.ClearFaults();
    camera->CloseCamera();
    const Lines calls = sim.CallLog();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "QLNXSetCameraEventNotification");
    EXPECT_EQ(sim.LiveRefs(), baseline);
    camera->CloseCamera();
    EXPECT_EQ(sim.CallLog().size(), calls.size()) << "a closed camera calls nothing";
    camera->Poll();
    EXPECT_EQ(log.Lines(), Lines{}) << "what was queued went with the close";
    EXPECT_EQ(camera->GetRootFolder().Get(), nullptr);
    EXPECT_TRUE(camera->GetPropertyList().empty());
    EXPECT_EQ(sim.Misuse(), 0);
}

TEST_F(PlugInCamera, ACameraDroppedWithoutClosingLetsGoOfItsReferencesAndItsNotification) {
    const int32_t baseline = sim.LiveRefs();
    ASSERT_EQ(sim.AddCamera("name=Dropped"), 0);
    {
        OrxRef<LumoDCCamera> camera(new LumoDCCamera(plugin, session, "Dropped", CameraRef("Dropped"), 2));
        camera->OpenCamera();
        EXPECT_GT(sim.LiveRefs(), baseline);
    }
    EXPECT_EQ(sim.LiveRefs(), baseline);
    Emit("Dropped", 9, "/MEMORY/A.DCR");
    sim.Pump();  // reaches no registration of the gone camera
    EXPECT_EQ(sim.Misuse(), 0);
}

TEST_F(PlugInCamera, TheFirstCardFolderListensToTheCameraWhileItLives) {
    const OrxRef<LumoDCCamera> camera = Open("name=Cam");
    OrxRef<AbstractFolder> folder;
    camera->GetFirstFolder(folder);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetName(), "CARD0");
    EXPECT_EQ(folder->GetPath(), "\\CARD0");
    CallLog folderLog;
    coretest::FolderRecorder listener("", folderLog);
    folder->AddFolderEventCB(&listener);
    camera->AddCameraEventCB(&recorder);
    Emit("Cam", 4, "\\CARD0");  // a path that is exactly the folder's
    sim.Pump();
    camera->Poll();
    EXPECT_EQ(folderLog.Lines(), (Lines{"OnFolderChanged \\CARD0"}));
    folder->RemoveFolderEventCB(&listener);

    // A folder that goes stops listening: the next report must not reach it.
    folder.Release();
    Emit("Cam", 4, "\\CARD0");
    sim.Pump();
    camera->Poll();
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(PlugInCamera, ACameraWithoutCardsHasNoFirstFolder) {
    const OrxRef<LumoDCCamera> camera = Open("name=Cam cards=0");
    OrxRef<AbstractFolder> folder;
    EXPECT_EQ(Code([&] { camera->GetFirstFolder(folder); }), 10602);
    EXPECT_FALSE(folder);
    EXPECT_EQ(camera->IsStorageCardPresent(), 0);
}

TEST_F(PlugInCamera, AnIdlePollAndARepeatedImageCountCallNoPlugIn) {
    const OrxRef<LumoDCCamera> camera = Watch("name=Cam");
    const OrxRef<AbstractFolder> memory = FolderAt(*camera, {"MEMORY"});
    EXPECT_EQ(memory->GetImageCount(), 0);
    sim.ClearFaults();
    for (int i = 0; i < 10; ++i) {
        camera->Poll();
        EXPECT_EQ(memory->GetImageCount(), 0);
    }
    EXPECT_EQ(Calls(), 0);
}

}  // namespace
