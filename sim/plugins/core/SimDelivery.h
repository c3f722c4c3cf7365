#pragma once
// The module's delivery thread and the registrations it calls. Notifications queue until a
// pump (manual mode) or go out at once (auto mode); they always run on this thread, in order.
// Unregistering waits for a running callback of that registration, except from inside one.
// The thread lives while at least one session does; it is always joined before the module
// unloads, even when the last session ended from inside one of its own callbacks.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/core/SimNode.h"

namespace qlnxsim {

enum class RegistrationKind { CameraAdded, CameraEvent, DirectoryUpdate };

struct SimRegistration {
    RegistrationKind kind = RegistrationKind::CameraAdded;
    QLNXRef owner = 0;  // the session, camera reference or directory iterator
    QLNXRef session = 0;
    int32_t camera = 0;               // device id, for camera events
    std::shared_ptr<SimNode> folder;  // for directory updates
    QLNXCameraAddedFn added = nullptr;
    QLNXCameraEventFn event = nullptr;
    QLNXDirectoryUpdateFn update = nullptr;
    void* user = nullptr;
};

class SimDelivery {
public:
    SimDelivery() = default;
    ~SimDelivery();
    SimDelivery(const SimDelivery&) = delete;
    SimDelivery& operator=(const SimDelivery&) = delete;

    // A session begins: the first one starts the thread.
    void Acquire();
    // A session ends: the last one stops the thread, drops the queued notifications and joins
    // the thread once its running callback has returned. Called from inside a callback, the
    // thread ends when that callback returns and is joined later (by the next last release or
    // at unload), so it never runs on as a second delivery thread.
    void Release();
    // The module unloads: stops and joins every delivery thread, whatever the session count.
    void Shutdown();

    void SetAutomatic(bool automatic);
    // Hands every queued notification to the thread and returns once the last callback has
    // returned (one still running after the thread was stopped included). From a delivery
    // thread itself it only hands them over.
    void Pump();
    void DropQueued();

    uint64_t Register(SimRegistration registration);
    // Waits for a running callback of the registration unless called from the delivery thread.
    void Unregister(uint64_t id);
    // The registrations of `owner`, or of the session `session` (any owner).
    std::vector<uint64_t> RegistrationsOf(QLNXRef owner);
    std::vector<uint64_t> RegistrationsOfSession(QLNXRef session);

    void PostCameraAdded();
    // `path` is copied; with `raw` the pointer and length go out exactly as given.
    void PostCameraEvent(int32_t camera, int32_t event, int32_t word, const std::string& path);
    void PostRawCameraEvent(int32_t camera, int32_t event, int32_t word, const char* pointer, int32_t length);
    void PostDirectoryUpdate(const SimNode* folder, int32_t code);

    bool OnDeliveryThread();

private:
    // Caller holds mutex_.
    bool OnDeliveryThreadLocked() const;
    struct Note {
        uint64_t registration = 0;
        int32_t event = 0;
        int32_t word = 0;
        std::string path;
        bool raw = false;
        const char* rawPointer = nullptr;
        int32_t rawLength = 0;
    };

    void Post(Note note);
    void PostToCameraListeners(int32_t camera, const Note& note);
    void Loop(uint64_t generation);
    void Deliver(const Note& note, const SimRegistration& reg);
    // Caller holds mutex_: ends the current thread's generation and retires the thread.
    void StopLocked();
    // Joins every retired thread but the caller's own, which stays retired.
    void JoinRetired();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::thread thread_;
    std::vector<std::thread> retired_;  // stopped, not joined yet
    uint64_t generation_ = 0;           // a thread delivers only while its generation is current
    int32_t users_ = 0;                 // live sessions
    bool running_ = false;
    // A module nobody scripts (the program's) delivers at once; QLNXSim_Reset makes it manual.
    bool automatic_ = true;
    std::deque<Note> pending_;      // manual mode: waiting for a pump
    std::deque<Note> ready_;        // handed to the thread
    std::multiset<uint64_t> busy_;  // registrations whose callbacks run now
    uint64_t nextId_ = 1;
    std::map<uint64_t, SimRegistration> registrations_;
    // The delivery threads running now, a retired one still inside a callback included. No
    // thread_local: a module's dynamic TLS would outlive its unloading in the sanitizers' view.
    std::set<std::thread::id> deliveryThreads_;
};

}  // namespace qlnxsim
