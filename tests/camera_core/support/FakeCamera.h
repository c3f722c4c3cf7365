#pragma once
// Test cameras for the core's base: a scripted camera, one that holds plug-in references as a
// plug-in camera does, and one that opens an SDK source and records the SDK's events.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "camera_core/Camera.h"
#include "camera_core/CameraFactories.h"

namespace coretest {

class FakeCamera : public TethrixCore::Camera {
public:
    explicit FakeCamera(std::string name);

    void OpenCamera() override;
    void CloseCamera() override;
    void Poll() override;
    void GetFirstFolder(OrxRef<TethrixCore::AbstractFolder>& folder) override;
    void EnableSaveToCard(bool enable) override { (void)enable; }
    void LoadPropertyList() override {}

    void AddProperty(const OrxRef<TethrixCore::Property>& property) { properties_.push_back(property); }
    void SetRootFolder(const OrxRef<TethrixCore::AbstractFolder>& folder) { rootFolder_ = folder; }
    // The removal of the camera as a plug-in camera (with OnCameraRemoving) or an SDK camera.
    void RaiseRemovalNow(bool removingPass) { RaiseRemoval(removingPass); }
    // The next poll raises the removal.
    void RemoveAtNextPoll(bool removingPass = true) {
        removeAtNextPoll_ = true;
        removingPass_ = removingPass;
    }

    // Scripts: OpenCamera throws this code after onOpen ran (0: it succeeds).
    int32_t openError = 0;
    std::function<void()> onOpen;
    std::function<void()> onPoll;

    int32_t opens = 0;
    int32_t closes = 0;
    int32_t polls = 0;
    bool isOpen = false;

protected:
    // What a family holds of its driver; closing runs at every CloseCamera and lets go only of
    // what is still held.
    virtual void OpenDriverSide() {}
    virtual void CloseDriverSide() {}

private:
    bool removeAtNextPoll_ = false;
    bool removingPass_ = true;
};

// Holds its camera reference and, once open, a property iterator, as a plug-in camera does;
// closing frees both once.
class FakePlugInCamera : public FakeCamera {
public:
    explicit FakePlugInCamera(const TethrixCore::PlugInCameraArgs& args);
    ~FakePlugInCamera() override;

    const TethrixCore::PlugInCameraArgs& Args() const { return args_; }

protected:
    void OpenDriverSide() override;
    void CloseDriverSide() override;

private:
    TethrixCore::PlugInCameraArgs args_;
    QLNXRef properties_ = 0;
};

// Opens an SDK source with its event callback in the descriptor, and records the events.
class FakeSdkCamera : public FakeCamera {
public:
    explicit FakeSdkCamera(const SdkSourceDescriptor& descriptor);
    ~FakeSdkCamera() override;

    const SdkSourceDescriptor& Record() const { return record_; }
    std::vector<int32_t> events;

protected:
    void OpenDriverSide() override;
    void CloseDriverSide() override;

private:
    static int32_t OnSdkEvent(int32_t type, void* user);

    SdkSourceDescriptor record_;
};

}  // namespace coretest
