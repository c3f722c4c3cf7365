#pragma once
// One simulated plug-in module, its entry points, a session and recorders for its callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/client/SimPlugin.h"

namespace simtest {

struct Procs {
    QLNXInitializeProc Initialize;
    QLNXTerminateProc Terminate;
    QLNXFreeRefProc FreeRef;
    QLNXGetAttributeInfoProc GetAttributeInfo;
    QLNXGetAttributeValueProc GetAttributeValue;
    QLNXSetAttributeValueProc SetAttributeValue;
    QLNXSetCameraAddedNotificationProc SetCameraAddedNotification;
    QLNXAllocCameraIteratorProc AllocCameraIterator;
    QLNXAllocPropertyIteratorProc AllocPropertyIterator;
    QLNXAllocDirectoryIteratorProc AllocDirectoryIterator;
    QLNXIteratorResetProc IteratorReset;
    QLNXIteratorNextProc IteratorNext;
    QLNXSendCommandProc SendCommand;
    QLNXSetCameraEventNotificationProc SetCameraEventNotification;
    QLNXSetDirectoryUpdateNotificationProc SetDirectoryUpdateNotification;
    QLNXAllocDirItemByPathProc AllocDirItemByPath;
    QLNXDeleteDirItemProc DeleteDirItem;
    QLNXAllocIORefProc AllocIORef;
    QLNXAllocIORefFromPtrProc AllocIORefFromPtr;
    QLNXReadProc Read;

    explicit Procs(const qlnxsim::SimPlugin& sim)
        : Initialize(sim.Entry<QLNXInitializeProc>("QLNXInitialize")),
          Terminate(sim.Entry<QLNXTerminateProc>("QLNXTerminate")),
          FreeRef(sim.Entry<QLNXFreeRefProc>("QLNXFreeRef")),
          GetAttributeInfo(sim.Entry<QLNXGetAttributeInfoProc>("QLNXGetAttributeInfo")),
          GetAttributeValue(sim.Entry<QLNXGetAttributeValueProc>("QLNXGetAttributeValue")),
          SetAttributeValue(sim.Entry<QLNXSetAttributeValueProc>("QLNXSetAttributeValue")),
          SetCameraAddedNotification(sim.Entry<QLNXSetCameraAddedNotificationProc>("QLNXSetCameraAddedNotification")),
          AllocCameraIterator(sim.Entry<QLNXAllocCameraIteratorProc>("QLNXAllocCameraIterator")),
          AllocPropertyIterator(sim.Entry<QLNXAllocPropertyIteratorProc>("QLNXAllocPropertyIterator")),
          AllocDirectoryIterator(sim.Entry<QLNXAllocDirectoryIteratorProc>("QLNXAllocDirectoryIterator")),
          IteratorReset(sim.Entry<QLNXIteratorResetProc>("QLNXIteratorReset")),
          IteratorNext(sim.Entry<QLNXIteratorNextProc>("QLNXIteratorNext")),
          SendCommand(sim.Entry<QLNXSendCommandProc>("QLNXSendCommand")),
          SetCameraEventNotification(sim.Entry<QLNXSetCameraEventNotificationProc>("QLNXSetCameraEventNotification")),
          SetDirectoryUpdateNotification(
              sim.Entry<QLNXSetDirectoryUpdateNotificationProc>("QLNXSetDirectoryUpdateNotification")),
          AllocDirItemByPath(sim.Entry<QLNXAllocDirItemByPathProc>("QLNXAllocDirItemByPath")),
          DeleteDirItem(sim.Entry<QLNXDeleteDirItemProc>("QLNXDeleteDirItem")),
          AllocIORef(sim.Entry<QLNXAllocIORefProc>("QLNXAllocIORef")),
          AllocIORefFromPtr(sim.Entry<QLNXAllocIORefFromPtrProc>("QLNXAllocIORefFromPtr")),
          Read(sim.Entry<QLNXReadProc>("QLNXRead")) {}
};

// What the callbacks saw, with the thread each ran on.
struct Recorder {
    struct Call {
        std::string what;  // "event 9 /MEMORY/X.DCR", "update 9", "added"
        std::thread::id thread;
    };
    std::mutex mutex;
    std::vector<Call> calls;

    void Add(std::string what) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({std::move(what), std::this_thread::get_id()});
    }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.what);
        return out;
    }
    bool AllOffThread(std::thread::id caller) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::none_of(calls.begin(), calls.end(), [&](const Call& c) { return c.thread == caller; });
    }

    static void OnEvent(int32_t event, int32_t, const char* path, int32_t length, void* user) {
        std::string text = "event " + std::to_string(event);
        if (path && length > 0) text += " " + std::string(path, static_cast<size_t>(length));
        static_cast<Recorder*>(user)->Add(text);
    }
    static void OnUpdate(void* user, int32_t code) {
        static_cast<Recorder*>(user)->Add("update " + std::to_string(code));
    }
    static void OnAdded(void* user) { static_cast<Recorder*>(user)->Add("added"); }
};

// A fresh module instance with one camera "Cam" and one session.
class SimSession {
public:
    explicit SimSession(const std::string& module, const std::string& camera = "name=Cam") : sim(module), q(sim) {
        sim.Reset();
        if (!camera.empty()) {
            EXPECT_EQ(sim.AddCamera(camera), 0);
        }
        EXPECT_EQ(q.Initialize(QLNX_MODE_CAMERAS, &session), 0);
    }
    ~SimSession() {
        if (session) q.Terminate(session);
    }

    // The first camera of a fresh camera iterator.
    QLNXRef FirstCamera() {
        QLNXRef it = 0, camera = 0;
        EXPECT_EQ(q.AllocCameraIterator(session, &it), 0);
        EXPECT_EQ(q.IteratorNext(it, &camera), 0);
        q.FreeRef(it);
        return camera;
    }
    QLNXRef Item(QLNXRef camera, const std::string& path) {
        QLNXRef item = 0;
        EXPECT_EQ(q.AllocDirItemByPath(camera, path.c_str(), &item), 0) << path;
        return item;
    }
    std::string Text(QLNXRef ref, int32_t id) {
        int32_t type = 0, count = 0;
        if (q.GetAttributeInfo(ref, id, &type, &count) != 0) return "<none>";
        std::string text(static_cast<size_t>(count) + 1, '\0');
        int32_t room = count + 1;
        if (q.GetAttributeValue(ref, id, &room, text.data()) != 0) return "<none>";
        text.resize(static_cast<size_t>(room));
        return text;
    }
    int32_t Int(QLNXRef ref, int32_t id) {
        int32_t value = -12345, count = 1;
        EXPECT_EQ(q.GetAttributeValue(ref, id, &count, &value), 0) << id;
        return value;
    }

    qlnxsim::SimPlugin sim;
    Procs q;
    QLNXRef session = 0;
};

inline const std::vector<std::string>& DriverModules() {
    static const std::vector<std::string> modules{"TLXGen3Body.dll", "TLXGen4Body.dll", "TLXOmniBack.dll"};
    return modules;
}

// The card folder a body shoots into at first, without the leading "/": below DCIM on the DCF
// body (the fourth generation), on the card itself on the others.
inline std::string ShootingFolder(const std::string& module, const std::string& leaf = "100TLX") {
    return module == "TLXGen4Body.dll" ? "CARD0/DCIM/" + leaf : "CARD0/" + leaf;
}

inline std::string ModuleTestName(const testing::TestParamInfo<std::string>& info) {
    return info.param.substr(0, info.param.find('.'));
}

}  // namespace simtest
