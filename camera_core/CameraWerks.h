#pragma once
// The process-wide root of the camera model. It opens every camera driver family (the SDK,
// called in-process, and the three driver plug-ins), finds the connected cameras, keeps them
// in its camera list and polls them when the caller asks, once a second from the
// user-interface thread. It runs no timer or thread of its own.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <tethrix_sdk.h>
#include "camera_core/CameraList.h"
#include "camera_core/SavedPictureBook.h"
#include "foundation/BBPlugIn.h"
#include "foundation/OrxRef.h"
#include "platform/CriticalSection.h"

namespace TethrixCore {

class CameraWerks final {
public:
    // The family-open flags, in the order the application reads them.
    enum Family { kSdkFamily = 0, kGen3Family = 1, kBackFamily = 2, kGen4Family = 3 };

    // The root, made at the first call; null when it cannot be made (the next call tries again).
    static CameraWerks* GetInstance();
    // Closes every camera and family and deletes the root.
    static void DestroyInstance();
    // The root's camera list when a root exists, else null; never makes the root.
    static CameraEventCB* ExistingCameraList();
    // The root's book of pictures saved but left on their camera when a root exists, else
    // null; never makes the root.
    static SavedPictureBook* ExistingSavedPictures();

    // Closes every camera and family still open.
    ~CameraWerks();
    CameraWerks(const CameraWerks&) = delete;
    CameraWerks& operator=(const CameraWerks&) = delete;

    // Opens the third-generation, fourth-generation and back plug-ins, then the SDK. 10405 as
    // soon as a plug-in answers 109 (driver too old; later families stay unopened); 10400 when
    // neither the SDK nor any plug-in opened; 10401 when any family did not open (the others
    // stay open and usable).
    virtual void OpenDriver();
    virtual void CloseDriver();
    // Adds every newly connected camera, opened, to the list; never removes one (a camera
    // leaves only through its own removal event). 10402 when the list is empty afterwards.
    virtual void UpdateCameraList();
    // Polls every listed camera once. 10402 when none is listed; a camera that leaves during
    // the tick shortens the tick's copy, and the tick ends with that copy's 10201.
    void PollCameraList();

    // The camera-added notification of every plug-in; runs on the plug-in's thread.
    static void OnCameraAdded(void* user);

    CameraList& GetCameraList() { return list_; }
    bool IsFamilyOpen(Family family) const { return familyOpen_[family]; }

private:
    CameraWerks() = default;

    void OpenPlugInFamily(size_t index, bool& pluginOpened);
    void EndSession(size_t index);
    void OpenSdk(bool pluginOpened);
    void ClosePlugInFamily(size_t index);
    void AddPlugInCameras(size_t index);
    void AddSdkCameras();
    std::map<std::string, SdkSourceDescriptor> FindTLXCamera();
    // Opens the camera and lists it; a camera that fails either is closed and dropped.
    void OpenAndList(const OrxRef<Camera>& camera);

    CameraList list_;
    SavedPictureBook savedPictures_;
    // Third-generation bodies, fourth-generation bodies, digital back.
    std::array<OrxRef<PictavelCore::BBPlugIn>, 3> plugins_;
    std::array<QLNXRef, 3> sessions_{};
    // SDK, third generation, digital back, fourth generation.
    std::array<bool, 4> familyOpen_{};
    std::array<QLNXRef, 3> iterators_{};
    Platform::CriticalSection rootLock_;
    // Set by the plug-ins' threads without a lock, so a plug-in that serialises its calls
    // with its notifications cannot deadlock against UpdateCameraList.
    std::atomic<bool> cameraChanged_{true};
};

}  // namespace TethrixCore
