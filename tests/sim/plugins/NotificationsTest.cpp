// Notifications of the simulated plug-ins: what each script delivers, in which order, on
// which thread; unregistering.
#include <atomic>
#include <condition_variable>
#include <future>
#include <set>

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
        cardIt = Watch("/" + simtest::ShootingFolder(module));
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
    const std::string folder = simtest::ShootingFolder(GetParam());
    const std::string newFolder = simtest::ShootingFolder(GetParam(), "200NEW");
    const std::string newName = GetParam() == "TLXGen4Body.dll" ? "\\DCIM\\200NEW" : "200NEW";
    struct Case {
        const char* name;
        const char* camera;
        std::function<void(qlnxsim::SimPlugin&, Watched&)> script;
        V events, memory, card, root;
    };
    const Case cases[] = {
        {"shutter into memory with a preview",
         "name=Cam memory=JPG preview=1",
         [](auto& sim, auto&) { EXPECT_EQ(sim.Shutter("Cam"), 0); },
         {"event 5", "event 9 /MEMORY/SIM00001.DCR", "event 9 /MEMORY/SIM00001.JPG"},
         {"update 9", "update 9"},
         {},
         {}},
        {"shutter onto the card",
         "name=Cam save=1",
         [](auto& sim, auto&) { EXPECT_EQ(sim.Shutter("Cam"), 0); },
         {"event 5", "event 4 " + folder, "event 9 /" + folder + "/SIM00001.DCR"},
         {},
         {"update 9"},
         {}},
        {"shutter into a new card folder",
         "name=Cam save=1",
         [&](auto& sim, auto&) {
             EXPECT_EQ(sim.SetProperty("Cam", "storageFolderName", newName), 0);
             EXPECT_EQ(sim.Shutter("Cam"), 0);
         },
         {"event 1", "event 5", "event 4 " + newFolder, "event 9 /" + newFolder + "/SIM00001.DCR"},
         {},
         {},
         {}},
        {"command 8",
         "name=Cam",
         [](auto&, auto& w) { EXPECT_EQ(w.s.q.SendCommand(w.camera, QLNX_COMMAND_TAKE_PICTURE), 0); },
         {"event 5", "event 9 /MEMORY/SIM00001.DCR"},
         {"update 9"},
         {},
         {}},
        {"camera-side change and card removal",
         "name=Cam",
         [](auto& sim, auto&) {
             EXPECT_EQ(sim.SetProperty("Cam", "clockSec", "7"), 0);
             EXPECT_EQ(sim.SetProperty("Cam", "storageCardsPresent", "1"), 0);
         },
         {"event 1", "event 3"},
         {},
         {},
         {"update 10"}},
        {"injected event and update",
         "name=Cam",
         [](auto& sim, auto&) {
             static const char path[] = "CARD0/DCIM/X";
             EXPECT_EQ(sim.Emit("Cam", 2, nullptr, 0), 0);
             EXPECT_EQ(sim.Emit("Cam", 4, path, 12), 0);
             EXPECT_EQ(sim.DirectoryUpdate("Cam", "/MEMORY", 1), 0);
         },
         {"event 2", "event 4 CARD0/DCIM/X"},
         {"update 1"},
         {},
         {}},
        {"file added and removed",
         "name=Cam",
         [](auto& sim, auto&) {
             EXPECT_EQ(sim.AddFile("Cam", "/MEMORY/X.WAV", {1, 2}, true), 0);
             EXPECT_EQ(sim.RemoveFile("Cam", "/MEMORY/X.WAV"), 0);
         },
         {"event 9 /MEMORY/X.WAV", "event 10 /MEMORY/X.WAV"},
         {"update 9", "update 10"},
         {},
         {}},
        {"camera removed",
         "name=Cam",
         [](auto& sim, auto&) { EXPECT_EQ(sim.RemoveCamera("Cam"), 0); },
         {"event 100"},
         {},
         {},
         {}},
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

// A callback held on a latch until the test lets it go; counts every call.
struct Held {
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false, release = false;
    std::atomic<int> calls{0};
    std::atomic<bool> returned{false};
    std::function<void()> inside;  // runs first, on the plug-in's thread

    void Enter() {
        ++calls;
        if (inside) inside();
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        returned = true;
    }
    void WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return entered; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        cv.notify_all();
    }
    static void OnEvent(int32_t, int32_t, const char*, int32_t, void* user) { static_cast<Held*>(user)->Enter(); }
    static void OnUpdate(void* user, int32_t) { static_cast<Held*>(user)->Enter(); }
};

// Freeing the registration's reference and terminating its session unregister as a null
// function does: they return only once the running callback has returned, and nothing of that
// registration arrives afterwards.
TEST_P(SimNotifications, EveryWayOfUnregisteringWaitsForTheRunningCallback) {
    enum class Way { FreeCamera, FreeDirectoryIterator, Terminate };
    for (const Way way : {Way::FreeCamera, Way::FreeDirectoryIterator, Way::Terminate}) {
        SCOPED_TRACE(static_cast<int>(way));
        SimSession s(GetParam());
        QLNXRef other = 0;  // keeps the module's thread alive: only the unregistration may wait
        ASSERT_EQ(s.q.Initialize(QLNX_MODE_IMAGES, &other), 0);
        const QLNXRef camera = s.FirstCamera();
        Held held;
        QLNXRef it = 0;
        std::function<void()> trigger;
        if (way == Way::FreeDirectoryIterator) {
            ASSERT_EQ(s.q.AllocDirectoryIterator(s.Item(camera, "/MEMORY"), &it), 0);
            ASSERT_EQ(s.q.SetDirectoryUpdateNotification(it, &Held::OnUpdate, &held), 0);
            trigger = [&] { EXPECT_EQ(s.sim.DirectoryUpdate("Cam", "/MEMORY", QLNX_DIR_CHILD_ADDED), 0); };
        } else {
            ASSERT_EQ(s.q.SetCameraEventNotification(camera, &Held::OnEvent, &held), 0);
            trigger = [&] { EXPECT_EQ(s.sim.Emit("Cam", 2, nullptr, 0), 0); };
        }
        trigger();
        auto pump = std::async(std::launch::async, [&] { s.sim.Pump(); });
        held.WaitEntered();
        auto unregister = std::async(std::launch::async, [&] {
            QLNXStatus status = -1;
            switch (way) {
                case Way::FreeCamera:
                    status = s.q.FreeRef(camera);
                    break;
                case Way::FreeDirectoryIterator:
                    status = s.q.FreeRef(it);
                    break;
                case Way::Terminate:
                    status = s.q.Terminate(s.session);
                    break;
            }
            return std::make_pair(status, held.returned.load());
        });
        held.Release();
        const auto [status, callbackHadReturned] = unregister.get();
        pump.get();
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(callbackHadReturned) << "returned while the callback still ran";
        if (way == Way::Terminate) s.session = 0;
        trigger();
        s.sim.Pump();
        EXPECT_EQ(held.calls, 1) << "a call after the unregistration";
        EXPECT_EQ(s.q.Terminate(other), 0);
    }
}

// The last session ended from inside a callback: the call returns at once, the pump still waits
// for that callback, and the stopped thread never delivers again, even when a new session
// starts a new thread meanwhile. The module then unloads with no thread of its own left.
TEST_P(SimNotifications, TheLastSessionEndedInsideACallbackStopsTheThreadForGood) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    Held held;
    std::atomic<QLNXStatus> terminated{-1};
    const QLNXRef first = s.session;
    held.inside = [&] {
        if (held.calls == 1) terminated = s.q.Terminate(first);
    };
    ASSERT_EQ(s.q.SetCameraEventNotification(camera, &Held::OnEvent, &held), 0);
    ASSERT_EQ(s.sim.Emit("Cam", 2, nullptr, 0), 0);
    auto pump = std::async(std::launch::async, [&] {
        s.sim.Pump();
        return held.returned.load();
    });
    held.WaitEntered();
    s.session = 0;
    EXPECT_EQ(terminated, 0) << "terminate returns at once inside a callback";
    EXPECT_EQ(s.sim.LiveSessions(), 0);
    EXPECT_EQ(pump.wait_for(std::chrono::milliseconds(10)), std::future_status::timeout)
        << "the pump returned while a callback still ran";

    ASSERT_EQ(s.q.Initialize(QLNX_MODE_CAMERAS, &s.session), 0);
    Recorder events;
    ASSERT_EQ(s.q.SetCameraEventNotification(s.FirstCamera(), &Recorder::OnEvent, &events), 0);
    held.Release();
    EXPECT_TRUE(pump.get());

    constexpr int kEvents = 40;
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(s.sim.Emit("Cam", i % 2 ? 1 : 3, nullptr, 0), 0);
    s.sim.Pump();
    std::vector<std::string> expected;
    for (int i = 0; i < kEvents; ++i) expected.push_back(i % 2 ? "event 1" : "event 3");
    EXPECT_EQ(events.Texts(), expected);
    std::set<std::thread::id> threads;
    for (const auto& call : events.calls) threads.insert(call.thread);
    EXPECT_EQ(threads.size(), 1u) << "one delivery thread";
    EXPECT_EQ(held.calls, 1);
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
