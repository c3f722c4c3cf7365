#pragma once
// A folder of a camera served by a driver plug-in: the camera's root item or a folder below
// it. It walks its sub-folders and files through the plug-in's directory iterators, counts and
// deletes pictures, renames itself, and copies its pictures to the computer. The plug-in tells
// it on its own thread that its contents changed; that notification clears the cached picture
// count and tells the folder's listeners, and takes no lock of the folder.
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "camera_core/AbstractFolder.h"
#include "camera_core/DirItemRef.h"
#include "foundation/BBPlugIn.h"
#include "foundation/File.h"
#include "foundation/OrxRef.h"
#include "platform/CriticalSection.h"

namespace TethrixCore {

class LumoDCCamera;

class LumoDCFolder : public AbstractFolder {
public:
    // The root folder of a camera, over the camera's root `item` (owned from now on). Plug-in
    // failures are reported through `status` only (0 = success): the raw extension (session
    // attribute 112), the directory iterator, the update notification.
    LumoDCFolder(const OrxRef<PictavelCore::BBPlugIn>& plugin, QLNXRef session, QLNXRef item,
                 const std::string& cameraName, int32_t& status);
    // A sub-folder of `parent` over `item` (owned from now on): its name from attribute 601,
    // its path the parent's, a backslash and the name.
    LumoDCFolder(const LumoDCFolder& parent, QLNXRef item, int32_t& status);
    // Frees the directory iterator (which ends the update notification), then the item.
    ~LumoDCFolder() override;

    // Renames the folder on the camera (10300 when refused); this object keeps its name.
    void Rename(const std::string& newName) override;
    // Copies the folder's pictures and sounds (whole-folder mode, `keepOnCard` set) or the
    // camera's new files (new-image mode) through a temporary folder of its own in
    // `destination` (TemporaryFolder.h); new files not
    // copied stay on the camera's list for the next copy. 0, or 10803 when the progress
    // listener stopped the copy.
    int32_t CopyContents(const PictavelCore::FilePathSpec& destination, PictavelCore::ProgressCB* progress,
                         int32_t* standingAnswer, int32_t* copiedCount, int32_t keepOnCard, std::string baseName,
                         int32_t* nextNumber, int32_t digits, Camera* camera) override;
    // Deletes the `index`-th file that the last whole-folder copy copied, found by its name;
    // a picture's sounds that the copy copied go first. An index outside that record does
    // nothing. 10301 when a delete fails or the file cannot be told from the others.
    void DeleteContents(int32_t index) override;
    // Pictures (raw extension, ".JPG", ".TIF"), walked once and then served from the cache
    // until the plug-in reports a change.
    int32_t GetImageCount() override;
    void GetFirstFolder(OrxRef<AbstractFolder>& folder) override;
    void GetNextFolder(OrxRef<AbstractFolder>& folder) override;
    bool IsEmpty() override;

    // A new directory iterator and update notification in place of the held ones.
    virtual void RearmDirectoryNotification();
    // Whether the item's name ends with `extension`, byte for byte (10800 when the name
    // cannot be read; a name that is not a text is empty).
    virtual bool HasExtension(QLNXRef item, std::string extension);
    // The files (not folders) of this folder whose names end with `extension`. 10307.
    virtual int32_t GetFileCount(std::string extension);
    // Copies one camera file into `file` (in the temporary folder) and advances the copy's
    // progress by `share`.
    virtual void CopyFile(QLNXRef item, PictavelCore::File& file, int32_t share);

    // The directory-update notification; the user data is the folder.
    static void DirectoryUpdateCallback(void* user, int32_t code);
    // Codes 9 (child added) and 10 (child removed): the count is unknown again and the
    // listeners hear of the change. Other codes do nothing.
    void HandleDirectoryUpdate(int32_t code);

    const std::string& GetRawExtension() const { return rawExtension_; }
    QLNXRef GetItem() const { return item_; }

    // One read of a camera file; the buffer is allocated once per file.
    static constexpr uint32_t kBlockSize = 0x80000;
    // Progress reports within a file are at least this far apart.
    static constexpr uint32_t kProgressPacingMs = 100;

protected:
    std::vector<std::string> CopiedNames() const override { return lastCopied_; }
    void ForgetCopiedNames() override { lastCopied_.clear(); }
    // A picture's sounds that the copy copied go first, then the picture.
    void DeleteCopiedFile(const std::string& cameraName) override;

private:
    struct CopyRun;
    // A picture a copy met: its camera folder and name stem, where it went, and whether it
    // was copied there. Its sounds follow it.
    struct MetPicture {
        std::string cameraFolder;
        std::string cameraStem;
        PictavelCore::FilePathSpec target;
        bool copied = false;
    };
    static constexpr size_t kPicturesRemembered = 256;

    // The image count while a walk computes it: a directory update meanwhile replaces it by
    // -1, so the walk's result is not cached.
    static constexpr int32_t kCounting = -2;

    // Under the folder lock: the first sub-folder after the walk's current position.
    void NextSubFolder(QLNXStatus status, OrxRef<AbstractFolder>& folder);
    // A new directory iterator over the item, with the update notification: 0 or a status.
    QLNXStatus RegisterDirectoryNotification();
    // A new iterator over the item's children, allocated under the folder lock.
    QLNXStatus AllocChildIterator(DirItemRef& iterator);
    // Attribute 604 (count 1) of an item.
    QLNXStatus ReadFolderFlag(QLNXRef item, int32_t& flag) const;
    // The item's name: attribute 601 as a text (an empty text for another value type).
    QLNXStatus ReadItemName(QLNXRef item, std::string& name) const;
    bool IsImage(QLNXRef item);
    bool IsSound(QLNXRef item);

    // The copy's steps (LumoDCFolderCopy.cpp).
    std::deque<DirItemRef> CollectWholeFolder();
    // Copies the camera's new file at the front of `pending` and takes it off the list once
    // it reached its target, even when a step after that fails.
    void CopyNewImage(CopyRun& run, LumoDCCamera& camera, std::deque<std::string>& pending);
    void CopyItem(CopyRun& run, QLNXRef item);
    // Whether the item's name ends like a sound's; an unreadable name is left to the copy.
    bool NamedAsSound(QLNXRef item) const;
    // Copies a sound beside the picture copied to `picture`, named after it.
    void CopySoundOfPicture(CopyRun& run, QLNXRef item, const std::string& name,
                            const PictavelCore::FilePathSpec& picture);
    // Counts a file that reached its target, deletes it from the camera in new-image mode and
    // reports progress.
    void FinishFile(CopyRun& run, QLNXRef item, const std::string& name);
    void FinishCopy(CopyRun& run);
    bool Report(int32_t percent);
    void ReadBlocks(QLNXRef io, PictavelCore::File& file, uint32_t size, int32_t perRead);
    void DeleteCameraFile(QLNXRef item);
    // Deletes the file of this name; one that is not there any more is fine. 10301.
    void DeleteNamed(const std::string& name);

    OrxRef<PictavelCore::BBPlugIn> m_API;
    QLNXRef item_ = 0;
    QLNXRef directoryIterator_ = 0;
    std::string rawExtension_;
    PictavelCore::ProgressCB* progressListener_ = nullptr;
    int32_t progress_ = 0;
    double step_ = 0.0;
    std::atomic<int32_t> imageCount_{-1};
    Platform::CriticalSection folderLock_;
    // The camera names of the files that the last whole-folder copy copied, in order.
    std::vector<std::string> lastCopied_;
    // The pictures of earlier new-image copies, newest last, at most kPicturesRemembered: a
    // sound that reaches a later copy than its picture (it came late, or its copy failed)
    // still lies beside the picture, named after it.
    std::deque<MetPicture> earlierPictures_;
};

}  // namespace TethrixCore
