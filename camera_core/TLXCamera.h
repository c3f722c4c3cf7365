#pragma once
// A camera that the program's own SDK drives over IEEE 1394. Every operation is a call of the
// SDK's C interface on the camera's 480-byte record. The SDK reports the camera's events
// through the callback in that record, only ever inside one of its own calls; the callback
// just notes them, and the poll turns what was noted into listener calls.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_core/Camera.h"

namespace TethrixCore {

class TLXFolder;

class TLXCamera : public Camera {
public:
    explicit TLXCamera(const SdkSourceDescriptor& record);
    ~TLXCamera() override;

    // 10000 card full, 10001 to 10003 other refusals of the camera, 10016 camera memory full,
    // 10017 no card, 10004 anything else.
    void TakePicture() override;
    std::string GetModelName() override;
    std::string GetFirmwareVersion() override;
    // The first sub-folder of the card root; `folder` is left alone without a root.
    void GetFirstFolder(OrxRef<AbstractFolder>& folder) override;
    // "\" + card + "\" + folder, from "storageCard" (CARD0 without it) and "storageFolderName".
    std::string GetCurrentFolder() override;
    // A path "\" + five-character card name + "\" + folder name.
    void SetCurrentFolder(const std::string& path) override;
    void OpenCamera() override;
    void CloseCamera() override;
    // Lets the SDK deliver what it has for its cameras, then reports what was noted, the
    // removal last.
    void Poll() override;
    // Switches "saveEnable"; switching it off also raises "maxMemoryImages" to its maximum.
    void EnableSaveToCard(bool enable) override;
    void LoadPropertyList() override;

    // The record every SDK call of the camera and its folders passes.
    virtual SdkSourceDescriptor* GetCameraRecord() { return &record_; }
    virtual void NotifyCameraChanged();
    virtual void NotifyCameraEvent3();
    virtual void RefreshImageCount();
    virtual void NotifyNewImages();
    virtual void NotifyShutter();
    virtual void NotifyRemoved();
    virtual void NotifyCameraAdded();

    // The SDK's event callback; `user` is the camera.
    static int32_t OnSdkEvent(int32_t type, void* user);

    bool IsOpen() const { return open_; }

    // What a folder keeps of the camera it listens to without holding it: the camera while it
    // lives, null once it has gone. A folder stops listening through it, also when the camera
    // has already left the camera list and is still telling its listeners that it has gone.
    std::shared_ptr<TLXCamera*> GetLifeLink() const { return lifeLink_; }

    // The folders of the camera whose SDK sources are open. The SDK closes no camera while
    // folders of it are open, so the camera closes those that are left before itself.
    void FolderOpened(TLXFolder* folder);
    void FolderClosed(TLXFolder* folder);

private:
    // The image count of the folder at `path`, through a folder made for that alone; false,
    // and `count` untouched, when the folder cannot be made or counted.
    bool CountImagesOf(const std::string& path, int32_t& count);
    // The current folder's count as the last image count, quietly.
    bool RefreshLastImageCount();
    // The path that new images are reported for.
    std::string NewImagePath();
    void ReleaseRootFolder();
    void CloseOpenFolders();

    SdkSourceDescriptor record_;
    bool open_ = false;
    // What the SDK reported since the last poll.
    bool changed_ = false;
    bool event2_ = false;
    bool refresh_ = false;
    int32_t newImages_ = 0;
    bool shutter_ = false;
    bool removed_ = false;
    bool arrived_ = false;
    int32_t lastImageCount_ = 0;
    // Not held: each folder leaves this list when it closes or goes. Folders are made and let
    // go of on other threads too (the copy engine's); a folder that goes waits until the
    // camera has closed those it is closing.
    std::recursive_mutex openFoldersLock_;
    std::vector<TLXFolder*> openFolders_;
    std::shared_ptr<TLXCamera*> lifeLink_ = std::make_shared<TLXCamera*>(this);
};

}  // namespace TethrixCore
