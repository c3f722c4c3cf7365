#pragma once
// A folder on the storage of a camera that the SDK drives: the card root "\", a card, a folder
// on a card, or the camera's memory "\MEMORY", opened as a camera-folder source of the SDK.
// It counts, lists, renames and deletes its images, walks its sub-folders, and copies its
// images to a folder of the computer through a temporary folder of its own there, under their
// own names or numbered from a base name, asking its listeners about files that exist already.
//
// The folder finds its camera by name in the root's camera list whenever it needs it and
// holds no reference to it, so a camera and its root folder never keep each other alive.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_core/AbstractFolder.h"
#include "camera_core/SavedPictureBook.h"
#include "platform/PictureIdentity.h"

namespace TethrixCore {

class TLXCamera;
class TemporaryFolder;

class TLXFolder : public AbstractFolder {
public:
    // Opens the folder at `path` on the camera; 10312 when the SDK cannot open it. Without a
    // camera of the SDK family the folder stays closed.
    TLXFolder(OrxRef<Camera> camera, std::string path);
    // Stops listening to its camera and closes the SDK source.
    ~TLXFolder() override;

    void Close() override;
    // 10300 when the SDK refuses, or for a name longer than 255 characters.
    void Rename(const std::string& newName) override;
    // The images go to `destination` through a temporary folder the copy makes there (one of
    // its own, never one that existed: TemporaryFolder.h), each with its ".WAV"
    // sounds, which lie beside it named after it; `examinedCount` counts the images looked
    // at, skipped ones included. `keepOnCamera` 0 deletes each image, with its sounds, from
    // the camera once both are in place; 1 keeps them, and DeleteCopiedContents deletes
    // afterwards exactly the pictures saved. A picture saved before that the camera kept is
    // neither saved again nor given a number while its saved file holds its bytes, and is known
    // by the camera's listing; after the other pictures, the camera is asked to delete such
    // pictures when it deleted one this copy saved, or when there was none to delete, until it
    // refuses one (SavedPictureBook.h), each once a read showed it to be the saved one. A
    // picture deleted is passed over while the camera still lists it as it was; one listed
    // otherwise under its name is a new picture (Platform::PictureIdentity.h has the rule).
    // Every picture saved takes the caller's number as it stands when the picture is named. 0,
    // or 10803 when `progress` stopped the copy; 10306 when a sound could not be placed (its
    // picture stays on the camera).
    int32_t CopyContents(const PictavelCore::FilePathSpec& destination, PictavelCore::ProgressCB* progress,
                         int32_t* standingAnswer, int32_t* examinedCount, int32_t keepOnCamera, std::string baseName,
                         int32_t* nextNumber, int32_t digits, Camera* camera) override;
    // Deletes image number `index` (with its sounds); 10301 when the SDK refuses.
    void DeleteContents(int32_t index) override;
    // 10307 when four polls fail.
    int32_t GetImageCount() override;
    // Sub-folders, each opened and listening to the camera; null after the last, or once the
    // camera is gone. 10305 when the walk fails.
    void GetFirstFolder(OrxRef<AbstractFolder>& folder) override;
    void GetNextFolder(OrxRef<AbstractFolder>& folder) override;
    // 10303 when closed or when the poll fails.
    bool IsEmpty() override;

    // The SDK's percentage of the image in flight, as a percentage of the whole copy, to the
    // progress listener; its answer (true without one).
    virtual bool ReportProgress(int32_t percent);
    // Deletes one camera file by name after its copy; 10301 when the SDK refuses, 10315 when it
    // cannot tell the file from a new one under its name (no saved copy to compare with here).
    virtual void DeleteImage(const std::string& cameraFileName);

    // The SDK's progress callback; `user` is the folder. Never throws into the SDK.
    static int32_t ProgressCallback(int32_t state, int32_t percent, int32_t reserved, void* user);
    // The folder's camera in the root's list; null when it is listed as another family.
    // 10201 when no camera of that name is listed.
    OrxRef<TLXCamera> GetCamera() const;

    bool IsOpen() const { return descriptor_ != nullptr && descriptor_->handle != 0; }
    // The camera names this folder deleted after copying them and the camera still reports.
    std::vector<std::string> DeletedNames() const;

protected:
    std::vector<std::string> CopiedNames() const override;
    void ForgetCopiedNames() override;
    // The SDK deletes the picture with the sounds the copy delivered beside it.
    void DeleteCopiedFile(const std::string& cameraName) override;

private:
    class CopyRun;
    // A picture this folder deleted from the camera: how the camera listed it then (none when
    // that is not known) and where it was saved ("" when not known).
    struct DeletedPicture {
        std::string name;
        std::optional<Platform::Listing> listed;
        std::string savedPath;
    };
    // A picture the last copy that kept them on the camera saved, and where.
    struct CopiedPicture {
        std::string name;
        std::string savedPath;
    };
    // What the camera holds under the name of a picture this folder deleted: that picture as it
    // was listed (or nothing any more), a new picture, or the read that would tell was stopped.
    enum class DeletedNameHolds { kThatPicture, kNewPicture, kStoppedByProgress };
    // What a read of the camera's file shows beside the saved copy of a picture: that picture,
    // another one, or nothing (no whole saved copy, or the file could not be read).
    enum class SavedCopyShows { kThePicture, kAnotherPicture, kNothing };
    // How the copy of one image ended.
    enum class ImageStep { kCopied, kSkipped, kStoppedByAnswer, kStoppedByProgress, kReplacing };
    // What the camera holds under the name of a picture saved before that it kept: that
    // picture, another one (or none was saved), or unknown because it could not be read.
    enum class SavedCheck { kNotSaved, kSame, kUnknown, kStoppedByProgress };

    static std::unique_ptr<SdkSourceDescriptor> OpenFolder(SdkSourceDescriptor& cameraRecord, const std::string& path);
    // The camera of the walk, or null once it is gone.
    OrxRef<TLXCamera> WalkingCamera() const;
    void MakeChild(const OrxRef<TLXCamera>& camera, const std::string& childPath, OrxRef<AbstractFolder>& folder);
    void ReadImageNames(int32_t count, std::vector<std::string>& names);
    // Picture number `index` of the copy, named `cameraName` on the camera: passed over when it
    // was deleted or saved before, else copied and delivered; kCopied, kSkipped, or how the copy
    // was stopped.
    ImageStep CopyPicture(CopyRun& run, SavedPictureBook& book, int32_t index, const std::string& cameraName);
    // The copy's second round: the pictures saved before that the camera kept and that the first
    // round passed over are asked for (PassSavedImage), when the camera deleted a picture this
    // copy saved or when the copy had none to delete. The copy's answer when it was stopped.
    std::optional<int32_t> AskForKeptPictures(CopyRun& run, SavedPictureBook& book,
                                              const std::vector<std::string>& names);
    // The same after a failure that ended the first round; what fails now is only logged.
    void AskForKeptPictures(CopyRun& run, SavedPictureBook& book, const std::vector<std::string>& names,
                            std::nothrow_t) noexcept;
    // The pictures numbered `order` one by one (CopyPicture); the copy's answer when one ended it.
    std::optional<int32_t> CopyInOrder(CopyRun& run, SavedPictureBook& book, const std::vector<std::string>& names,
                                       const std::vector<int32_t>& order);
    // A picture copied whole to `finalPath`: its sounds beside it, then, when the copy deletes,
    // the picture off the camera. 10306 when a sound could not be placed.
    void DeliverPicture(CopyRun& run, SavedPictureBook& book, int32_t index, const std::string& cameraName,
                        const PictavelCore::FilePathSpec& temporaryPath, const PictavelCore::FilePathSpec& finalPath);
    // One image through its temporary file to its final path (both may change with the answer
    // to an existing target); whatever fails, nothing of the image stays.
    ImageStep CopyImageThrough(CopyRun& run, const std::string& cameraFileName, PictavelCore::FilePathSpec& finalPath,
                               PictavelCore::FilePathSpec& temporaryPath);
    // Asks about a target that exists, or takes the standing answer: kReplacing when the
    // picture is to take the place of the file there (at `finalPath`, which Save As changes).
    ImageStep ClearTarget(CopyRun& run, PictavelCore::FilePathSpec& finalPath,
                          PictavelCore::FilePathSpec& temporaryPath);
    // Deletes the image's temporary copy and the sounds that came with it.
    static void DiscardTemporaryCopy(const PictavelCore::FilePathSpec& temporaryPath) noexcept;
    int32_t CopyImage(const PictavelCore::FilePathSpec& temporary, const std::string& cameraFileName);
    static void ThrowForCopyStatus(int32_t status);
    static std::string BuildFileName(const std::string& cameraFileName, int32_t number, const std::string& baseName,
                                     int32_t digits);
    // The deleted and the saved names the camera no longer reports are forgotten.
    void KeepDeletedNamesStillReported(SavedPictureBook& book, const std::vector<std::string>& names);
    const DeletedPicture* FindDeleted(const std::string& cameraName) const;
    // What the camera lists under the name of `deleted` now (Platform::Compare): a listing alike
    // is read and compared with the saved copy.
    DeletedNameHolds WhatDeletedNameHolds(CopyRun& run, const DeletedPicture& deleted);
    // Deletes the camera's picture `cameraName`, saved at `savedPath` ("" when not known), which
    // the camera listed as `listed`; one the camera no longer holds is fine. When the SDK cannot
    // tell the name's file from the one it listed (DC_STATUS_DELETE_UNPROVEN), a read compares it with the
    // saved copy, and the camera is asked again only for that picture. True when the camera
    // deleted it or holds it no more; false when the name holds another picture now (it stays,
    // a new one). 10301 when the camera refuses; 10315 when nothing shows the file to be the
    // picture, which stays.
    bool DeleteSavedPicture(const std::string& cameraName, const std::optional<Platform::Listing>& listed,
                            const std::string& savedPath);
    // Reads the camera's file `cameraName` and compares it with the saved copy at `savedPath`.
    SavedCopyShows CompareWithSavedCopy(const std::string& cameraName, const std::string& savedPath);
    // The SDK's delete of `cameraName`, asked once; 10301 for any answer but 0, "not there" and
    // DC_STATUS_DELETE_UNPROVEN.
    int32_t AskToDelete(const std::string& cameraName);
    // Reads the camera's picture `cameraName` into `folder` as `asName` and takes the fingerprint
    // of what came; `use` (when given) sees the read, with the sounds that came beside it, before
    // nothing of it stays. The SDK's answer to the read goes into `status`.
    std::optional<Platform::Fingerprint> ReadBack(
        const TemporaryFolder& folder, const std::string& cameraName, const std::string& asName, int32_t* status,
        const std::function<void(const PictavelCore::FilePathSpec&, const std::optional<Platform::Fingerprint>&)>& use =
            nullptr);
    // The root's book, or the folder's own without a root.
    SavedPictureBook& SavedPictures();
    // Whether the camera's picture `cameraName` is one the book holds as saved: by the camera's
    // listing when a read confirmed it before and the copy will not delete it now, otherwise by
    // its bytes (ReadAndCompare), also when it is a remembered picture the camera renamed or
    // gave a new time (Platform::Compare). A picture that is another one leaves the book.
    SavedCheck CheckSavedBefore(CopyRun& run, SavedPictureBook& book, const std::string& cameraName,
                                SavedPictureBook::Fingerprints& delivered);
    // The name of a remembered picture that the camera no longer lists under it and that a
    // picture listed as `listed` may be; empty when none.
    std::string RenamedFrom(const CopyRun& run, const SavedPictureBook& book, const Platform::Listing& listed) const;
    // The pictures `kept` (numbers into `names`) in the order the camera last refused to delete
    // them, the earliest first.
    std::vector<int32_t> InRefusalOrder(const SavedPictureBook& book, const std::vector<std::string>& names,
                                        std::vector<int32_t> kept) const;
    // Reads the camera's picture `cameraName` again into the temporary folder (nothing of the
    // read stays) and compares it with `saved`. The sounds that came with the read go into
    // `delivered`; one that did not reach the saved picture before is placed beside it now, and
    // a picture with a sound left out is unknown.
    SavedCheck ReadAndCompare(const TemporaryFolder& temporaryFolder, SavedPictureBook& book,
                              const std::string& cameraName, const SavedPictureBook::Saved& saved,
                              SavedPictureBook::Fingerprints& delivered);
    // A picture saved to `saved` whose deletion from the camera failed goes into the book, with
    // the sounds delivered with it and the camera's listing of it when the copy knows it.
    void NoteSavedButKept(SavedPictureBook& book, const std::string& cameraName,
                          const PictavelCore::FilePathSpec& saved, const SavedPictureBook::Fingerprints& sounds,
                          const std::optional<Platform::Listing>& listed);
    // A picture saved before that the camera kept: passed over in the copy's first round; in its
    // second, once a read showed it to be the saved one, deleted if the camera lets it, but only
    // while its saved copy still holds its bytes. False when the saved copy is gone or changed:
    // the picture leaves the book, to be saved again.
    bool PassSavedImage(CopyRun& run, SavedPictureBook& book, int32_t index, const std::string& cameraFileName,
                        const SavedPictureBook::Fingerprints& delivered);
    // The camera's listing of this folder by name; none when it cannot be read.
    std::optional<std::map<std::string, Platform::Listing>> ReadListing() const;
    // How the camera lists the picture, from the copy's listing of the folder (read at the first
    // need); none when the listing could not be read or does not hold the picture.
    std::optional<Platform::Listing> ListingOf(CopyRun& run, const std::string& cameraName) const;

    std::string cameraName_;
    // The camera this folder may listen to, without holding it.
    std::shared_ptr<TLXCamera*> cameraLink_;
    std::unique_ptr<SdkSourceDescriptor> descriptor_;
    SdkSourceDescriptor cameraRecord_;
    PictavelCore::ProgressCB* progress_ = nullptr;
    double progressBase_ = 0;
    double progressRange_ = 0;
    std::vector<DeletedPicture> deleted_;
    // The pictures the last copy that kept them on the camera saved, in the order they go.
    std::vector<CopiedPicture> copied_;
    // The camera's listing of the folder for the deletes of DeleteCopiedContents, read at the
    // first of them; forgotten with the copied pictures.
    std::optional<std::optional<std::map<std::string, Platform::Listing>>> deleteListing_;
    SavedPictureBook ownBook_;
    // What the progress listener threw inside the SDK's callback, thrown again once the SDK
    // has returned.
    std::exception_ptr progressError_;
};

}  // namespace TethrixCore
