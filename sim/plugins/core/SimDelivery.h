#pragma once
// The module's delivery thread and the registrations it calls. Notifications queue until a
// pump (manual mode) or go out at once (auto mode); they always run on this thread, in order.
// Unregistering waits for a running callback of that registration, except from inside one.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/core/SimNode.h"

namespace qlnxsim {

enum class RegistrationKind { CameraAdded, CameraEvent, DirectoryUpdate };

struct SimRegistration {
    RegistrationKind kind = RegistrationKind::CameraAdded;
    QLNXRef owner = 0;    // the session, camera reference or directory iterator
    QLNXRef session = 0;
    int32_t camera = 0;   // device id, for camera events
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

    void Start();
    // Joins the thread (detaches it when called on the thread itself); queued notifications are dropped.
    void Stop();
    bool Running();

    void SetAutomatic(bool automatic);
    // Hands every queued notification to the thread and returns once the last callback has
    // returned. From the delivery thread itself it only hands them over.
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
    void Loop();
    void Deliver(const Note& note, const SimRegistration& reg);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::thread thread_;
    std::thread::id threadId_;
    bool running_ = false;
    bool stop_ = false;
    bool automatic_ = false;
    std::deque<Note> pending_;  // manual mode: waiting for a pump
    std::deque<Note> ready_;    // handed to the thread
    uint64_t busyWith_ = 0;     // registration whose callback runs now
    bool delivering_ = false;
    uint64_t nextId_ = 1;
    std::map<uint64_t, SimRegistration> registrations_;
};

}  // namespace qlnxsim
