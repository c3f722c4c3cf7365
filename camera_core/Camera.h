#pragma once
// One connected camera as the user interface sees it. It holds what both camera families
// share (name, listeners, card root folder, property list) and implements what works the same
// for both: the clock through "clockSec", property lookup, listener registration and the
// storage-card test. The families supply the driver side.
#include <cstdint>
#include <string>
#include <vector>

#include "camera_core/AbstractFolder.h"
#include "camera_core/CameraEventCB.h"
#include "camera_core/FanOut.h"
#include "camera_core/Property.h"
#include "foundation/OrxMutex.h"
#include "foundation/OrxRef.h"
#include "foundation/OrxRefCount.h"

namespace TethrixCore {

class CaptureManager;

class Camera : public OrxRefCount<OrxMutex> {
public:
    ~Camera() override = default;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    virtual void TakePicture() {}
    // The camera clock in seconds since 1970. 10008 without a readable "clockSec"; SetTime
    // gives 10012 when the value is refused and 10013 when it cannot be applied.
    virtual void SetTime(int32_t seconds);
    virtual int32_t GetTime();
    virtual std::string GetName() const { return name_; }
    virtual std::string GetModelName() { return std::string(); }
    virtual std::string GetFirmwareVersion() { return std::string(); }
    virtual OrxRef<AbstractFolder> GetRootFolder() { return rootFolder_; }
    virtual void GetFirstFolder(OrxRef<AbstractFolder>& folder) = 0;
    virtual std::string GetCurrentFolder() { return std::string(); }
    virtual void SetCurrentFolder(const std::string& path) { (void)path; }
    virtual void AddCameraEventCB(CameraEventCB* listener) { listeners_.Add(listener); }
    virtual void RemoveCameraEventCB(CameraEventCB* listener) { listeners_.Remove(listener); }
    virtual void OpenCamera() = 0;
    // Ends the driver side; a closed camera does nothing.
    virtual void CloseCamera() = 0;
    // Turns what the driver reported since the last poll into listener calls.
    virtual void Poll() = 0;
    // The first property of the list whose key equals `key` byte for byte; null when none does.
    virtual OrxRef<Property> GetProperty(const std::string& key);
    virtual std::vector<OrxRef<Property>> GetPropertyList() { return properties_; }
    virtual void EnableSaveToCard(bool enable) = 0;
    virtual void EnableFastPreview(bool enable) { (void)enable; }
    virtual std::string GetMemoryFileType() { return std::string(); }
    // "storageCardsPresent" when the camera has it; else 1 when the root holds a "CARD0".
    virtual int32_t IsStorageCardPresent();
    virtual void EnableNewImageList(bool enable) { (void)enable; }
    // A new capture session of this camera; null for a camera that takes pictures without one.
    virtual OrxRef<CaptureManager> CreateCaptureManager();
    virtual bool HasCaptureManager() { return false; }
    virtual bool SupportsFastPreview() { return false; }
    virtual bool HasPlugInDriver() { return false; }
    // Whether card folders nest below the card's picture folders (the plug-in cameras), or
    // lie one level below each card (the SDK's cameras).
    virtual bool HasFolderHierarchy() { return HasPlugInDriver(); }
    virtual bool HasDcfSystem() { return false; }
    virtual bool IsFirmwareUpdateRecommended() { return false; }
    virtual void LoadPropertyList() = 0;

protected:
    explicit Camera(std::string name = std::string());

    // The removal of the camera: the root's camera list hears OnCameraRemoved first; then,
    // over one copy of the listeners that skips the root's list, every other listener hears
    // OnCameraRemoving (when `removingPass`) and afterwards OnCameraRemoved. The camera holds
    // itself meanwhile, since the list may drop the last other hold.
    void RaiseRemoval(bool removingPass);
    // Lets go of the property that GetTime keeps.
    void ReleaseClockProperty() { clockProperty_.Release(); }

    std::string name_;
    FanOut<CameraEventCB> listeners_;
    OrxRef<AbstractFolder> rootFolder_;
    std::vector<OrxRef<Property>> properties_;

private:
    OrxRef<Property> clockProperty_;
};

}  // namespace TethrixCore
