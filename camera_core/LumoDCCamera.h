#pragma once
// A camera served by a driver plug-in: the IEEE-1394 bodies and the digital back. It reads its
// identity as numbered attributes, builds its properties from the plug-in's property iterator
// and its card folders from the plug-in's directory items, and takes pictures with command 8.
//
// The plug-in reports what happens on the camera on its own thread. That notification only
// sets flags and appends paths to four queues, each behind its own lock; Poll, on the
// user-interface thread, turns them into listener calls in a fixed order, with no lock held
// while a listener runs.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "camera_core/Camera.h"
#include "camera_core/EventPathQueue.h"
#include "foundation/BBPlugIn.h"
#include "foundation/OrxRef.h"

namespace TethrixCore {

class LumoDCCamera : public Camera {
public:
    // Owns `camera` (the reference the family's camera iterator delivered) from now on. The
    // camera does not talk to the plug-in until OpenCamera.
    LumoDCCamera(const OrxRef<PictavelCore::BBPlugIn>& plugin, QLNXRef session, std::string name, QLNXRef camera,
                 int32_t driverKind);
    // Closes the camera when nobody did, so that no plug-in reference and no registration of
    // this object outlives it.
    ~LumoDCCamera() override;

    // Command 8. The picture itself arrives later as a new file. 10000 card full, 10016 camera
    // memory full, 10017 no card, 10004 any other refusal.
    void TakePicture() override;
    // Attributes 502 and 503; empty when they cannot be read.
    std::string GetModelName() override;
    std::string GetFirmwareVersion() override;
    // The first card folder other than "MEMORY", which then listens to this camera. 10602.
    void GetFirstFolder(OrxRef<AbstractFolder>& folder) override;
    // From "storageCard" and "storageFolderName": "\CARD0\100TLX", or only the folder's name
    // on a camera with DCF. 10008, 10009.
    std::string GetCurrentFolder() override;
    // Writes "storageCard" and "storageFolderName". 10008 to 10013.
    void SetCurrentFolder(const std::string& path) override;
    // Property list, root folder and the camera-event notification. 10600, 10601, 10403 and
    // the errors of LoadPropertyList; a camera that is not bound does nothing.
    void OpenCamera() override;
    // Unregisters the camera-event notification first, then lets go of everything the camera
    // holds of the plug-in. A closed camera does nothing.
    void CloseCamera() override;
    // Shutter, changed, event 2, folders, new files, removed files, event 3, removal.
    void Poll() override;
    // "saveEnable"; with saving to the card off, "maxMemoryImages" goes to its maximum.
    // Does nothing once the camera was reported gone.
    void EnableSaveToCard(bool enable) override;
    // Does nothing once the camera was reported gone.
    void EnableFastPreview(bool enable) override;
    // The current choice of "memoryFileType", "DCR" without it; read again after a new file,
    // up to three times when the camera fails to answer. 10008 when it never did.
    std::string GetMemoryFileType() override;
    // While on, every new file's path is also kept for the next new-image copy.
    void EnableNewImageList(bool enable) override;
    // A new LumoCaptureManager of this camera; null only when memory runs out.
    OrxRef<CaptureManager> CreateCaptureManager() override;
    bool HasCaptureManager() override { return true; }
    bool SupportsFastPreview() override;
    bool HasPlugInDriver() override { return true; }
    bool HasDcfSystem() override { return dcf_; }
    // A fourth-generation body ("TLX PRO ZETA", any case) on firmware 4.0.
    bool IsFirmwareUpdateRecommended() override;
    // One property per reference of the property iterator, in its order. 10015 and the
    // plug-in's statuses.
    void LoadPropertyList() override;

    // Hands over the new-image list (replacing what `destination` held) and empties it.
    void TakeNewImageList(std::deque<std::string>& destination);
    // Puts paths taken and not copied back at the front of the list, in their order, while
    // the list is on.
    void ReturnNewImages(const std::deque<std::string>& paths);
    // Lets the root folder listen for directory updates anew.
    void RearmRootFolder();

    // The camera-event notification; the user data is the camera. Never throws.
    static void CameraEventCallback(int32_t event, int32_t word, const char* path, int32_t length, void* user);
    // Runs on the plug-in's thread: flags and queues only. A null path or a length of 0 or
    // less is an empty path; otherwise at most kMaxEventPath bytes, cut at a NUL.
    void HandleCameraEvent(int32_t event, int32_t word, const char* path, int32_t length);

    const OrxRef<PictavelCore::BBPlugIn>& GetPlugIn() const { return m_API; }
    QLNXRef GetSession() const { return session_; }
    QLNXRef GetCameraRef() const { return cameraRef_; }
    // 0 third-generation bodies, 1 digital back, 2 fourth-generation bodies.
    int32_t GetDriverKind() const { return driverKind_; }

    static constexpr int32_t kMaxEventPath = 4096;

private:
    void OpenDriverSide();
    void CloseDriverSide();
    // Raises `notify` for every path of the queue, oldest first. When a listener throws, the
    // paths after it go back to the queue for the next poll.
    template <class Notify>
    void Drain(EventPathQueue& queue, Notify notify);

    void NotifyCameraChanged();
    void NotifyCameraEvent3();
    void NotifyCameraEvent1();
    void NotifyFolderChanged(const std::string& path);
    void NotifyShutter();
    void NotifyRemoved();
    void NotifyNewImage(const std::string& path);
    void NotifyImageRemoved(const std::string& path);

    OrxRef<PictavelCore::BBPlugIn> m_API;
    QLNXRef session_ = 0;
    QLNXRef cameraRef_ = 0;
    QLNXRef propertyIterator_ = 0;
    int32_t driverKind_ = 0;

    std::atomic<bool> changed_{false};
    std::atomic<bool> event2_{false};
    std::atomic<bool> event3_{false};
    std::atomic<bool> shutter_{false};
    std::atomic<bool> gone_{false};
    std::atomic<bool> removed_{false};

    EventPathQueue folders_;
    EventPathQueue newFiles_;
    EventPathQueue removedFiles_;
    std::mutex newImageLock_;
    std::deque<std::string> newImageList_;
    bool newImageListOn_ = false;

    bool fastPreviewSupported_ = false;
    bool fastPreviewKnown_ = false;
    bool dcf_ = false;
    std::string memoryFileType_;
};

}  // namespace TethrixCore
