// The two copies of a plug-in folder: a whole folder or the camera's new files to a folder of
// the computer, and one camera file through the plug-in into a file. Every file goes first
// into "temp" below its destination and gets its final name only when it is whole.
#include <algorithm>
#include <memory>
#include <utility>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/LumoDCCamera.h"
#include "camera_core/LumoDCFolder.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/ReadTextAttribute.h"
#include "camera_core/TemporaryFiles.h"
#include "camera_core/TickCount.h"
#include "camera_core/TransferStatistics.h"
#include "foundation/Folder.h"

namespace TethrixCore {

using PictavelCore::File;
using PictavelCore::FilePathSpec;

namespace {

constexpr char kTempFolderName[] = "temp";

[[noreturn]] void ThrowCallFailed(const char* call) {
    ThrowCoreError("LumoDCFolder::CopyContents", kErrPlugInCallFailed, std::string("failed on call to m_API->") + call);
}

}  // namespace

// What one CopyContents call works with.
struct LumoDCFolder::CopyRun {
    FilePathSpec destination;
    FilePathSpec tempFolder;
    int32_t* standingAnswer = nullptr;
    bool wholeFolder = false;
    std::string baseName;
    int32_t number = 0;
    int32_t digits = 0;
    int32_t copied = 0;
    bool numbered = false;
    // The caller's count and number, up to date after every copied file, whatever fails later.
    int32_t* copiedCount = nullptr;
    int32_t* nextNumber = nullptr;
    // Answer 5: the copy ends now, as a normal end.
    bool stopAsked = false;
};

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
    run.tempFolder = destination;
    run.tempFolder.Append(kTempFolderName);
    run.standingAnswer = standingAnswer;
    run.wholeFolder = keepOnCard != 0;
    run.baseName = std::move(baseName);
    run.number = *nextNumber;
    run.digits = digits;
    run.copiedCount = copiedCount;
    run.nextNumber = nextNumber;
    MakeTemporaryFolder(destination, kTempFolderName, "LumoDCFolder::CopyContents");
    progressListener_ = progress;
    progress_ = 0;

    int32_t result = 0;
    // New-image mode: the camera paths not copied yet, given back to the camera's list on
    // every way out, so that the next copy takes them.
    std::deque<std::string> pending;
    auto* plugInCamera = run.wholeFolder ? nullptr : dynamic_cast<LumoDCCamera*>(camera);
    try {
        if (run.wholeFolder) {
            std::deque<DirItemRef> items = CollectWholeFolder();
            while (!items.empty() && !run.stopAsked) {
                CopyItem(run, items.front().Get());
                items.pop_front();
            }
        } else if (plugInCamera != nullptr) {
            plugInCamera->TakeNewImageList(pending);
            while (!pending.empty() && !run.stopAsked) CopyNewImage(run, *plugInCamera, pending);
            plugInCamera->ReturnNewImages(pending);
        }
    } catch (const OrxErrp& error) {
        if (plugInCamera != nullptr) plugInCamera->ReturnNewImages(pending);
        RemoveFolderQuietly(run.tempFolder);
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

std::deque<DirItemRef> LumoDCFolder::CollectWholeFolder() {
    DirItemRef iterator(m_API, 0);
    {
        platform::ScopedLock lock(folderLock_);
        if (m_API->QLNXAllocDirectoryIterator(item_, iterator.Receive()) != QLNX_OK) {
            ThrowCallFailed("AllocDirectoryIterator...");
        }
    }
    if (m_API->QLNXIteratorReset(iterator.Get()) != QLNX_OK) ThrowCallFailed("IteratorReset...");
    std::deque<DirItemRef> items;
    for (;;) {
        DirItemRef child(m_API, 0);
        const QLNXStatus status = m_API->QLNXIteratorNext(iterator.Get(), child.Receive());
        if (status == QLNX_END_OF_ITERATION) break;
        if (status != QLNX_OK) ThrowCallFailed("IteratorNext...");
        items.push_back(std::move(child));
    }
    return items;
}

void LumoDCFolder::CopyNewImage(CopyRun& run, LumoDCCamera& camera, std::deque<std::string>& pending) {
    DirItemRef item(m_API, 0);
    if (m_API->QLNXAllocDirItemByPath(camera.GetCameraRef(), pending.front().c_str(), item.Receive()) != QLNX_OK) {
        // A path the camera no longer knows is not tried again.
        pending.pop_front();
        ThrowCallFailed("AllocDirItemByPath...");
    }
    const int32_t copiedBefore = run.copied;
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
    if (ReadFolderFlag(item, isFolder) != QLNX_OK) ThrowCallFailed("GetAttributeValue...");
    if (isFolder != 0) return;
    const bool image = IsImage(item);
    if (!image && !IsSound(item)) return;

    std::string name;
    int32_t type = 0;
    if (ReadTextAttribute(*m_API, item, QLNX_ATTR_ITEM_NAME, name, type) != QLNX_OK || type != QLNX_TYPE_TEXT ||
        !IsSafeFileName(name)) {
        ThrowCallFailed("GetAttributeValue...");
    }
    std::string destinationName = name;
    if (image && !run.baseName.empty()) {
        MakeNumberedFileName(name, run.number + run.copied, destinationName, run.baseName, run.digits);
        run.numbered = true;
    }

    FilePathSpec target = run.destination;
    target.Append(destinationName);
    FilePathSpec tempFolder = run.tempFolder;
    FilePathSpec temp = tempFolder;
    temp.Append(destinationName);
    DeleteIfPresent(temp);

    if (target.Exists()) {
        int32_t answer = *run.standingAnswer;
        if (answer == kSkipFile) return;
        if (answer == kReplaceAllFiles) {
            answer = kReplaceFile;
        } else if (answer != 0) {
            RemoveFolderQuietly(run.tempFolder);
            progress_ = 0;
            ThrowCoreError("LumoDCFolder::CopyContents", kErrUnhandledAnswer);
        } else {
            answer = kNotAsked;
            AskFileExists(target, &answer);
        }
        switch (answer) {
        case kReplaceAllFiles:
            *run.standingAnswer = kReplaceAllFiles;
            File(target).Delete();
            break;
        case kReplaceFile:
            File(target).Delete();
            break;
        case kSkipFile:
            return;
        case kSaveAs:
            // The file goes through a temporary folder beside its new target, which is removed
            // again after this file; the destination's own stays for the others.
            tempFolder = MakeTemporaryFolder(target.GetParent(), kTempFolderName, "LumoDCFolder::CopyContents");
            temp = tempFolder;
            temp.Append(target.GetName());
            DeleteIfPresent(temp);
            DeleteIfPresent(target);
            break;
        case kStopCopy:
            run.stopAsked = true;
            return;
        default:
            RemoveFolderQuietly(run.tempFolder);
            progress_ = 0;
            ThrowCoreError("LumoDCFolder::CopyContents", kErrUnhandledAnswer);
        }
    }

    File file(temp);
    try {
        CopyFile(item, file, static_cast<int32_t>(step_));
    } catch (const OrxErrp&) {
        DiscardPartialFile(file);
        if (!(tempFolder == run.tempFolder)) RemoveFolderQuietly(tempFolder);
        throw;
    }
    try {
        file.Move(target);
    } catch (const OrxErrp&) {
        DiscardPartialFile(file);
        if (!(tempFolder == run.tempFolder)) RemoveFolderQuietly(tempFolder);
        RemoveFolderQuietly(run.tempFolder);
        progress_ = 0;
        ThrowCoreError("LumoDCFolder::CopyContents", kErrTemporaryFolder);
    }
    if (!(tempFolder == run.tempFolder)) RemoveFolderQuietly(tempFolder);
    // Counted before the camera file goes, so that a failed delete never frees its number.
    run.copied += 1;
    *run.copiedCount = run.copied;
    if (run.numbered) *run.nextNumber = run.number + run.copied;
    if (!run.wholeFolder) DeleteCameraFile(item);
    if (run.wholeFolder) lastCopied_.push_back(name);
    progress_ = static_cast<int32_t>(run.copied * step_ + 0.5);
    if (!Report(progress_)) ThrowCoreError("LumoDCFolder::CopyContents", kErrStopped);
}

void LumoDCFolder::DeleteCameraFile(QLNXRef item) {
    if (m_API->QLNXDeleteDirItem(item) != QLNX_OK) ThrowCoreError("LumoDCFolder::CopyContents", kErrDeleteFailed);
}

void LumoDCFolder::FinishCopy(CopyRun& run) {
    if (progress_ < 100) Report(100);
    RemoveFolderQuietly(run.tempFolder);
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
        ThrowCallFailed("GetAttributeValue...");
    }
    if (!file.HasFreeSpace(size)) ThrowCoreError("LumoDCFolder::CopyFile", kErrDriveFull);
    DirItemRef io(m_API, 0);
    if (m_API->QLNXAllocIORef(item, io.Receive()) != QLNX_OK || io.Get() == 0) ThrowCallFailed("AllocIORef...");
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
        if (m_API->QLNXRead(io, left, buffer.get()) != QLNX_OK) ThrowCoreError("LumoDCFolder::CopyFile", kErrReadFailed);
        WriteCopyBytes(file, buffer.get(), left, "LumoDCFolder::CopyFile");
        progress_ += perRead;
    }
}

}  // namespace TethrixCore
