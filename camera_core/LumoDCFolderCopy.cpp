// The two copies of a plug-in folder: a whole folder or the camera's new files to a folder of
// the computer, and one camera file through the plug-in into a file. Every file goes first
// into a temporary folder the copy makes for itself in the folder of its target, and gets its
// final name only when it is whole. A picture's sound follows its picture and lies beside it
// named after it; it takes no running number.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/FinishedCopy.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/LumoDCCamera.h"
#include "camera_core/LumoDCFolder.h"
#include "camera_core/PictureSounds.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/ReadTextAttribute.h"
#include "camera_core/TemporaryFiles.h"
#include "camera_core/TemporaryFolder.h"
#include "camera_core/TickCount.h"
#include "camera_core/TransferStatistics.h"
#include "foundation/Folder.h"

namespace TethrixCore {

using PictavelCore::File;
using PictavelCore::FilePathSpec;

namespace {

constexpr char kCopyOrigin[] = "LumoDCFolder::CopyContents";

}  // namespace

// What one CopyContents call works with.
struct LumoDCFolder::CopyRun {
    FilePathSpec destination;
    // Made at the start of the copy, removed at its end when empty.
    std::optional<TemporaryFolder> tempFolder;
    int32_t* standingAnswer = nullptr;
    bool wholeFolder = false;
    std::string baseName;
    int32_t number = 0;
    int32_t digits = 0;
    int32_t copied = 0;
    bool numbered = false;
    // The pictures that got a numbered name: each takes the next number.
    int32_t numberedPictures = 0;
    // The camera folder of the item being copied; empty for a whole folder, whose items share one.
    std::string cameraFolder;
    // The pictures of this copy, where each went, so that their sounds follow them; in
    // new-image mode also those of the folder's earlier copies.
    using Picture = MetPicture;
    std::vector<Picture> pictures;
    const std::deque<Picture>* earlierPictures = nullptr;
    // The caller's count and number, up to date after every copied file, whatever fails later.
    int32_t* copiedCount = nullptr;
    int32_t* nextNumber = nullptr;
    // Answer 5: the copy ends now, as a normal end.
    bool stopAsked = false;

    // The temporary folder of a file whose target lies in `folder`: the copy's own for the
    // destination, else one made in `folder` into `beside`, for that file alone.
    const TemporaryFolder& TempFolderFor(const FilePathSpec& folder, std::optional<TemporaryFolder>& beside) const {
        if (folder == destination) return *tempFolder;
        beside.emplace(folder, kCopyOrigin);
        return *beside;
    }
    void NotePicture(const std::string& name, const FilePathSpec& at, bool wasCopied) {
        pictures.push_back({cameraFolder, FileStem(name), at, wasCopied});
    }
    // The picture that the sound named `name` belongs to, or null: one of this copy, else the
    // newest of an earlier one.
    const Picture* PictureOf(const std::string& name) const {
        if (const Picture* found = BestOf(pictures.begin(), pictures.end(), name)) return found;
        if (earlierPictures == nullptr) return nullptr;
        return BestOf(earlierPictures->rbegin(), earlierPictures->rend(), name);
    }
    // Of the pictures of the sound's camera folder, the one whose sound it is by the nearest
    // place; the first of equals.
    template <class Iterator>
    const Picture* BestOf(Iterator first, Iterator last, const std::string& name) const {
        const Picture* found = nullptr;
        int32_t foundPlace = 0;
        for (; first != last; ++first) {
            const Picture& picture = *first;
            if (picture.cameraFolder != cameraFolder) continue;
            const int32_t place = SoundPlace(name, picture.cameraStem);
            if (place > 0 && (found == nullptr || place < foundPlace)) {
                found = &picture;
                foundPlace = place;
            }
        }
        return found;
    }
};

namespace {

bool IsSoundPath(const std::string& path) { return HasSuffix(path, kWavExtension); }

std::string CameraFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

int32_t LumoDCFolder::CopyContents(const FilePathSpec& destination, PictavelCore::ProgressCB* progress,
                                   int32_t* standingAnswer, int32_t* copiedCount, int32_t keepOnCard,
                                   std::string baseName, int32_t* nextNumber, int32_t digits, Camera* camera) {
    int32_t noAnswer = 0;
    int32_t noCount = 0;
    int32_t noNumber = 0;
    if (standingAnswer == nullptr) standingAnswer = &noAnswer;
    if (copiedCount == nullptr) copiedCount = &noCount;
    if (nextNumber == nullptr) nextNumber = &noNumber;

    *copiedCount = 0;
    lastCopied_.clear();
    const int32_t total = GetFileCount(kWavExtension) + GetImageCount();
    if (total == 0) return 0;
    step_ = 100.0 / total;

    CopyRun run;
    run.destination = destination;
    run.standingAnswer = standingAnswer;
    run.wholeFolder = keepOnCard != 0;
    run.baseName = std::move(baseName);
    run.number = *nextNumber;
    run.digits = digits;
    run.copiedCount = copiedCount;
    run.nextNumber = nextNumber;
    run.tempFolder.emplace(destination, kCopyOrigin);
    progressListener_ = progress;
    progress_ = 0;

    int32_t result = 0;
    // New-image mode: the camera paths not copied yet, given back to the camera's list on
    // every way out, so that the next copy takes them.
    std::deque<std::string> pending;
    auto* plugInCamera = run.wholeFolder ? nullptr : dynamic_cast<LumoDCCamera*>(camera);
    if (plugInCamera != nullptr) run.earlierPictures = &earlierPictures_;
    // Every way out: the pictures met stay known to the sounds of later copies.
    struct RememberPictures {
        LumoDCFolder& folder;
        const CopyRun& run;
        ~RememberPictures() {
            if (run.earlierPictures == nullptr) return;
            try {
                for (const MetPicture& picture : run.pictures) folder.earlierPictures_.push_back(picture);
            } catch (const std::bad_alloc&) {
                // Without the memory a late sound keeps its camera name; nothing is lost.
            }
            while (folder.earlierPictures_.size() > kPicturesRemembered) folder.earlierPictures_.pop_front();
        }
    } remember{*this, run};
    try {
        if (run.wholeFolder) {
            // Sounds go after the pictures, so that each finds the name its picture got.
            std::deque<DirItemRef> items = CollectWholeFolder();
            std::deque<DirItemRef> sounds;
            while (!items.empty() && !run.stopAsked) {
                if (NamedAsSound(items.front().Get())) {
                    sounds.push_back(std::move(items.front()));
                } else {
                    CopyItem(run, items.front().Get());
                }
                items.pop_front();
            }
            while (!sounds.empty() && !run.stopAsked) {
                CopyItem(run, sounds.front().Get());
                sounds.pop_front();
            }
        } else if (plugInCamera != nullptr) {
            plugInCamera->TakeNewImageList(pending);
            std::stable_partition(pending.begin(), pending.end(),
                                  [](const std::string& path) { return !IsSoundPath(path); });
            while (!pending.empty() && !run.stopAsked) CopyNewImage(run, *plugInCamera, pending);
            plugInCamera->ReturnNewImages(pending);
        }
    } catch (const OrxErrp& error) {
        if (plugInCamera != nullptr) plugInCamera->ReturnNewImages(pending);
        if (error->GetCode() != kErrStopped) {
            progressListener_ = nullptr;
            progress_ = 0;
            throw;
        }
        result = kErrStopped;
    }
    FinishCopy(run);
    return result;
}

bool LumoDCFolder::NamedAsSound(QLNXRef item) const {
    std::string name;
    return ReadItemName(item, name) == QLNX_OK && HasSuffix(name, kWavExtension);
}

std::deque<DirItemRef> LumoDCFolder::CollectWholeFolder() {
    DirItemRef iterator(m_API, 0);
    {
        Platform::ScopedLock lock(folderLock_);
        if (m_API->QLNXAllocDirectoryIterator(item_, iterator.Receive()) != QLNX_OK) {
            ThrowPlugInCallFailed(kCopyOrigin, "AllocDirectoryIterator...");
        }
    }
    if (m_API->QLNXIteratorReset(iterator.Get()) != QLNX_OK) ThrowPlugInCallFailed(kCopyOrigin, "IteratorReset...");
    std::deque<DirItemRef> items;
    for (;;) {
        DirItemRef child(m_API, 0);
        const QLNXStatus status = m_API->QLNXIteratorNext(iterator.Get(), child.Receive());
        if (status == QLNX_END_OF_ITERATION) break;
        if (status != QLNX_OK) ThrowPlugInCallFailed(kCopyOrigin, "IteratorNext...");
        items.push_back(std::move(child));
    }
    return items;
}

void LumoDCFolder::CopyNewImage(CopyRun& run, LumoDCCamera& camera, std::deque<std::string>& pending) {
    DirItemRef item(m_API, 0);
    if (m_API->QLNXAllocDirItemByPath(camera.GetCameraRef(), pending.front().c_str(), item.Receive()) != QLNX_OK) {
        // A path the camera no longer knows is not tried again.
        pending.pop_front();
        ThrowPlugInCallFailed(kCopyOrigin, "AllocDirItemByPath...");
    }
    const int32_t copiedBefore = run.copied;
    run.cameraFolder = CameraFolderOf(pending.front());
    try {
        CopyItem(run, item.Get());
    } catch (...) {
        // A file that reached its target is not copied again, whatever failed after.
        if (run.copied != copiedBefore) pending.pop_front();
        throw;
    }
    pending.pop_front();
}

void LumoDCFolder::CopyItem(CopyRun& run, QLNXRef item) {
    int32_t isFolder = 0;
    if (ReadFolderFlag(item, isFolder) != QLNX_OK) ThrowPlugInCallFailed(kCopyOrigin, "GetAttributeValue...");
    if (isFolder != 0) return;
    const bool image = IsImage(item);
    if (!image && !IsSound(item)) return;

    std::string name;
    int32_t type = 0;
    if (ReadTextAttribute(*m_API, item, QLNX_ATTR_ITEM_NAME, name, type) != QLNX_OK || type != QLNX_TYPE_TEXT ||
        !IsSafeFileName(name)) {
        ThrowPlugInCallFailed(kCopyOrigin, "GetAttributeValue...");
    }
    if (!image) {
        if (const CopyRun::Picture* picture = run.PictureOf(name)) {
            // The sound of a picture that was not copied stays where it is, as its picture.
            if (picture->copied) CopySoundOfPicture(run, item, name, picture->target);
            return;
        }
    }
    std::string destinationName = name;
    bool numbered = false;
    if (image && !run.baseName.empty()) {
        const int32_t number = RunningNumber(run.number, run.numberedPictures, "LumoDCFolder::CopyContents");
        MakeNumberedFileName(name, number, destinationName, run.baseName, run.digits);
        run.numbered = true;
        numbered = true;
    }

    FilePathSpec target = run.destination;
    target.Append(destinationName);
    FilePathSpec temp = run.tempFolder->PathOf(destinationName);
    // For a target saved as another name in another folder.
    std::optional<TemporaryFolder> besideTarget;
    // The file at the target stays until the picture is whole and takes its place.
    FinishedCopy::Placement placement = FinishedCopy::Placement::kNeverReplace;

    if (target.Exists()) {
        int32_t answer = *run.standingAnswer;
        if (answer == kSkipFile) {
            if (image) run.NotePicture(name, target, false);
            return;
        }
        if (answer == kReplaceAllFiles) {
            answer = kReplaceFile;
        } else if (answer != 0) {
            progress_ = 0;
            ThrowCoreError("LumoDCFolder::CopyContents", kErrUnhandledAnswer);
        } else {
            answer = kNotAsked;
            AskFileExists(target, &answer);
        }
        switch (answer) {
            case kReplaceAllFiles:
                *run.standingAnswer = kReplaceAllFiles;
                placement = FinishedCopy::Placement::kReplaceAgreed;
                break;
            case kReplaceFile:
                placement = FinishedCopy::Placement::kReplaceAgreed;
                break;
            case kSkipFile:
                if (image) run.NotePicture(name, target, false);
                return;
            case kSaveAs:
                temp = run.TempFolderFor(target.GetParent(), besideTarget).PathOf(target.GetName());
                placement = FinishedCopy::Placement::kReplaceAgreed;
                break;
            case kStopCopy:
                run.stopAsked = true;
                return;
            default:
                progress_ = 0;
                ThrowCoreError("LumoDCFolder::CopyContents", kErrUnhandledAnswer);
        }
    }

    File file(temp);
    try {
        CopyFile(item, file, static_cast<int32_t>(step_));
    } catch (const OrxErrp&) {
        DiscardPartialFile(file);
        throw;
    }
    if (!FinishedCopy::PlaceOver(temp, target, placement)) {
        DiscardPartialFile(file);
        progress_ = 0;
        ThrowCoreError("LumoDCFolder::CopyContents", kErrTemporaryFolder);
    }
    besideTarget.reset();
    if (image) run.NotePicture(name, target, true);
    if (numbered) run.numberedPictures += 1;
    FinishFile(run, item, name);
}

void LumoDCFolder::CopySoundOfPicture(CopyRun& run, QLNXRef item, const std::string& name,
                                      const FilePathSpec& picture) {
    // Never asked about and never replacing a file: the sound takes the next free name among
    // its picture's sounds.
    const FilePathSpec folder = picture.GetParent();
    const std::string stem = FileStem(picture.GetName());
    std::optional<TemporaryFolder> besidePicture;
    const FilePathSpec temp =
        run.TempFolderFor(folder, besidePicture).PathOf(SoundName(stem, 1, name.substr(name.rfind('.'))));
    File file(temp);
    try {
        CopyFile(item, file, static_cast<int32_t>(step_));
    } catch (const OrxErrp&) {
        DiscardPartialFile(file);
        throw;
    }
    const bool placed = MoveSoundBeside(temp, folder, stem);
    besidePicture.reset();
    if (!placed) ThrowCoreError(kCopyOrigin, kErrTemporaryFolder);
    FinishFile(run, item, name);
}

void LumoDCFolder::FinishFile(CopyRun& run, QLNXRef item, const std::string& name) {
    // A number the caller chose during the copy (a Start From set meanwhile) is the next
    // picture's: the copy goes on from it instead of writing its own over it. Left alone, the
    // caller's number is the one this copy wrote last, or the one before it when this file
    // took a number.
    const auto followCallersChoice = [&run](int64_t written) {
        const int64_t chosen = *run.nextNumber;
        if (chosen == written) return;
        run.number = static_cast<int32_t>(std::clamp<int64_t>(chosen - run.numberedPictures, INT32_MIN, INT32_MAX));
    };
    const int64_t ours = int64_t{run.number} + run.numberedPictures;
    if (run.numbered && *run.nextNumber != ours - 1) followCallersChoice(ours);
    // Counted before the camera file goes, so that a failed delete never frees its number.
    run.copied += 1;
    *run.copiedCount = run.copied;
    if (run.numbered) *run.nextNumber = run.number + run.numberedPictures;
    const int64_t written = *run.nextNumber;
    if (!run.wholeFolder) DeleteCameraFile(item);
    if (run.wholeFolder) lastCopied_.push_back(name);
    progress_ = static_cast<int32_t>(run.copied * step_ + 0.5);
    if (!Report(progress_)) ThrowCoreError("LumoDCFolder::CopyContents", kErrStopped);
    if (run.numbered) followCallersChoice(written);
}

void LumoDCFolder::DeleteCameraFile(QLNXRef item) {
    if (m_API->QLNXDeleteDirItem(item) != QLNX_OK) ThrowCoreError("LumoDCFolder::CopyContents", kErrDeleteFailed);
}

void LumoDCFolder::FinishCopy(CopyRun& run) {
    if (progress_ < 100) Report(100);
    run.tempFolder.reset();
    progress_ = 0;
    progressListener_ = nullptr;
}

bool LumoDCFolder::Report(int32_t percent) {
    return progressListener_ == nullptr || progressListener_->Progress(percent);
}

void LumoDCFolder::CopyFile(QLNXRef item, File& file, int32_t share) {
    const uint32_t start = TickCount();
    uint32_t size = 0;
    int32_t count = 1;
    if (m_API->QLNXGetAttributeValue(item, QLNX_ATTR_ITEM_SIZE, &count, &size) != QLNX_OK || count != 1) {
        ThrowPlugInCallFailed(kCopyOrigin, "GetAttributeValue...");
    }
    if (!file.HasFreeSpace(size)) ThrowCoreError("LumoDCFolder::CopyFile", kErrDriveFull);
    DirItemRef io(m_API, 0);
    if (m_API->QLNXAllocIORef(item, io.Receive()) != QLNX_OK || io.Get() == 0)
        ThrowPlugInCallFailed(kCopyOrigin, "AllocIORef...");
    file.Open(File::kWriteUpdateBinary);
    if (size == 0) {
        // Nothing to read: the file's whole share at once.
        progress_ += share;
    } else {
        const uint32_t reads = size / kBlockSize + (size % kBlockSize != 0 ? 1 : 0);
        ReadBlocks(io.Get(), file, size, share / static_cast<int32_t>(reads));
    }
    AddTransferSample(static_cast<int32_t>(TickCount() - start), size);
    if (!Report(progress_)) ThrowCoreError("LumoDCFolder::CopyFile", kErrStopped);
    CloseCopy(file, "LumoDCFolder::CopyFile");
    io.Free();
    NotifyCopyDone(file.GetPathSpec());
}

void LumoDCFolder::ReadBlocks(QLNXRef io, File& file, uint32_t size, int32_t perRead) {
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(std::min(size, kBlockSize));
    uint32_t lastReport = TickCount();
    uint32_t left = size;
    while (left >= kBlockSize) {
        if (m_API->QLNXRead(io, kBlockSize, buffer.get()) != QLNX_OK) {
            ThrowCoreError("LumoDCFolder::CopyFile", kErrReadFailed);
        }
        progress_ += perRead;
        const uint32_t now = TickCount();
        if (static_cast<uint32_t>(now - lastReport) > kProgressPacingMs) {
            lastReport = now;
            if (!Report(progress_)) ThrowCoreError("LumoDCFolder::CopyFile", kErrStopped);
        }
        WriteCopyBytes(file, buffer.get(), kBlockSize, "LumoDCFolder::CopyFile");
        left -= kBlockSize;
    }
    if (left > 0) {
        if (m_API->QLNXRead(io, left, buffer.get()) != QLNX_OK)
            ThrowCoreError("LumoDCFolder::CopyFile", kErrReadFailed);
        WriteCopyBytes(file, buffer.get(), left, "LumoDCFolder::CopyFile");
        progress_ += perRead;
    }
}

}  // namespace TethrixCore
