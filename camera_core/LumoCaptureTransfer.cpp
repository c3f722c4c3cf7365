// A plug-in camera's capture: the copy of its file to the computer. The file is written into a
// temporary folder that the copy makes for itself in the folder of its destination
// (TemporaryFolder.h), and gets its final name only when it is whole; the folder goes when the
// copy ends, and a copy that fails leaves nothing at the destination and no partial file behind.
#include <memory>
#include <optional>

#include "camera_core/CaptureImageFactory.h"
#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/FinishedCopy.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/LumoCapture.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/ReadTextAttribute.h"
#include "camera_core/TemporaryFiles.h"
#include "camera_core/TemporaryFolder.h"
#include "camera_core/TickCount.h"
#include "camera_core/TransferStatistics.h"
#include "foundation/EndedError.h"

namespace TethrixCore {

using PictavelCore::File;
using PictavelCore::FilePathSpec;
using PictavelCore::ImageProcessParam;

namespace {

constexpr char kOrigin[] = "LumoCapture::DoCopyImageFile";

// Closes and deletes the image on every way out.
class WriteBackImage {
public:
    explicit WriteBackImage(OrxRef<PictavelCore::Image> image) : image_(std::move(image)) {}
    ~WriteBackImage() {
        try {
            if (image_ && image_->IsOpen()) image_->Close();
        } catch (...) {
            PictavelCore::LogEndedError("LumoCapture::WriteBackImage",
                                        "the error that ended the write-back is the one reported");
        }
    }
    WriteBackImage(const WriteBackImage&) = delete;
    WriteBackImage& operator=(const WriteBackImage&) = delete;
    explicit operator bool() const { return static_cast<bool>(image_); }
    PictavelCore::Image* operator->() const { return image_.Get(); }

private:
    OrxRef<PictavelCore::Image> image_;
};

}  // namespace

// ---- choosing where the file goes ------------------------------------------------------

void LumoCapture::CopyToDestination() {
    const OrxRef<Capture> self(this);
    if (cancel_) return;
    imageFileState_ = kFileCopying;
    try {
        if (!destinationKnown_) {
            destinationKnown_ = AskDestination(imagePath_);
            if (!destinationKnown_) {
                imageFileState_ = kFileCopyEnded;
                // An automatic save that had nowhere to go saved nothing: the camera keeps the
                // picture, which is told, and a later save takes it. In manual save the user
                // still decides whether to keep it.
                if (saveMode_ == kSaveAutomatic) {
                    lastCopyFailed_ = true;
                    OrxErrp noDestination(
                        new OrxError("LumoCapture::CopyToDestination", kErrNoDestination, __FILE__, __LINE__));
                    NotifyCaptureError(noDestination);
                }
                return;
            }
        }
        if (fileName_.empty()) ReadFileNameFromCamera();
        placement_ = FinishedCopy::Placement::kNeverReplace;
        if (imagePath_.Exists() && !SettleExistingFile()) return;
        DoCopyImageFile();
    } catch (OrxErrp& error) {
        imageFileState_ = kFileCopyEnded;
        lastCopyFailed_ = true;
        OrxErrp cause = TheCauseOf(error, plugin_.Get(), cameraRef_);
        NotifyCaptureError(cause);
        throw;
    }
}

void LumoCapture::ReadFileNameFromCamera() {
    DirItemRef item(plugin_, 0);
    if (plugin_->QLNXAllocDirItemByPath(cameraRef_, imageCameraPath_.c_str(), item.Receive()) != QLNX_OK ||
        item.Get() == 0) {
        ThrowCoreError(kOrigin, kErrPlugInCallFailed);
    }
    int32_t folderFlag = 0;
    int32_t count = 1;
    std::string name;
    int32_t type = 0;
    if (plugin_->QLNXGetAttributeValue(item.Get(), QLNX_ATTR_ITEM_FOLDER, &count, &folderFlag) != QLNX_OK ||
        count != 1 || ReadTextAttribute(*plugin_, item.Get(), QLNX_ATTR_ITEM_NAME, name, type) != QLNX_OK ||
        type != QLNX_TYPE_TEXT || !IsSafeFileName(name)) {
        ThrowPlugInCallFailed(kOrigin, "GetAttributeValue...");
    }
    fileName_ = name;
}

bool LumoCapture::SettleExistingFile() {
    int32_t answer = rememberedAnswer_;
    if (answer != kReplaceAllFiles) {
        answer = kNotAsked;
        AskFileExists(imagePath_, answer);
    }
    // The file replaced stays until the picture is whole and takes its place.
    switch (answer) {
        case kReplaceAllFiles:
            rememberedAnswer_ = kReplaceAllFiles;
            placement_ = FinishedCopy::Placement::kReplaceAgreed;
            return true;
        case kReplaceFile:
            placement_ = FinishedCopy::Placement::kReplaceAgreed;
            return true;
        case kSkipFile:
        case kStopCopy:
            return false;
        case kSaveAs:
            // The listener wrote the new path into the destination; the copy's temporary folder
            // goes beside it.
            placement_ = FinishedCopy::Placement::kReplaceAgreed;
            return true;
        default:
            ThrowCoreError(kOrigin, kErrUnhandledAnswer);
    }
}

// ---- the transfer ----------------------------------------------------------------------

void LumoCapture::DoCopyImageFile() {
    const OrxRef<Capture> self(this);
    if (cancel_) return;
    bool saved = false;
    // Between pictures the photographer's folder holds pictures only: the folder goes when
    // this copy ends, however it ends.
    std::optional<TemporaryFolder> temporary;
    try {
        DirItemRef item(plugin_, 0);
        bytesTransferred_ = 0;
        NotifyProgress(0);
        uint32_t lastReport = TickCount();
        const uint32_t started = TickCount();
        temporary.emplace(imagePath_.GetParent(), kOrigin);
        tempFolder_ = temporary->GetPath();
        tempFilePath_ = temporary->PathOf(imagePath_.GetWideName());
        outputFile_ = std::make_unique<File>(tempFilePath_);
        try {
            Transfer(item, lastReport);
        } catch (...) {
            FreeCopyIORef();
            DiscardPartialCopy();
            throw;
        }
        MoveToDestination();
        saved = true;
        const uint32_t readBefore = prefilled_ ? prefillMs_ : 0;
        AddTransferSample(static_cast<int32_t>(TickCount() - started + readBefore), fileSize_);
        imageFileState_ = kFileCopyEnded;
        lastCopyFailed_ = false;
        DeleteImageFile();
        NotifyProgress(100);
        NotifyImageSaved();
    } catch (OrxErrp& error) {
        imageFileState_ = kFileCopyEnded;
        if (!saved) lastCopyFailed_ = true;
        ReportCause(error);
    } catch (...) {
        imageFileState_ = kFileCopyEnded;
        if (!saved) lastCopyFailed_ = true;
        OrxErrp error(new OrxError(kOrigin, kErrUnexpected, __FILE__, __LINE__));
        ReportQuietly(error);
    }
    temporary.reset();
    workerThread_.Release();
}

void LumoCapture::Transfer(DirItemRef& item, uint32_t& lastReport) {
    if (!prefilled_) {
        if (plugin_->QLNXAllocDirItemByPath(cameraRef_, imageCameraPath_.c_str(), item.Receive()) != QLNX_OK ||
            item.Get() == 0) {
            ThrowCoreError(kOrigin, kErrPlugInCallFailed);
        }
        uint32_t size = 0;
        int32_t count = 1;
        if (plugin_->QLNXGetAttributeValue(item.Get(), QLNX_ATTR_ITEM_SIZE, &count, &size) != QLNX_OK || count != 1 ||
            size == 0) {
            ThrowPlugInCallFailed(kOrigin, "GetAttributeValue...");
        }
        fileSize_ = size;
    }
    if (!outputFile_->HasFreeSpace(fileSize_)) ThrowCoreError(kOrigin, kErrDriveFull);

    std::unique_ptr<uint8_t[]> chunkBuffer;
    uint8_t* buffer = nullptr;
    uint32_t chunk = 0;
    if (prefilled_) {
        // The whole file is one chunk, written from where it lies in memory.
        buffer = static_cast<uint8_t*>(prefillBuffer_.GetData());
        chunk = fileSize_;
    } else {
        chunkBuffer = std::make_unique_for_overwrite<uint8_t[]>(kChunkSize);
        buffer = chunkBuffer.get();
        chunk = kChunkSize;
        if (plugin_->QLNXAllocIORef(item.Get(), &copyIORef_) != QLNX_OK || copyIORef_ == 0) {
            copyIORef_ = 0;
            ThrowPlugInCallFailed(kOrigin, "AllocIORef...");
        }
    }
    outputFile_->Open(File::kWriteUpdateBinary);
    TransferChunks(buffer, chunk, lastReport);
    ReportTransferProgress();
    CloseCopy(*outputFile_, kOrigin);
    FreeCopyIORef();

    if (HasSuffix(outputFile_->GetPathSpec().GetName(), kRawExtension) &&
        !rendering_.GetProcessParam().IsSameRendering(initialParam_)) {
        WriteBackParameters();
    }
}

void LumoCapture::TransferChunks(uint8_t* buffer, uint32_t chunk, uint32_t& lastReport) {
    const uint32_t fullChunks = fileSize_ / chunk;
    const uint32_t rest = fileSize_ % chunk;
    uint8_t* position = buffer;
    for (uint32_t i = 0; i < fullChunks; ++i) {
        if (!prefilled_ && plugin_->QLNXRead(copyIORef_, chunk, buffer) != QLNX_OK) {
            ThrowCoreError(kOrigin, kErrReadFailed);
        }
        WriteCopyBytes(*outputFile_, position, chunk, kOrigin);
        bytesTransferred_ += chunk;
        if (prefilled_) position += chunk;
        const uint32_t now = TickCount();
        if (static_cast<uint32_t>(now - lastReport) > kProgressPacingMs) {
            ReportTransferProgress();
            lastReport = now;
        }
    }
    if (rest != 0) {
        if (!prefilled_ && plugin_->QLNXRead(copyIORef_, rest, buffer) != QLNX_OK)
            ThrowCoreError(kOrigin, kErrReadFailed);
        WriteCopyBytes(*outputFile_, position, rest, kOrigin);
        bytesTransferred_ += rest;
    }
}

void LumoCapture::ReportTransferProgress() {
    NotifyProgress(static_cast<int32_t>(double(bytesTransferred_) * 100.0 / double(fileSize_)));
}

void LumoCapture::WriteBackParameters() {
    outputFile_->MakeWritable();
    CaptureImageFactory* factory = CaptureImageFactory::Installed();
    if (factory == nullptr) ThrowCoreError(kOrigin, kErrNoImage);
    const WriteBackImage image(factory->OpenForWriteBack(tempFilePath_, driverKind_));
    if (!image) ThrowCoreError(kOrigin, kErrNoImage);
    // A file the image cannot open is noticed when its metadata are written.
    image->Open();
    ImageProcessParam written = rendering_.GetProcessParam();
    written.sharpenMode = atCaptureParam_.sharpenMode;
    written.sharpenA = atCaptureParam_.sharpenA;
    written.SetValueA(atCaptureParam_.settingValue);
    written.SetPercentA(atCaptureParam_.percentA);
    written.levels = WriteBackLevels(atCaptureParam_.levels, written.referenceLevels);
    image->SetProcessParam(written);
    image->WriteAllMetaDataToFile();
}

void LumoCapture::MoveToDestination() {
    // A file that appeared at the destination meanwhile is never replaced; the one the
    // photographer agreed to replace keeps its bytes when the picture cannot take its place.
    if (FinishedCopy::PlaceOver(tempFilePath_, imagePath_, placement_)) return;
    DiscardPartialCopy();
    ThrowCoreError(kOrigin, kErrMoveFailed);
}

void LumoCapture::DiscardPartialCopy() { DiscardPartialFile(*outputFile_); }

}  // namespace TethrixCore
