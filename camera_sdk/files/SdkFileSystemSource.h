#pragma once
// A source whose images are files in one folder. Keeps the image list (sorted by modification
// time, then by name regardless of case), opens images through the image factory, deletes
// image files with their sound files and answers polls. Images that vanish from the folder
// while open move to the orphan list until they are closed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camera_sdk/files/SdkEntryObjects.h"
#include "camera_sdk/files/SdkListedFile.h"
#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCameraImageFolder;
class SdkFile;

class SdkFileSystemSource : public SdkSource {
public:
    SdkFileSystemSource();
    ~SdkFileSystemSource() override;

    bool IsOpen() override { return true; }
    int32_t MemorySize() override;
    SdkStatus Open(SdkSourceDescriptor* descriptor) override;
    SdkStatus Close() override;
    SdkStatus OpenImage(int32_t number, const char* name, const SdkDriverSettings* settings, SdkImage*& image,
                        SdkSourceDescriptor* source, SdkImageDescriptor* imageDescriptor) override;
    SdkStatus CloseImage(SdkImage* image) override;
    SdkStatus PollImages(SdkPollRecord* record) override;
    void InvalidateImageList() override {}
    SdkStatus DeleteImage(int32_t number, const char* name) override;
    // Copies through ReadImageData in chunks; the destination "NULL" reads without writing. The
    // picture, then each sound, is written under a scratch name and named only once whole
    // (SdkScratchFile): no copy replaces a file, and none cut off leaves a part under a name.
    SdkStatus CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                                const DCProgressRecord* progress) override;
    SdkStatus GetImageInfo(int32_t number, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime) override;
    SdkStatus GetImageInfoByName(const char* name, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime) override;
    SdkStatus GetImageName(int32_t number, std::string& name) override;
    std::unique_ptr<SdkCompanionList> OpenCompanions(const char* extension, int32_t number) override;
    std::unique_ptr<SdkCompanionList> OpenCompanionsByName(const char* extension, const char* imageName) override;
    SdkStatus ReadFileByName(const char* name, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                             int32_t origin) override;
    SdkStatus ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                            int32_t origin) override;
    SdkStatus WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset,
                             int32_t origin) override;
    SdkStatus WriteFileByName(const char* name, uint32_t count, const void* buffer, uint32_t offset,
                              int32_t origin) override;
    SdkStatus SetImageSize(int32_t number, uint32_t size) override;
    SdkStatus SetImageKind(int32_t number, int32_t kind) override;
    SdkStatus FindImage(SdkSourceDescriptor* descriptor, int32_t* number, const char* name,
                        SdkImageEntry* entry) override;

    // Whether the file of this computer at `path` holds the bytes of image `number`, all `size`
    // of them: its fingerprint and that of the image, read through the source, are compared.
    virtual bool FileHoldsImage(int32_t number, uint32_t size, const std::string& path);

    // Takes `count` bytes of an image; 0 to go on, anything else stops the reading.
    using ChunkTaker = std::function<SdkStatus(const uint8_t* bytes, uint32_t count)>;
    // Hands the first `size` bytes of image `number` to `take` in order, in chunks of at most
    // `chunk` bytes, and returns the first failure or what `take` answered to stop. Here each chunk
    // is read when its turn comes; a source whose reads can be on their way while `take` works
    // reads ahead.
    virtual SdkStatus StreamImageData(int32_t number, uint32_t size, uint32_t chunk, const ChunkTaker& take);

    virtual SdkStatus DeleteNamedFile(const std::string& folder, const std::string& name);
    // By modification time, then by name regardless of case.
    virtual void SortImageList(SdkGlobalArray& list);
    virtual SdkStatus CombineListResults(SdkStatus tifStatus, SdkStatus jpgStatus);
    // Deletes one sound file of an image.
    virtual SdkStatus DeleteCompanionFile(const std::string& name);
    // Whether a deletion's status says that the file is not there.
    virtual bool IsMissingFile(SdkStatus status) const;
    // The status a deletion answers for a file that is not there.
    virtual SdkStatus MissingFileStatus() const;
    // Whether a deletion that failed with `failure` may have taken the file all the same, its
    // answer lost on the way: a camera's may; this computer's file system always answers.
    virtual bool DeleteMayHaveRun(SdkStatus failure) const;
    // The files with `extension` (entries of `kind`) as the folder holds them now, read afresh
    // from the folder or the camera; a folder without such files is an empty list.
    virtual SdkStatus ListAfresh(const char* extension, int32_t kind, SdkGlobalArray* list);
    // What stays of a file the camera deleted without telling (its companion): deleted too,
    // as a deletion that succeeds deletes it.
    virtual void DeleteLeftovers(const std::string& name);
    // After a deletion that failed, once a fresh listing showed what the name holds: what the
    // source's own writes may have left half done is finished, all that the folder's files hold
    // staying with them.
    virtual void FinishUnansweredDelete() {}
    // Closes and destroys what the entry names (its file, then its image) and clears it.
    virtual void ReleaseEntry(SdkImageEntry* entry);
    virtual SdkStatus CarryOverOpenImages(SdkGlobalArray* newList);

    // The sound-file list of image `number`, with access to its records; null without memory.
    std::unique_ptr<SdkCameraImageFolder> OpenSoundFolder(const char* extension, int32_t number);
    // The sound list of image `number` built whole, its listing tried again after a failure;
    // the status of the last attempt when it never was.
    SdkStatus OpenWholeSoundFolder(int32_t number, std::unique_ptr<SdkCameraImageFolder>* sounds);
    // The sounds that go when image `number` (named `image`) is deleted: all of them, or once
    // the image was copied, only those that the copy delivered.
    SdkStatus SoundsToDelete(int32_t number, const std::string& image, std::vector<SdkListedFile>* sounds);
    // Deletes the sounds of an image before the image goes; the first failure stops it (a sound
    // that is not there any more is gone).
    SdkStatus DeleteCompanionFiles(const std::vector<SdkListedFile>& sounds);
    // Image number `number` as the list shows it, for its deletion.
    SdkListedFile ListedImage(int32_t number) const;
    // A deletion of `file` by `remove` that failed is asked for once more, but only while the
    // folder still holds that same file under its name: a camera may lose its answer after it
    // deleted the file, and may give the name to a new file meanwhile. A fresh listing tells
    // (Platform::Compare): a name that holds nothing now counts as deleted; one that holds
    // another file is left alone, and the deletion answers that the file is not there. Where the
    // listing cannot tell and the deletion may have run (DeleteMayHaveRun), the file's bytes are
    // read and compared with the copy this source saved of it; without such a copy the file stays
    // and the deletion answers kDeleteUnproven, for a caller that knows the bytes to compare them
    // and ask again. Pictures and sounds go this way on every camera.
    SdkStatus DeleteAskingTwice(const SdkListedFile& file, const std::function<SdkStatus()>& remove);
    // After a copy of `image` to `targetName` in `targetFolder`: where the picture and the sounds
    // it delivered (none without `sounds`) were saved.
    void RememberCopy(const std::string& image, const std::string& targetFolder, const std::string& targetName,
                      const SdkCameraImageFolder* sounds);
    void ForgetCopy(const std::string& image) { copies_.erase(image); }

    const std::string& Folder() const { return folder_; }
    bool CopyModeSet() const { return copyMode_; }
    int32_t ImageCount() const;
    int32_t OrphanCount() const;

    // A name that may become a file of this computer (Platform::IsSafeFileName); null is none.
    static bool IsPlainName(const char* name);
    static std::unique_ptr<SdkGlobalArray> NewEntryList();

protected:
    void SetFolder(const std::string& folder) { folder_ = folder; }
    // Lets go of the image lists, of whatever their entries hold (files kept open, images) and of
    // the sounds the copies delivered; what Close does, for an open and for the end.
    void ReleaseEntries();
    SdkGlobalArray* List() const { return list_.get(); }
    void SetList(std::unique_ptr<SdkGlobalArray> list) { list_ = std::move(list); }
    // Lists TIF (kind 0) then JPG (kind 1) into `list` and combines the two results.
    SdkStatus ListImageFiles(SdkGlobalArray* list);
    bool FetchEntry(int32_t number, SdkImageEntry* entry) const;
    void StoreEntry(int32_t number, const SdkImageEntry& entry);
    // The list position of the image named by number (0-based) or by name (number -1): 0 when none.
    int32_t PositionOf(int32_t number, const char* name) const;
    std::string PathOf(const std::string& name) const;
    // Closes the file kept open for the entry's reads, if any: a write would leave it showing old bytes.
    void CloseKeptFile(SdkImageEntry& entry);
    void SetNoCache(bool noCache) { noCache_ = noCache; }
    void SetCopyMode() { copyMode_ = true; }
    // A copy of image `number` (`size` bytes, named `image`) whose picture's name `target` in
    // `targetFolder` is taken (80): where that file holds the image's very bytes, a copy cut off
    // before its sounds were saved left it, and the sounds still missing beside it (named after
    // `targetName`) are saved now, completing the copy (0, with a start and an end report on
    // `progress`). 80, with nothing written, where the file is another, where nothing is missing
    // or where a sound's name holds another file; else the first failure. First the scratch files
    // a cut-off writer left in the folder go.
    SdkStatus CompleteSavedCopy(int32_t number, uint32_t size, const std::string& image, const std::string& target,
                                const std::string& targetFolder, const std::string& targetName,
                                SdkCameraImageFolder* sounds, const DCProgressRecord* progress);

private:
    struct ChunkCopy;

    SdkStatus PlanChunkCopy(int32_t number, const char* destination, const char* name, bool withSound, ChunkCopy* copy);
    SdkStatus MoveChunks(ChunkCopy& copy, const DCProgressRecord* progress);
    // What a fresh listing shows under a name: nothing, a file it cannot tell from the one
    // listed before, another file, or it could not be read.
    enum class NameHolds { kNothing, kLookalike, kOtherFile, kUnknown };
    NameHolds WhatNameHolds(const SdkListedFile& file);
    // Whether the folder's `file`, of a listing alike, holds the bytes this source saved of it
    // when it was copied: kLookalike when it does, kOtherFile when not, kUnknown without a whole
    // saved copy or when the file cannot be read.
    NameHolds CompareWithSavedCopy(const SdkListedFile& file);
    // The host file this source saved the folder's file `name` to, or "".
    std::string SavedCopyOf(const std::string& name) const;
    SdkStatus DeleteOne(int32_t position);
    SdkStatus DeleteByName(const char* name);
    void OrphanHeldEntries(SdkGlobalArray* list);
    void ReindexOrphanImages();
    void AppendOrphan(const SdkImageEntry& entry);
    bool ListsDiffer(const SdkGlobalArray& oldList, const SdkGlobalArray& newList) const;

    std::string folder_;
    std::unique_ptr<SdkGlobalArray> list_;
    std::unique_ptr<SdkGlobalArray> orphans_;
    // The images and kept-open files that the entries of both lists name.
    SdkEntryObjects objects_;
    bool noCache_ = false;
    bool copyMode_ = false;
    SdkPollRecord poll_{};
    // Image name -> where its last copy saved it, and the sounds that copy delivered by name,
    // each with where it was saved.
    struct SavedCopy {
        std::string picture;
        std::vector<std::pair<std::string, std::string>> sounds;
    };
    std::map<std::string, SavedCopy> copies_;
    // Sounds that stayed when their image was deleted: never listed with another image, and
    // deleted at the next delete.
};

}  // namespace TethrixSdk
