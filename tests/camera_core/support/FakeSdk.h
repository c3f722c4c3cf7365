#pragma once
// A scripted SDK behind the core's SDK table, installed while it lives. It enumerates the
// IEEE-1394 cameras it was given as 480-byte descriptors, opens and closes their sources, and
// delivers queued camera events inside DCFindFirstCamera through the event callback and user
// data that the descriptor carried into DCOpenSource. Any call can be scripted to answer a
// status instead of doing its work; calls it does not serve answer 0x5305.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "camera_core/SdkApi.h"

namespace coretest {

class FakeSdk {
public:
    struct Camera {
        std::string name;          // the second identification text (offset 62)
        int32_t modelId = 1;
        std::string firmware = "1.0.0";
        int32_t openStatus = 0;    // what DCOpenSource answers for this camera
    };

    FakeSdk();
    ~FakeSdk();
    FakeSdk(const FakeSdk&) = delete;
    FakeSdk& operator=(const FakeSdk&) = delete;

    // Cameras are enumerated in the order they were added.
    void AddCamera(Camera camera);
    void RemoveAllCameras() { cameras_.clear(); }
    // The next `times` calls of `function` ("DCOpenDriver", ...) answer `status` and do nothing
    // else; times 0: every call from now on.
    void Script(const std::string& function, int32_t status, int32_t times = 1);
    // An event for the open source of the named camera, delivered inside the next DCFindFirstCamera.
    void QueueEvent(const std::string& camera, int32_t type);

    int32_t Calls(const std::string& function) const;
    // One line per call: the function, then the camera it named where there is one.
    const std::vector<std::string>& CallLog() const { return log_; }
    int32_t OpenSources() const { return static_cast<int32_t>(sources_.size()); }
    int32_t DriverOpenCount() const { return openCount_; }
    // The descriptor of every DCFindFirstCamera call, as it arrived.
    const std::vector<SdkSourceDescriptor>& SearchDescriptors() const { return searches_; }

private:
    static FakeSdk& Self();
    bool Scripted(const std::string& function, int32_t& status);
    void Log(const std::string& function, const SdkSourceDescriptor* descriptor = nullptr);
    void Fill(SdkSourceDescriptor& descriptor, size_t index) const;
    void DeliverEvents();

    static int32_t OpenDriver(const SdkVersionRecord* version, uint32_t flags);
    static int32_t CloseDriver();
    static int32_t FindFirstCamera(SdkSourceDescriptor* camera);
    static int32_t FindNextCamera(SdkSourceDescriptor* camera);
    static int32_t OpenSource(SdkSourceDescriptor* source);
    static int32_t CloseSource(SdkSourceDescriptor* source);

    TethrixCore::SdkApi api_;
    const TethrixCore::SdkApi* previous_ = nullptr;
    std::vector<Camera> cameras_;
    std::map<std::string, std::deque<int32_t>> scripts_;
    std::map<std::string, int32_t> everyCall_;
    std::vector<std::pair<std::string, int32_t>> events_;
    std::map<std::string, int32_t> calls_;
    std::vector<std::string> log_;
    std::vector<SdkSourceDescriptor> searches_;
    std::map<uint32_t, SdkSourceDescriptor> sources_;
    uint32_t nextHandle_ = 0x10000;
    int32_t openCount_ = 0;
};

}  // namespace coretest
