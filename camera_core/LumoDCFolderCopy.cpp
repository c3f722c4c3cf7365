// The two copies of a plug-in folder: a whole folder or the camera's new files to a folder of
// the computer, and one camera file through the plug-in into a file. Every file goes first
// into "temp" below its destination and gets its final name only when it is whole.
#include <algorithm>
#include <memory>
#include <utility>

#include "camera_core/CoreError.h"
#include "camera_core/FileNaming.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/LumoDCCamera.h"
#include "camera_core/LumoDCFolder.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/ReadTextAttribute.h"
#include "camera_core/TickCount.h"
#include "camera_core/TransferStatistics.h"
#include "foundation/Folder.h"

namespace TethrixCore {

using PictavelCore::File;
using PictavelCore::FilePathSpec;
using PictavelCore::Folder;

namespace {

constexpr int32_t kDeleteFailed = 10301;
constexpr int32_t kPlugInCallFailed = 10302;
constexpr int32_t kTempFolderOrMove = 10306;
constexpr int32_t kDriveFull = 10308;
constexpr int32_t kUnhandledAnswer = 10309;
constexpr int32_t kReadFailed = 10801;
constexpr int32_t kStopped = 10803;

constexpr char kTempFolderName[] = "temp";

[[noreturn]] void ThrowCallFailed(const char* call) {
    ThrowCoreError("LumoDCFolder::CopyContents", kPlugInCallFailed, std::string("failed on call to m_API->") + call);
}

void RemoveIfEmpty(const FilePathSpec& folder) {
    if (folder.Exists()) Folder(folder).Remove();
}

FilePathSpec TempFolderBeside(const FilePathSpec& target) {
    FilePathSpec temp = target.GetParent();
    temp.Append(kTempFolderName);
    if (!Folder(temp).Create()) ThrowCoreError("LumoDCFolder::CopyContents", kTempFolderOrMove);
    return temp;
}

// A partial copy never stays behind: the file is closed and deleted.
void Discard(File& file) {
    try {
        if (file.GetPathSpec().Exists()) file.Delete();
    } catch (...) {
        // The error that ended the copy is the one the caller hears.
    }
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
    if (!Folder(run.tempFolder).Create()) ThrowCoreError("LumoDCFolder::CopyContents", kTempFolderOrMove);
    progressListener_ = progress;
    progress_ = 0;

    int32_t result = 0;
    std::deque<DirItemRef> items;
    try {
        items = run.wholeFolder ? CollectWholeFolder() : CollectNewImages(camera);
        while (!items.empty() && !run.stopAsked) {
            const DirItemRef item = std::move(items.front());
            items.pop_front();
            CopyItem(run, item.Get());
        }
    } catch (const OrxErrp& error) {
        items.clear();
        RemoveIfEmpty(run.tempFolder);
        if (error->GetCode() != kStopped) {
            progressListener_ = nullptr;
            progress_ = 0;
            throw;
        }
        result = kStopped;
    }
    FinishCopy(run);
    *copiedCount = run.copied;
    if (run.numbered && run.wholeFolder) *nextNumber += run.copied;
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

std::deque<DirItemRef> LumoDCFolder::CollectNewImages(Camera* camera) {
    std::deque<DirItemRef> items;
    auto* plugInCamera = dynamic_cast<LumoDCCamera*>(camera);
    if (plugInCamera == nullptr) return items;
    std::deque<std::string> paths;
    plugInCamera->TakeNewImageList(paths);
    for (const std::string& path : paths) {
        DirItemRef item(m_API, 0);
        if (m_API->QLNXAllocDirItemByPath(plugInCamera->GetCameraRef(), path.c_str(), item.Receive()) != QLNX_OK) {
            ThrowCallFailed("AllocDirItemByPath...");
        }
        items.push_back(std::move(item));
    }
    return items;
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
    if (temp.Exists()) File(temp).Delete();

    if (target.Exists()) {
        int32_t answer = *run.standingAnswer;
        if (answer == kSkipFile) return;
        if (answer == kReplaceAllFiles) {
            answer = kReplaceFile;
        } else if (answer != 0) {
            RemoveIfEmpty(run.tempFolder);
            progress_ = 0;
            ThrowCoreError("LumoDCFolder::CopyContents", kUnhandledAnswer);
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
            tempFolder = TempFolderBeside(target);
            temp = tempFolder;
            temp.Append(target.GetName());
            if (temp.Exists()) File(temp).Delete();
            if (target.Exists()) File(target).Delete();
            break;
        case kStopCopy:
            run.stopAsked = true;
            return;
        default:
            RemoveIfEmpty(run.tempFolder);
            progress_ = 0;
            ThrowCoreError("LumoDCFolder::CopyContents", kUnhandledAnswer);
        }
    }

    File file(temp);
    try {
        CopyFile(item, file, static_cast<int32_t>(step_));
    } catch (const OrxErrp&) {
        Discard(file);
        if (!(tempFolder == run.tempFolder)) RemoveIfEmpty(tempFolder);
        throw;
    }
    try {
        file.Move(target);
    } catch (const OrxErrp&) {
        Discard(file);
        if (!(tempFolder == run.tempFolder)) RemoveIfEmpty(tempFolder);
        RemoveIfEmpty(run.tempFolder);
        progress_ = 0;
        ThrowCoreError("LumoDCFolder::CopyContents", kTempFolderOrMove);
    }
    if (!(tempFolder == run.tempFolder)) RemoveIfEmpty(tempFolder);
    if (!run.wholeFolder) DeleteCameraFile(item);

    run.copied += 1;
    if (run.wholeFolder) lastCopied_.push_back(name);
    progress_ = static_cast<int32_t>(run.copied * step_ + 0.5);
    if (!Report(progress_)) ThrowCoreError("LumoDCFolder::CopyContents", kStopped);
}

void LumoDCFolder::DeleteCameraFile(QLNXRef item) {
    if (m_API->QLNXDeleteDirItem(item) != QLNX_OK) ThrowCoreError("LumoDCFolder::CopyContents", kDeleteFailed);
}

void LumoDCFolder::FinishCopy(CopyRun& run) {
    if (progress_ < 100) Report(100);
    RemoveIfEmpty(run.tempFolder);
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
    if (!file.HasFreeSpace(size)) ThrowCoreError("LumoDCFolder::CopyFile", kDriveFull);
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
    if (!Report(progress_)) ThrowCoreError("LumoDCFolder::CopyFile", kStopped);
    file.Close();
    io.Free();
    NotifyCopyDone(file.GetPathSpec());
}

void LumoDCFolder::ReadBlocks(QLNXRef io, File& file, uint32_t size, int32_t perRead) {
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(std::min(size, kBlockSize));
    uint32_t lastReport = TickCount();
    uint32_t left = size;
    while (left >= kBlockSize) {
        if (m_API->QLNXRead(io, kBlockSize, buffer.get()) != QLNX_OK) {
            ThrowCoreError("LumoDCFolder::CopyFile", kReadFailed);
        }
        progress_ += perRead;
        const uint32_t now = TickCount();
        if (static_cast<uint32_t>(now - lastReport) > kProgressPacingMs) {
            lastReport = now;
            if (!Report(progress_)) ThrowCoreError("LumoDCFolder::CopyFile", kStopped);
        }
        file.Write(buffer.get(), 1, kBlockSize);
        left -= kBlockSize;
    }
    if (left > 0) {
        if (m_API->QLNXRead(io, left, buffer.get()) != QLNX_OK) ThrowCoreError("LumoDCFolder::CopyFile", kReadFailed);
        file.Write(buffer.get(), 1, left);
        progress_ += perRead;
    }
}

}  // namespace TethrixCore
