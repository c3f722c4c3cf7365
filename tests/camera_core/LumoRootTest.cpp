// The plug-in families through the root, as the program uses them: the simulated cameras are
// listed and opened, their settings come in the simulator's order, the plug-in's notifications
// reach the listeners at the next tick in the poll's order, and a card folder is copied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_core/CameraWerks.h"
#include "camera_core/LumoDCCamera.h"
#include "camera_core/TransferStatistics.h"
#include "sim/plugins/client/SimPlugin.h"
#include "tests/camera_core/support/FakeSdk.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/camera_core/support/Sha256.h"
#include "tests/camera_core/support/TemporaryFolders.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using namespace TethrixCore;
using coretest::CallLog;
using coretest::CameraRecorder;
using Lines = std::vector<std::string>;

class PlugInRoot : public ::testing::Test {
protected:
    PlugInRoot() : gen3("TLXGen3Body.dll"), gen4("TLXGen4Body.dll"), back("TLXOmniBack.dll") {
        for (const qlnxsim::SimPlugin* sim : {&gen3, &gen4, &back}) sim->Reset();
    }
    ~PlugInRoot() override { CameraWerks::DestroyInstance(); }

    CameraWerks& Root() { return *CameraWerks::GetInstance(); }
    void Start() {
        Root().OpenDriver();
        Root().UpdateCameraList();
    }
    OrxRef<LumoDCCamera> Listed(const std::string& name) {
        OrxRef<Camera> camera = Root().GetCameraList().GetCamera(name);
        return OrxRef<LumoDCCamera>(dynamic_cast<LumoDCCamera*>(camera.Get()));
    }
    static std::vector<std::string> Keys(Camera& camera) {
        std::vector<std::string> keys;
        for (const OrxRef<Property>& property : camera.GetPropertyList()) keys.push_back(property->GetKey());
        return keys;
    }

    coretest::FakeSdk sdk;
    qlnxsim::SimPlugin gen3;
    qlnxsim::SimPlugin gen4;
    qlnxsim::SimPlugin back;
};

TEST_F(PlugInRoot, TheSimulatedCamerasAreListedOpenedAndShowTheirSettingsInTheSimulatorsOrder) {
    ASSERT_EQ(gen3.AddCamera("name=Three"), 0);
    ASSERT_EQ(gen4.AddCamera("name=Four firmware=4.0.3"), 0);
    ASSERT_EQ(back.AddCamera("name=Back"), 0);
    Start();
    const std::vector<std::string> common = {
        "Storage",        "storageCardsPresent", "storageCard", "storageFolderName", "saveEnable",   "maxMemoryImages",
        "memoryFileType", "enableFastPreview",   "Camera",      "clockSec",          "serialString", "resetCounters",
        "isoSpeed",       "autoOffDelay",        "serviceLevel"};
    const struct {
        const char* name;
        int32_t kind;
        const char* model;
        const char* extra;
        bool advised;
    } cases[] = {
        {"Three", 0, "TLX G3 SIM", nullptr, false},
        {"Four", 2, "TLX Pro Zeta SIM", "dcfSystem", true},
        {"Back", 1, "OmniBack", "longExposure", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OrxRef<LumoDCCamera> camera = Listed(c.name);
        ASSERT_TRUE(camera) << "the root makes plug-in cameras of the plug-in families";
        EXPECT_EQ(camera->GetDriverKind(), c.kind);
        EXPECT_EQ(camera->GetModelName(), c.model);
        EXPECT_EQ(camera->IsFirmwareUpdateRecommended(), c.advised);
        std::vector<std::string> keys = common;
        if (c.extra) keys.push_back(c.extra);
        EXPECT_EQ(Keys(*camera), keys);
        EXPECT_EQ(camera->HasDcfSystem(), c.kind == 2);
        EXPECT_EQ(camera->IsStorageCardPresent(), 2);
        EXPECT_EQ(camera->GetTime(), 1767268800);
    }
}

TEST_F(PlugInRoot, ThePollScript) {
    ASSERT_EQ(gen4.AddCamera("name=Cam"), 0);
    Start();
    CallLog log;
    CameraRecorder first("1", log);
    CameraRecorder second("2", log);
    bool listedWhileRemoving = true;
    first.inside = [&] {
        if (log.Lines().back() == "1: OnCameraRemoving Cam")
            listedWhileRemoving = Root().GetCameraList().Contains("Cam");
    };
    {
        const OrxRef<LumoDCCamera> camera = Listed("Cam");
        camera->AddCameraEventCB(&first);
        camera->AddCameraEventCB(&second);
    }
    // Arrival order on the plug-in's thread; the poll reports in its own order.
    gen4.Emit("Cam", 3, nullptr, 0);
    gen4.Emit("Cam", 1, nullptr, 0);
    gen4.Emit("Cam", 9, "/MEMORY/A.DCR", 13);
    gen4.Emit("Cam", 9, "/MEMORY/B.DCR", 13);
    gen4.Emit("Cam", 5, nullptr, 0);
    gen4.Emit("Cam", 10, "/MEMORY/C.DCR", 13);
    gen4.Emit("Cam", 4, "CARD0/DCIM/X", 12);
    ASSERT_EQ(gen4.RemoveCamera("Cam"), 0);
    gen4.Pump();
    Root().PollCameraList();

    EXPECT_EQ(log.Lines(), (Lines{
                               "1: OnShutter Cam",
                               "2: OnShutter Cam",
                               "1: OnCameraChanged Cam",
                               "2: OnCameraChanged Cam",
                               "1: OnFolderChanged Cam /DCIM/X",
                               "2: OnFolderChanged Cam /DCIM/X",
                               "1: OnNewImage Cam /MEMORY/A.DCR",
                               "2: OnNewImage Cam /MEMORY/A.DCR",
                               "1: OnNewImage Cam /MEMORY/B.DCR",
                               "2: OnNewImage Cam /MEMORY/B.DCR",
                               "1: OnImageRemoved Cam /MEMORY/C.DCR",
                               "2: OnImageRemoved Cam /MEMORY/C.DCR",
                               "1: OnCameraEvent1 Cam",
                               "2: OnCameraEvent1 Cam",
                               "1: OnCameraRemoving Cam",
                               "2: OnCameraRemoving Cam",
                               "1: OnCameraRemoved Cam",
                               "2: OnCameraRemoved Cam",
                           }));
    EXPECT_FALSE(listedWhileRemoving) << "the root's list heard the removal first";
    EXPECT_EQ(Root().GetCameraList().GetCount(), 0);
    EXPECT_EQ(gen4.LiveRefs(), 1) << "the root's camera iterator; the closed camera holds nothing";
    CameraWerks::DestroyInstance();
    EXPECT_EQ(gen4.LiveRefs(), 0);
    EXPECT_EQ(gen4.LiveSessions(), 0);
    EXPECT_EQ(gen4.Misuse(), 0);
}

TEST_F(PlugInRoot, AShutterReachesTheListenersAtTheNextTick) {
    ASSERT_EQ(back.AddCamera("name=Back"), 0);
    Start();
    CallLog log;
    CameraRecorder recorder("", log);
    const OrxRef<LumoDCCamera> camera = Listed("Back");
    camera->AddCameraEventCB(&recorder);
    ResetTransferStatistics();
    const TransferCounters reset = GetTransferCounters();
    camera->TakePicture();
    Root().PollCameraList();
    EXPECT_EQ(log.Lines(), Lines{}) << "nothing before the plug-in's thread delivered";
    back.Pump();
    Root().PollCameraList();
    EXPECT_EQ(log.Lines(), (Lines{"OnShutter Back", "OnNewImage Back /MEMORY/SIM00001.DCR"}));
    EXPECT_TRUE(GetTransferCounters().started);
    EXPECT_EQ(GetTransferCounters().firstTick, reset.firstTick) << "a running clock is not restarted";
    camera->RemoveCameraEventCB(&recorder);
}

TEST_F(PlugInRoot, AWholeCardFolderIsCopiedToTheComputer) {
    ASSERT_EQ(gen3.AddCamera("name=Three save=1"), 0);
    Start();
    const OrxRef<LumoDCCamera> camera = Listed("Three");
    camera->TakePicture();
    camera->TakePicture();
    gen3.Pump();
    Root().PollCameraList();
    OrxRef<AbstractFolder> card;
    camera->GetFirstFolder(card);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->GetPath(), "\\CARD0");
    OrxRef<AbstractFolder> folder;
    card->GetFirstFolder(folder);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetPath(), "\\CARD0\\100TLX");
    EXPECT_EQ(camera->GetCurrentFolder(), folder->GetPath());
    EXPECT_TRUE(folder->IsTopLevelFolder(false));
    EXPECT_EQ(folder->GetImageCount(), 2);

    ScratchFolder destination;
    int32_t standing = 0, count = 0, number = 1;
    EXPECT_EQ(folder->CopyContents(PictavelCore::FilePathSpec(destination.Path()), nullptr, &standing, &count, 1,
                                   "Shot", &number, 3, camera.Get()),
              0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(coretest::Sha256(ScratchFolder::Read(destination / "Shot001.DCR")),
              coretest::Sha256(gen3.FileBytes("Three", "/CARD0/100TLX/SIM00001.DCR")));
    EXPECT_EQ(coretest::Sha256(ScratchFolder::Read(destination / "Shot002.DCR")),
              coretest::Sha256(gen3.FileBytes("Three", "/CARD0/100TLX/SIM00002.DCR")));
    EXPECT_FALSE(coretest::TemporaryFolderLeft(destination.Path()));
}

}  // namespace
