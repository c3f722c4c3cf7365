// The plug-in's own thread against the user-interface thread, with notifications delivered at
// once: a second thread takes pictures, reports events, adds a camera and unplugs one while
// the main thread ticks at least a fixed number of times and until that thread is done. Every new file is reported once
// and in order, removals never interleave, the cached picture count ends exact. Run it under ThreadSanitizer too (make
// test-tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "camera_core/CameraWerks.h"
#include "camera_core/LumoDCCamera.h"
#include "foundation/OrxErrp.h"
#include "sim/plugins/client/SimPlugin.h"
#include "tests/camera_core/support/FakeSdk.h"
#include "tests/camera_core/support/Recorders.h"

namespace {

using namespace TethrixCore;
using coretest::CallLog;
using coretest::CameraRecorder;

constexpr int kFiles = 400;
constexpr int kTicks = 150;

std::string FileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/MEMORY/F%05d.DCR", index);
    return name;
}

class PlugInThreads : public ::testing::Test {
protected:
    PlugInThreads() : gen3("TLXGen3Body.dll"), gen4("TLXGen4Body.dll"), back("TLXOmniBack.dll") {
        for (const qlnxsim::SimPlugin* sim : {&gen3, &gen4, &back}) sim->Reset();
    }
    ~PlugInThreads() override { CameraWerks::DestroyInstance(); }

    coretest::FakeSdk sdk;
    qlnxsim::SimPlugin gen3;
    qlnxsim::SimPlugin gen4;
    qlnxsim::SimPlugin back;
};

TEST_F(PlugInThreads, ThePlugInsThreadAndTheTicksMeetOnlyInTheQueues) {
    ASSERT_EQ(gen4.AddCamera("name=A"), 0);
    ASSERT_EQ(gen4.AddCamera("name=B"), 0);
    CameraWerks& root = *CameraWerks::GetInstance();
    root.OpenDriver();
    root.UpdateCameraList();
    gen4.SetDelivery(true);

    CallLog log;
    std::map<std::string, std::unique_ptr<CameraRecorder>> recorders;
    std::map<std::string, OrxRef<AbstractFolder>> memories;
    const auto watch = [&](const std::string& name) {
        if (recorders.count(name)) return;
        const OrxRef<Camera> camera = root.GetCameraList().GetCamera(name);
        recorders[name] = std::make_unique<CameraRecorder>("1", log);
        camera->AddCameraEventCB(recorders[name].get());
        OrxRef<AbstractFolder> folder;
        const OrxRef<AbstractFolder> top = camera->GetRootFolder();
        for (top->GetFirstFolder(folder); folder && folder->GetName() != "MEMORY"; top->GetNextFolder(folder)) {
        }
        memories[name] = folder;
    };
    watch("A");
    watch("B");

    std::map<std::string, std::vector<std::string>> added;
    std::atomic<bool> pluginDone{false};
    std::thread plugin([&] {
        std::mt19937 random(15);
        for (int i = 0; i < kFiles; ++i) {
            const std::string camera = (random() % 3 == 0 && i < kFiles / 2) ? "B" : "A";
            const std::string path = FileName(i);
            gen4.AddFile(camera, path, {static_cast<uint8_t>(i)}, true);
            added[camera].push_back(path);
            if (random() % 7 == 0) gen4.Emit(camera, static_cast<int32_t>(1 + random() % 5), nullptr, 0);
            if (i == kFiles / 4) gen4.AddCamera("name=C");
            if (i == kFiles / 2) gen4.RemoveCamera("B");
        }
        pluginDone = true;
    });
    std::vector<int32_t> errors;
    const auto tick = [&] {
        try {
            root.UpdateCameraList();
            if (root.GetCameraList().Contains("C")) watch("C");
            root.PollCameraList();
            memories["A"]->GetImageCount();
        } catch (const OrxErrp& error) {
            errors.push_back(error->GetCode());
        }
    };
    // Ticks go on until the plug-in's thread is done, however the machine shares its time
    // between the two: a busy machine may start that thread only after many ticks.
    for (int ticks = 0; ticks < kTicks || !pluginDone.load(); ++ticks) tick();
    plugin.join();
    gen4.Pump();  // every notification has been delivered
    // Two more: the tick in which B goes may end before it reaches the cameras after B.
    tick();
    tick();

    // The tick in which B went ends early: its copy of the list is one camera shorter.
    EXPECT_LE(errors.size(), 1u);
    for (const int32_t code : errors) EXPECT_EQ(code, 10201);
    std::map<std::string, std::vector<std::string>> reported;
    std::vector<std::string> removal;
    for (const std::string& line : log.Lines()) {
        char camera[8] = {};
        char path[32] = {};
        if (std::sscanf(line.c_str(), "1: OnNewImage %7s %31s", camera, path) == 2) reported[camera].push_back(path);
        if (line.find("Removing") != std::string::npos || line.find("Removed") != std::string::npos) {
            removal.push_back(line);
        }
    }
    EXPECT_EQ(reported["A"], added["A"]) << "each new file once, in order";
    ASSERT_FALSE(added["B"].empty());
    EXPECT_EQ(reported["B"], added["B"]) << "all that came before the camera went";
    EXPECT_EQ(removal, (std::vector<std::string>{"1: OnCameraRemoving B", "1: OnCameraRemoved B"}));
    EXPECT_EQ(root.GetCameraList().GetCount(), 2);
    EXPECT_TRUE(root.GetCameraList().Contains("C"));
    EXPECT_EQ(memories["A"]->GetImageCount(), static_cast<int32_t>(added["A"].size())) << "the count ends exact";

    for (auto& [name, folder] : memories) folder.Release();
    CameraWerks::DestroyInstance();
    EXPECT_EQ(gen4.LiveRefs(), 0);
    EXPECT_EQ(gen4.Misuse(), 0);
}

}  // namespace
