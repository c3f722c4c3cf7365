#pragma once
// One folder of a camera's card, as the core and the user interface see it. It listens to its
// camera, so that the camera's report of a changed folder reaches the listeners of exactly
// that folder. Plug-in folders raise their events on the plug-in's own thread, so the listener
// list has a lock: it is held to add, remove, copy and check, never while a listener runs.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "camera_core/CameraEventCB.h"
#include "camera_core/FanOut.h"
#include "camera_core/FolderEventCB.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxMutex.h"
#include "foundation/OrxRef.h"
#include "foundation/OrxRefCount.h"
#include "imaging/ProgressCB.h"

namespace TethrixCore {

class Camera;

class AbstractFolder : public CameraEventCB, public OrxRefCount<OrxMutex> {
public:
    // Stops listening to the camera it was given to listen to.
    ~AbstractFolder() override;
    AbstractFolder(const AbstractFolder&) = delete;
    AbstractFolder& operator=(const AbstractFolder&) = delete;

    // The camera reported a change of `path`: only a byte-for-byte match is this folder.
    void OnFolderChanged(const std::string& camera, const std::string& path) override;
    void OnCameraEvent1(const std::string&) override {}
    void OnCameraChanged(const std::string&) override {}
    void OnCameraEvent3(const std::string&) override {}
    // A new picture starts the transfer clock when it is not running yet.
    void OnShutter(const std::string& camera) override;
    void OnCameraAdded(const std::string&) override {}
    void OnCameraRemoved(const std::string&) override {}

    virtual void Close() {}
    virtual void Rename(const std::string& newName) { (void)newName; }
    // Copies the folder's pictures to `destination`. `standingAnswer` is the file-exists
    // answer that holds for the whole copy (0 ask, 2 replace all, 3 skip all); the count of
    // copied files goes out through `copiedCount`. With a `baseName`, `nextNumber` comes back
    // past the number of every file written under a numbered name; a number the caller sets
    // while the copy runs (a Start From chosen meanwhile) is the next picture's. Both are set on
    // every way out, a thrown error included. 0, or 10803 when `progress` stopped it.
    virtual int32_t CopyContents(const PictavelCore::FilePathSpec& destination, PictavelCore::ProgressCB* progress,
                                 int32_t* standingAnswer, int32_t* copiedCount, int32_t keepOnCard,
                                 std::string baseName, int32_t* nextNumber, int32_t digits, Camera* camera);
    virtual void DeleteContents(int32_t index) = 0;
    // Delete From Card After Copying: deletes from the camera, by name, exactly the files the
    // folder's last copy that kept its files on the camera saved (each picture with the sounds
    // saved beside it, in every family); a picture that copy skipped or never reached stays.
    // A file that cannot be deleted goes to `failed` with its error, and the next one is deleted
    // all the same. The record is used up: a second call deletes nothing.
    using DeleteFailed = std::function<void(const std::string& cameraName, const OrxErrp& error)>;
    void DeleteCopiedContents(const DeleteFailed& failed);
    virtual int32_t GetImageCount() { return 0; }
    virtual std::string GetName() const { return name_; }
    virtual std::string GetPath() const { return path_; }
    // Sub-folders: the first, then the next of the folder's own walk; null after the last.
    virtual void GetFirstFolder(OrxRef<AbstractFolder>& folder) = 0;
    virtual void GetNextFolder(OrxRef<AbstractFolder>& folder) = 0;
    virtual void AddFolderEventCB(FolderEventCB* listener) { listeners_.Add(listener); }
    virtual void RemoveFolderEventCB(FolderEventCB* listener) { listeners_.Remove(listener); }
    virtual void NotifyFolderChanged();
    virtual void NotifyCopyDone(const PictavelCore::FilePathSpec& destination);
    virtual void AskFileExists(PictavelCore::FilePathSpec& destination, int32_t* choice);
    virtual bool IsEmpty() { return false; }

    // Whether the folder lies directly under a card's picture folder: under "\DCIM\" on a
    // camera with DCF, else directly under a card ("\CARDn\").
    bool IsTopLevelFolder(bool dcf) const;

    // Listens to `camera` until the folder goes: a camera keeps only the address of a
    // listener, so a folder that registered itself must also unregister before it is deleted.
    void ListenTo(const OrxRef<Camera>& camera);

protected:
    AbstractFolder(std::string name, std::string path);

    // The camera names of the files the last copy that kept them on the camera saved, in the
    // order they go; each family's copy records them.
    virtual std::vector<std::string> CopiedNames() const { return {}; }
    // Forgets them: each is deleted once.
    virtual void ForgetCopiedNames() {}
    // Deletes one of them from the camera by its name; one that is gone already is fine.
    virtual void DeleteCopiedFile(const std::string& cameraName) { (void)cameraName; }

    std::string name_;
    // Components separated by '\', as the family writes it.
    std::string path_;
    FanOut<FolderEventCB, std::mutex> listeners_;

private:
    OrxRef<Camera> watched_;
};

}  // namespace TethrixCore
