// Notifications of the simulated plug-ins: what each script delivers, in which order, on
// which thread; unregistering.
#include <atomic>
#include <condition_variable>
#include <future>

#include "tests/sim/plugins/SimTestSession.h"

namespace {

using simtest::Recorder;
using simtest::SimSession;

class SimNotifications : public testing::TestWithParam<std::string> {};

// A camera with an event registration and a directory-update registration on MEMORY and on
// the card folder.
struct Watched {
    explicit Watched(const std::string& module, const std::string& setup) : s(module, setup) {
        camera = s.FirstCamera();
        EXPECT_EQ(s.q.SetCameraEventNotification(camera, &Recorder::OnEvent, &events), 0);
        memoryIt = Watch("/MEMORY");
        cardIt = Watch("/CARD0/DCIM/100TLX");
        rootIt = Watch("/");
    }
    // A folder the camera lacks (no card) gets a recorder that hears nothing.
    QLNXRef Watch(const std::string& path) {
        Recorder& r = recorders.emplace_back();
        QLNXRef folder = 0, it = 0;
        if (s.q.AllocDirItemByPath(camera, path.c_str(), &folder) != 0) return 0;
        EXPECT_EQ(s.q.AllocDirectoryIterator(folder, &it), 0);
        EXPECT_EQ(s.q.SetDirectoryUpdateNotification(it, &Recorder::OnUpdate, &r), 0);
        return it;
    }
    SimSession s;
    QLNXRef camera = 0;
    Recorder events;
    std::deque<Recorder> recorders;  // MEMORY, card folder, root
    QLNXRef memoryIt = 0, cardIt = 0, rootIt = 0;
};

TEST_P(SimNotifications, EachScriptReachesTheCallbacksInOrderOnThePlugInThread) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        const char* camera;
        std::function<void(qlnxsim::SimPlugin&, Watched&)> script;
        V events, memory, card, root;
    };
    const Case cases[] = {
        {"shutter into memory with a preview", "name=Cam memory=JPG preview=1",
         [](auto& sim, auto&) { EXPECT_EQ(sim.Shutter("Cam"), 0); },
         {"event 5", "event 9 /MEMORY/SIM00001.DCR", "event 9 /MEMORY/SIM00001.JPG"}, {"update 9", "update 9"}, {}, {}},
        {"shutter onto the card", "name=Cam save=1",
         [](auto& sim, auto&) { EXPECT_EQ(sim.Shutter("Cam"), 0); },
         {"event 5", "event 4 CARD0/DCIM/100TLX", "event 9 /CARD0/DCIM/100TLX/SIM00001.DCR"}, {}, {"update 9"}, {}},
        {"shutter into a new card folder", "name=Cam save=1",
         [](auto& sim, auto&) {
             EXPECT_EQ(sim.SetProperty("Cam", "storageFolderName", "\\DCIM\\200NEW"), 0);
             EXPECT_EQ(sim.Shutter("Cam"), 0);
         },
         {"event 1", "event 5", "event 4 CARD0/DCIM/200NEW", "event 9 /CARD0/DCIM/200NEW/SIM00001.DCR"}, {}, {}, {}},
        {"command 8", "name=Cam",
         [](auto&, auto& w) { EXPECT_EQ(w.s.q.SendCommand(w.camera, QLNX_COMMAND_TAKE_PICTURE), 0); },
         {"event 5", "event 9 /MEMORY/SIM00001.DCR"}, {"update 9"}, {}, {}},
        {"camera-side change and card removal", "name=Cam",
         [](auto& sim, auto&) {
             EXPECT_EQ(sim.SetProperty("Cam", "clockSec", "7"), 0);
             EXPECT_EQ(sim.SetProperty("Cam", "storageCardsPresent", "1"), 0);
         },
         {"event 1", "event 3"}, {}, {}, {"update 10"}},
        {"injected event and update", "name=Cam",
         [](auto& sim, auto&) {
             static const char path[] = "CARD0/DCIM/X";
             EXPECT_EQ(sim.Emit("Cam", 2, nullptr, 0), 0);
             EXPECT_EQ(sim.Emit("Cam", 4, path, 12), 0);
             EXPECT_EQ(sim.DirectoryUpdate("Cam", "/MEMORY", 1), 0);
         },
         {"event 2", "event 4 CARD0/DCIM/X"}, {"update 1"}, {}, {}},
        {"file added and removed", "name=Cam",
         [](auto& sim, auto&) {
             EXPECT_EQ(sim.AddFile("Cam", "/MEMORY/X.WAV", {1, 2}, true), 0);
             EXPECT_EQ(sim.RemoveFile("Cam", "/MEMORY/X.WAV"), 0);
         },
         {"event 9 /MEMORY/X.WAV", "event 10 /MEMORY/X.WAV"}, {"update 9", "update 10"}, {}, {}},
        {"camera removed", "name=Cam",
         [](auto& sim, auto&) { EXPECT_EQ(sim.RemoveCamera("Cam"), 0); }, {"event 100"}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w(GetParam(), c.camera);
        c.script(w.s.sim, w);
        EXPECT_TRUE(w.events.Texts().empty()) << "nothing arrives before the pump";
        w.s.sim.Pump();
        EXPECT_EQ(w.events.Texts(), c.events);
        EXPECT_EQ(w.recorders[0].Texts(), c.memory);
        EXPECT_EQ(w.recorders[1].Texts(), c.card);
        EXPECT_EQ(w.recorders[2].Texts(), c.root);
        const auto caller = std::this_thread::get_id();
        EXPECT_TRUE(w.events.AllOffThread(caller));
        EXPECT_TRUE(w.recorders[0].AllOffThread(caller));
    }
}

TEST_P(SimNotifications, TakePictureAnswersTheCameraStatuses) {
    struct Case {
        const char* camera;
        const char* fault;
        int32_t command;
        QLNXStatus expected;
    };
    const Case cases[] = {
        {"name=Cam save=1 cards=0", "", 8, QLNX_NO_CARD},
        {"name=Cam save=1 cardfull=1", "", 8, QLNX_CARD_FULL},
        {"name=Cam save=0 cardfull=1", "", 8, QLNX_OK},
        {"name=Cam maxmemory=1", "", 8, QLNX_OK},  // the first fits, see below
        {"name=Cam", "QLNXSendCommand:8=0x120000", 8, QLNX_CARD_FULL},
        {"name=Cam", "QLNXSendCommand:8=111@1", 8, QLNX_OK},
        {"name=Cam", "", 9, QLNX_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera + std::string(" ") + c.fault);
        Watched w(GetParam(), c.camera);
        if (*c.fault) {
            ASSERT_EQ(w.s.sim.Fault(c.fault), 0);
        }
        EXPECT_EQ(w.s.q.SendCommand(w.camera, c.command), c.expected);
        w.s.sim.Pump();
        EXPECT_EQ(w.events.Texts().size(), c.expected == QLNX_OK ? 2u : 0u) << "a refused shot makes no events";
    }
    Watched full(GetParam(), "name=Cam maxmemory=1 memory=JPG preview=1");
    EXPECT_EQ(full.s.q.SendCommand(full.camera, 8), 0);
    EXPECT_EQ(full.s.q.SendCommand(full.camera, 8), QLNX_CAMERA_MEMORY_FULL) << "the preview does not count";
    Watched faulted(GetParam(), "name=Cam");
    ASSERT_EQ(faulted.s.sim.Fault("QLNXSendCommand:8=111@1x1"), 0);
    EXPECT_EQ(faulted.s.q.SendCommand(faulted.camera, 8), 0);
    EXPECT_EQ(faulted.s.q.SendCommand(faulted.camera, 8), QLNX_BUSY);
    EXPECT_EQ(faulted.s.q.SendCommand(faulted.camera, 8), 0);
}

TEST_P(SimNotifications, CameraAddedAndGone) {
    SimSession s(GetParam());
    Recorder added;
    ASSERT_EQ(s.q.SetCameraAddedNotification(s.session, &Recorder::OnAdded, &added), 0);
    const QLNXRef camera = s.FirstCamera();
    ASSERT_EQ(s.sim.AddCamera("name=Second"), 0);
    s.sim.Pump();
    EXPECT_EQ(added.Texts(), (std::vector<std::string>{"added"}));
    ASSERT_EQ(s.sim.RemoveCamera("Cam"), 0);
    QLNXRef it = 0, ref = 0;
    EXPECT_EQ(s.q.SendCommand(camera, 8), QLNX_CAMERA_GONE);
    int32_t type = 0, count = 0;
    EXPECT_EQ(s.q.GetAttributeInfo(camera, QLNX_ATTR_CAMERA_NAME, &type, &count), QLNX_CAMERA_GONE);
    ASSERT_EQ(s.q.AllocCameraIterator(s.session, &it), 0);
    ASSERT_EQ(s.q.IteratorNext(it, &ref), 0);
    EXPECT_EQ(s.Text(ref, QLNX_ATTR_CAMERA_NAME), "Second");
    EXPECT_EQ(s.q.IteratorNext(it, &ref), QLNX_END_OF_ITERATION);
    EXPECT_EQ(s.q.FreeRef(camera), 0) << "a gone camera's reference can still be freed";
}

// Unregistering from another thread waits for the running callback.
struct Latch {
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false, release = false;
    std::atomic<bool> callbackReturned{false};
    std::atomic<bool> returnedEarly{false};
};

void HoldingCallback(int32_t, int32_t, const char*, int32_t, void* user) {
    auto* latch = static_cast<Latch*>(user);
    std::unique_lock<std::mutex> lock(latch->mutex);
    latch->entered = true;
    latch->cv.notify_all();
    latch->cv.wait(lock, [&] { return latch->release; });
    latch->callbackReturned = true;
}

TEST_P(SimNotifications, UnregisteringWaitsForARunningCallback) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    Latch latch;
    ASSERT_EQ(s.q.SetCameraEventNotification(camera, &HoldingCallback, &latch), 0);
    ASSERT_EQ(s.sim.Emit("Cam", 2, nullptr, 0), 0);
    auto pump = std::async(std::launch::async, [&] { s.sim.Pump(); });
    {
        std::unique_lock<std::mutex> lock(latch.mutex);
        latch.cv.wait(lock, [&] { return latch.entered; });
    }
    auto unregister = std::async(std::launch::async, [&] {
        const QLNXStatus status = s.q.SetCameraEventNotification(camera, nullptr, nullptr);
        if (!latch.callbackReturned) latch.returnedEarly = true;
        return status;
    });
    {
        std::lock_guard<std::mutex> lock(latch.mutex);
        latch.release = true;
    }
    latch.cv.notify_all();
    EXPECT_EQ(unregister.get(), 0);
    pump.get();
    EXPECT_FALSE(latch.returnedEarly) << "returned while the callback still ran";
    ASSERT_EQ(s.sim.Emit("Cam", 2, nullptr, 0), 0);
    s.sim.Pump();  // nothing may arrive: the latch would block the pump for good
}

struct SelfRemoving {
    simtest::Procs* q = nullptr;
    QLNXRef camera = 0;
    Recorder seen;
    QLNXStatus unregisterStatus = -1;
};

void RemoveSelf(int32_t event, int32_t, const char*, int32_t, void* user) {
    auto* self = static_cast<SelfRemoving*>(user);
    self->seen.Add("event " + std::to_string(event));
    self->unregisterStatus = self->q->SetCameraEventNotification(self->camera, nullptr, nullptr);
}

TEST_P(SimNotifications, UnregisteringInsideTheCallbackReturnsAtOnceAndEndsDelivery) {
    SimSession s(GetParam());
    SelfRemoving self;
    self.q = &s.q;
    self.camera = s.FirstCamera();
    ASSERT_EQ(s.q.SetCameraEventNotification(self.camera, &RemoveSelf, &self), 0);
    ASSERT_EQ(s.sim.Emit("Cam", 2, nullptr, 0), 0);
    ASSERT_EQ(s.sim.Emit("Cam", 3, nullptr, 0), 0);
    s.sim.Pump();
    EXPECT_EQ(self.seen.Texts(), (std::vector<std::string>{"event 2"}));
    EXPECT_EQ(self.unregisterStatus, 0);
}

void Throwing(void*, int32_t) { throw std::runtime_error("listener failed"); }

TEST_P(SimNotifications, AThrowingCallbackDoesNotStopDelivery) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    QLNXRef it = 0;
    ASSERT_EQ(s.q.AllocDirectoryIterator(s.Item(camera, "/MEMORY"), &it), 0);
    ASSERT_EQ(s.q.SetDirectoryUpdateNotification(it, &Throwing, nullptr), 0);
    Recorder events;
    ASSERT_EQ(s.q.SetCameraEventNotification(camera, &Recorder::OnEvent, &events), 0);
    ASSERT_EQ(s.sim.Shutter("Cam"), 0);
    s.sim.Pump();
    EXPECT_EQ(events.Texts().size(), 2u);
}

TEST_P(SimNotifications, FreeingADirectoryIteratorEndsItsUpdates) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    QLNXRef it = 0;
    Recorder updates;
    ASSERT_EQ(s.q.AllocDirectoryIterator(s.Item(camera, "/MEMORY"), &it), 0);
    ASSERT_EQ(s.q.SetDirectoryUpdateNotification(it, &Recorder::OnUpdate, &updates), 0);
    ASSERT_EQ(s.sim.Shutter("Cam"), 0);
    ASSERT_EQ(s.q.FreeRef(it), 0);
    s.sim.Pump();
    EXPECT_TRUE(updates.Texts().empty());
}

TEST_P(SimNotifications, AutomaticDeliverySendsAtOnceAndPumpOnlyWaits) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    Recorder events;
    ASSERT_EQ(s.q.SetCameraEventNotification(camera, &Recorder::OnEvent, &events), 0);
    s.sim.SetDelivery(true);
    ASSERT_EQ(s.sim.Shutter("Cam"), 0);
    s.sim.Pump();  // in automatic mode: returns once the thread is idle
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"event 5", "event 9 /MEMORY/SIM00001.DCR"}));
}

INSTANTIATE_TEST_SUITE_P(EveryDriver, SimNotifications, testing::ValuesIn(simtest::DriverModules()),
                         simtest::ModuleTestName);

}  // namespace
