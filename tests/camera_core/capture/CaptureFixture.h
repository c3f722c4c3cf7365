#pragma once
// A capture session of a simulated plug-in camera with stand-in images: the camera opened over
// the simulated module with manual delivery, its session started, a listener that plays the
// preview page (it registers with every new capture, supplies a buffer and a destination
// folder) and the clock replaced.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera_core/CaptureManager.h"
#include "camera_core/LumoCapture.h"
#include "camera_core/LumoCaptureManager.h"
#include "camera_core/testing/FakeImageFactory.h"
#include "imaging/RenderBuffer.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "tests/camera_core/PlugInFixture.h"
#include "tests/camera_core/capture/CaptureRecorders.h"
#include "tests/camera_core/support/TemporaryFolders.h"
#include "tests/support/common/ScratchFolder.h"

namespace capturetest {

// Test code run by the simulated plug-in at a chosen call.
struct Hook {
    std::function<void()> run;
    static void Call(void* user) { static_cast<Hook*>(user)->run(); }
};

class CaptureFixture : public PlugInFixture {
protected:
    explicit CaptureFixture(const char* module = "TLXGen4Body.dll", int32_t kind = 2) : PlugInFixture(module, kind) {
        page.folder = destination.Path();
        page.renderTarget = &buffer;
        page.clock = [this] { return clock.NowMs(); };
        session.onCapture = [this](const OrxRef<TethrixCore::Capture>& capture) { capture->AddCaptureEventCB(&page); };
    }
    ~CaptureFixture() override {
        if (manager) manager->RemoveCaptureMgrEventCB(&session);
        session.captures.clear();
        manager.Release();
    }

    // Opens the camera "Cam" with `setup`, makes its session and starts it in `mode`.
    void StartSession(const std::string& setup, TethrixCore::SaveMode mode) {
        camera = Open("name=Cam " + setup);
        manager = camera->CreateCaptureManager();
        ASSERT_TRUE(manager);
        manager->AddCaptureMgrEventCB(&session);
        manager->StartSession();
        manager->SetSaveMode(mode);
        log.Clear();
    }

    // The camera's button with a scripted shot; the notifications reach the core at the next poll.
    std::vector<std::string> Shoot(const std::string& shot = "") {
        EXPECT_EQ(sim.Shutter("Cam", shot), 0);
        sim.Pump();
        return MemoryFiles();
    }
    // The poll of the timer tick.
    void Tick() { camera->Poll(); }

    // The names of the files in the camera's memory.
    std::vector<std::string> MemoryFiles() {
        std::vector<std::string> names;
        for (int32_t n = 1; n < 100; ++n) {
            for (const char* extension : {".DCR", ".JPG", ".RCF", ".TIF"}) {
                const std::string name = SimName(n) + extension;
                if (sim.FileExists("Cam", "/MEMORY/" + name)) names.push_back(name);
            }
        }
        return names;
    }
    static std::string SimName(int32_t number) {
        char name[16];
        std::snprintf(name, sizeof name, "SIM%05d", number);
        return name;
    }
    std::string CameraBytes(const std::string& name) {
        const std::vector<uint8_t> bytes = sim.FileBytes("Cam", "/MEMORY/" + name);
        return std::string(bytes.begin(), bytes.end());
    }
    std::vector<std::string> Pending() {
        std::vector<std::string> names;
        manager->GetPendingFileNames(names);
        return names;
    }
    OrxRef<TethrixCore::LumoCapture> Current() {
        const OrxRef<TethrixCore::Capture> capture = manager->GetCurrentCapture();
        return OrxRef<TethrixCore::LumoCapture>(dynamic_cast<TethrixCore::LumoCapture*>(capture.Get()));
    }
    OrxRef<TethrixCore::LumoCapture> Made(size_t index) {
        if (index >= session.captures.size()) return OrxRef<TethrixCore::LumoCapture>();
        return OrxRef<TethrixCore::LumoCapture>(dynamic_cast<TethrixCore::LumoCapture*>(session.captures[index].Get()));
    }
    // Lets go of everything that holds captures: the session ends and the manager goes.
    void EndAndDrop() {
        manager->EndSession();
        Drop();
    }
    // The manager and every capture go.
    void Drop() {
        manager->RemoveCaptureMgrEventCB(&session);
        session.captures.clear();
        manager.Release();
    }
    // How many lines of the log begin with `start`.
    int32_t Heard(const std::string& start) {
        int32_t count = 0;
        for (const std::string& line : log.Lines()) count += line.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }
    bool Saved(const std::string& name) const { return ScratchFolder::Exists(destination / name); }
    std::string SavedBytes(const std::string& name) const { return ScratchFolder::Read(destination / name); }
    bool TempFolderLeft() const { return coretest::TemporaryFolderLeft(destination.Path()); }

    // Declared first: the images outlive the captures that hold them.
    TethrixCore::testing::FakeImageFactory factory;
    TethrixCore::ScopedCaptureImageFactory installedFactory{factory};
    Platform::FakeClock clock;
    Platform::ScopedClock installedClock{clock};
    ScratchFolder destination;
    CallLog log;
    PictavelCore::RenderBuffer buffer;
    CaptureRecorder page{"page", log};
    SessionRecorder session{"session", log};
    OrxRef<TethrixCore::LumoDCCamera> camera;
    OrxRef<TethrixCore::CaptureManager> manager;
};

}  // namespace capturetest
