// The road of one picture, as the program takes it: the root finds the fourth-generation body,
// its session is made and started in automatic save, Take Picture sends command 8, the plug-in
// reports the shutter and the new file on its own thread, where they are only queued, and the
// next tick of the root raises everything from the shutter to the saved file. Once with the
// raw file read into memory, once through 512 KiB reads of a plug-in that cannot read memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camera_core/CameraWerks.h"
#include "camera_core/LumoCaptureManager.h"
#include "camera_core/LumoDCCamera.h"
#include "camera_core/testing/FakeImageFactory.h"
#include "imaging/RenderBuffer.h"
#include "platform/Clock.h"
#include "platform/Modules.h"
#include "platform/SystemFolders.h"
#include "sim/plugins/client/SimPlugin.h"
#include "tests/camera_core/capture/CaptureFixture.h"
#include "tests/camera_core/capture/CaptureRecorders.h"
#include "tests/camera_core/support/FakeSdk.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace TethrixCore;
using capturetest::CaptureRecorder;
using capturetest::Hook;
using capturetest::SessionRecorder;
using coretest::CallLog;
using coretest::CameraRecorder;
using Lines = std::vector<std::string>;
using FakeImageFactory = TethrixCore::testing::FakeImageFactory;

std::string Bin(const std::string& name) { return platform::ProgramFolder() + "/" + name; }

class CaptureRoad : public ::testing::Test {
protected:
    // The program's three driver modules; the fourth-generation one may be another build.
    void Arrange(const std::string& gen4Module) {
        const std::string folder = modules.MakeFolder("modules");
        using Link = std::pair<std::string, std::string>;
        for (const auto& [name, target] : {Link{"libTLXGen3Body.so", "libTLXGen3Body.so"},
                                           Link{"libTLXGen4Body.so", gen4Module},
                                           Link{"libTLXOmniBack.so", "libTLXOmniBack.so"}}) {
            std::filesystem::create_symlink(Bin(target), folder + "/" + name);
        }
        search = std::make_unique<platform::ScopedModuleSearchPath>(std::vector<std::string>{folder});
        sim = std::make_unique<qlnxsim::SimPlugin>(folder + "/libTLXGen4Body.so");
        sim->Reset();
        ASSERT_EQ(sim->AddCamera("name=Cam memory=DCR"), 0);
        CameraWerks::GetInstance()->OpenDriver();
        CameraWerks::GetInstance()->UpdateCameraList();
        const OrxRef<Camera> listed = CameraWerks::GetInstance()->GetCameraList().GetCamera("Cam");
        camera = OrxRef<LumoDCCamera>(dynamic_cast<LumoDCCamera*>(listed.Get()));
        ASSERT_TRUE(camera);
        camera->AddCameraEventCB(&dialog);
        page.folder = destination.Path();
        page.renderTarget = &buffer;
        page.logProgress = true;
        page.clock = [this] { return clock.NowMs(); };
        session.onCapture = [this](const OrxRef<Capture>& capture) { capture->AddCaptureEventCB(&page); };
    }
    ~CaptureRoad() override {
        if (camera) camera->RemoveCameraEventCB(&dialog);
        session.captures.clear();
        manager.Release();
        camera.Release();
        CameraWerks::DestroyInstance();
    }

    void StartSession() {
        manager = camera->CreateCaptureManager();
        ASSERT_TRUE(dynamic_cast<LumoCaptureManager*>(manager.Get()));
        manager->AddCaptureMgrEventCB(&session);
        manager->StartSession();
        manager->SetSaveMode(kSaveAutomatic);
        manager->SetFileNaming("Road*", 1, 3, 238);
    }

    // Take Picture, the plug-in's thread, and the root's next tick.
    void TakeAndTick() {
        manager->TakePicture();
        sim->Pump();
        EXPECT_EQ(log.Lines(), Lines{}) << "the plug-in's notifications are only queued";
        CameraWerks::GetInstance()->PollCameraList();
    }

    Lines RoadLines(const std::string& name, const std::vector<int32_t>& progress) {
        Lines lines = {"dialog: OnShutter Cam",
                       "dialog: OnNewImage Cam /MEMORY/" + name,
                       "session: OnNewCapture " + name,
                       "page: OnPreviewReady " + name + " 3",
                       "page: OnPreviewRendered " + name,
                       "page: OnCompanionFile " + name,
                       "page: GetDestination " + name + " " + name};
        for (const int32_t percent : progress) {
            lines.push_back("page: OnProgress " + name + " " + std::to_string(percent));
        }
        lines.push_back("page: OnImageSaved " + name);
        return lines;
    }

    // Declared first: the images outlive the captures that hold them.
    FakeImageFactory factory;
    ScopedCaptureImageFactory installedFactory{factory};
    platform::FakeClock clock;
    platform::ScopedClock installedClock{clock};
    coretest::FakeSdk sdk;
    ScratchFolder modules;
    std::unique_ptr<platform::ScopedModuleSearchPath> search;
    std::unique_ptr<qlnxsim::SimPlugin> sim;
    ScratchFolder destination;
    CallLog log;
    PictavelCore::RenderBuffer buffer;
    CameraRecorder dialog{"dialog", log};
    CaptureRecorder page{"page", log};
    SessionRecorder session{"session", log};
    OrxRef<LumoDCCamera> camera;
    OrxRef<CaptureManager> manager;
};

TEST_F(CaptureRoad, APictureReadIntoMemoryIsShownAndSavedAtTheNextTick) {
    Arrange("libTLXGen4Body.so");
    StartSession();
    log.Clear();
    TakeAndTick();
    EXPECT_NE(sim->CallLog().size(), 0u);
    const Lines calls = sim->CallLog();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "QLNXSendCommand:8"), calls.end());

    const std::string name = "SIM00001.DCR";
    EXPECT_EQ(log.Lines(), RoadLines(name, {0, 100, 100}));
    EXPECT_EQ(page.previewRect, PictavelCore::PTRect(0, 0, 749, 499)) << "the image's smallest rectangle";
    const OrxRef<Capture> capture = manager->GetCurrentCapture();
    ASSERT_TRUE(capture);
    EXPECT_EQ(factory.previewImages.at(0)->calls.back(), "Render 4");
    const std::string bytes = [&] {
        const std::vector<uint8_t> b = sim->FileBytes("Cam", "/MEMORY/" + name);
        return std::string(b.begin(), b.end());
    }();
    EXPECT_EQ(ScratchFolder::Read(destination / name), bytes);
    EXPECT_EQ(capture->GetImagePath().GetPath(), destination / name);
    EXPECT_EQ(capture->GetTempFolderPath().GetPath(), destination / "tethrix_temp");

    // The next picture releases this one: its camera file goes.
    log.Clear();
    TakeAndTick();
    EXPECT_FALSE(sim->FileExists("Cam", "/MEMORY/" + name));
    EXPECT_EQ(capture->GetState(), kCaptureFinished);
    EXPECT_TRUE(sim->FileExists("Cam", "/MEMORY/SIM00002.DCR"));
    EXPECT_EQ(manager->NextFileName(".DCR"), "Road001.DCR") << "the page's renaming asks the session";

    EXPECT_TRUE(manager->EndSession());
    EXPECT_FALSE(sim->FileExists("Cam", "/MEMORY/SIM00002.DCR"));
    EXPECT_FALSE(ScratchFolder::Exists(destination / "tethrix_temp"));
    EXPECT_EQ(sim->Misuse(), 0);
}

TEST_F(CaptureRoad, APictureReadInPiecesReportsItsProgressAtMostEvery100Ms) {
    Arrange("variants/libqlnx_no_AllocIORefFromPtr.so");
    factory.script.headerBytes = 0;
    StartSession();
    Hook slow{[&] { clock.Advance(40); }};
    sim->OnCall("QLNXRead", 0, &Hook::Call, &slow);
    log.Clear();
    manager->TakePicture();
    sim->Pump();
    // The camera's button made a raw file of a few MiB: six reads of 512 KiB.
    const std::string name = "SIM00001.DCR";
    ASSERT_EQ(sim->RemoveFile("Cam", "/MEMORY/" + name, false), 0);
    ASSERT_EQ(sim->AddComputedFile("Cam", "/MEMORY/" + name, 3 * 524288 * 2, 11, false), 0);
    const std::vector<uint8_t> bytes = sim->FileBytes("Cam", "/MEMORY/" + name);
    CameraWerks::GetInstance()->PollCameraList();

    EXPECT_EQ(log.Lines(), RoadLines(name, {0, 50, 100, 100, 100}));
    ASSERT_EQ(page.progressTimes.size(), 5u);
    EXPECT_GE(page.progressTimes[1] - page.progressTimes[0], 100u);
    EXPECT_GE(page.progressTimes[2] - page.progressTimes[1], 100u);
    EXPECT_EQ(ScratchFolder::Read(destination / name), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(sim->CallCount("QLNXRead"), 6);

    EXPECT_TRUE(manager->EndSession());
    EXPECT_FALSE(sim->FileExists("Cam", "/MEMORY/" + name));
    EXPECT_EQ(sim->Misuse(), 0);
}

}  // namespace
