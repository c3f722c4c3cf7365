// Firmware and imager files between the camera and the computer: the back-up downloads the
// camera's file, the loads upload a new one in 8192-byte writes and have the camera take it.
#include <strings.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <tethrix_fire.h>
#include "camera_sdk/files/SdkFileSystemSource.h"
#include "camera_sdk/fire/SdkFireCamera.h"
#include "platform/LastError.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/source/SdkStepProgress.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint16_t kSubInstallFirmware = 9;
constexpr uint16_t kSubTakeImagerFile = 12;
constexpr uint32_t kUploadChunk = 8192;
constexpr uint32_t kWaitRounds = 20;
constexpr uint32_t kReportedWaitRounds = 8;
constexpr uint32_t kWaitRoundMs = 1000;

bool HasExtension(const std::string& path, const std::string& extension) {
    const std::string dotted = "." + extension;
    return path.size() > dotted.size() && strcasecmp(path.c_str() + path.size() - dotted.size(), dotted.c_str()) == 0;
}

}  // namespace

struct SdkFireCamera::Transfer {
    bool upload = false;
    uint16_t subCommand = 0;
    std::string cameraPath;
    std::string localPath;
    SdkFolderRecord record{};
    uint16_t id = 0;
    SdkFile local;
    bool localCreated = false;
    SdkStepProgress progress;
    const DCProgressRecord* caller = nullptr;
    bool cancelled = false;

    bool Step(bool start = false) {
        if (progress.Step(start) == 0) cancelled = true;
        return !cancelled;
    }
};

SdkStatus SdkFireCamera::BackUpFileToFolder(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath) {
    return RunTransfer(descriptor, mode, localPath, false, nullptr);
}

SdkStatus SdkFireCamera::LoadFirmware(SdkSourceDescriptor* descriptor, const char* path,
                                      const DCProgressRecord* progress) {
    return RunTransfer(descriptor, 0, path, true, progress);
}

SdkStatus SdkFireCamera::LoadImageFile(SdkSourceDescriptor* descriptor, const char* path,
                                       const DCProgressRecord* progress) {
    return RunTransfer(descriptor, 1, path, true, progress);
}

SdkStatus SdkFireCamera::RunTransfer(SdkSourceDescriptor* descriptor, int32_t mode, const char* localPath, bool upload,
                                     const DCProgressRecord* progress) {
    if (descriptor == nullptr) return sdk_status::kCameraNotRegistered;
    if (mode != 0 && mode != 1) return sdk_status::kBadTransferMode;
    Transfer transfer;
    transfer.upload = upload;
    transfer.caller = progress;
    transfer.progress.Begin(progress, 4, 0, 100);
    const TopFolder folder = mode == 0 ? kFirmware : kImager;
    const std::string extension = mode == 0 ? "BIN" : "IF";
    transfer.subCommand = mode == 0 ? kSubInstallFirmware : kSubTakeImagerFile;
    if (!transfer.Step(true)) return sdk_status::kStoppedByClient;

    SdkStatus status = Ready();
    if (status == 0) status = ScanStorage();
    if (status == 0 && !topFound_[folder]) status = sdk_status::kComponentNotFound;
    std::vector<uint8_t> listing;
    if (status == 0) status = ListFolder(topPaths_[folder].c_str(), true, &listing);
    if (status != 0) return status;
    if (listing.size() < SdkFireDirectory::kRecordBytes) return sdk_status::kEndOfList;
    transfer.record = SdkFireDirectory::Decode(listing.data());
    const std::string cameraName = SdkFireDirectory::NameOf(transfer.record);

    const std::string given = localPath != nullptr ? localPath : "";
    if (HasExtension(given, extension)) {
        transfer.localPath = given;
    } else if (given.empty()) {
        return sdk_status::kEmptyLocalPath;
    } else {
        // The camera names the file on this computer: only a plain name may become one.
        if (!SdkFileSystemSource::IsPlainName(cameraName.c_str())) return sdk_status::kBadEntryName;
        transfer.localPath = given.back() == SdkFile::kSeparator ? given + cameraName : given + "/" + cameraName;
    }
    if (transfer.localPath.size() > SdkFile::kMaxPathLength) return SdkStatus{Platform::kErrorFilenameExcedRange};
    transfer.cameraPath = prefix_ + topPaths_[folder] + "\\" + cameraName;

    status = OpenCameraFile(transfer.cameraPath.c_str(), &transfer.record, &transfer.id);
    if (status != 0) return status;
    status = MoveTransferBytes(transfer);
    // The bytes have moved: a camera busy taking them may not answer the close in time,
    // and the wait below tells when it is back.
    sdk_status::Ignore(CloseCameraFile(transfer.id), "a camera busy taking the bytes may not answer the close");
    if (status == 0 && transfer.cancelled) status = sdk_status::kStoppedByClient;
    // A back-up that did not complete leaves nothing behind, so a retry is not refused.
    if (status != 0 && transfer.localCreated)
        sdk_status::Ignore(SdkFile::DeleteFile(transfer.localPath, ""), "clean-up after a failure that is returned");
    if (status != 0) return status;
    return WaitForCameraBack(transfer);
}

SdkStatus SdkFireCamera::MoveTransferBytes(Transfer& transfer) {
    SdkStatus status =
        transfer.local.Open(transfer.localPath, transfer.upload ? SdkFile::kModeRead : SdkFile::kModeCreateNew);
    if (status != 0) return status;
    transfer.localCreated = !transfer.upload;
    uint32_t size = transfer.record.size;
    if (transfer.upload) {
        uint64_t full = 0;
        status = transfer.local.GetFullSize(&full);
        if (status != 0) return status;
        if (full > (1u << 24)) return SdkStatus{Platform::kErrorFileTooLarge};
        size = uint32_t(full);
    } else if (size > (1u << 24)) {
        return SdkStatus{Platform::kErrorFileTooLarge};
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
    if (!bytes) return sdk_status::kTransferNoMemory;
    if (!transfer.upload) {
        SdkStatus read = size == 0 ? sdk_status::kOk : ReadCameraFile(bytes.get(), size, transfer.id, 0);
        if (read == 0) read = transfer.local.Write(bytes.get(), size);
        if (read == 0) return transfer.local.FinishWriting(transfer.localPath);
        sdk_status::Ignore(transfer.local.Close(), "the back-up has failed already and is deleted");
        return read;
    }
    uint32_t got = 0;
    status = transfer.local.Read(bytes.get(), size, &got);
    sdk_status::Ignore(transfer.local.Close(), "the file was only read");
    if (status != 0) return status;
    if (got != size) return SdkStatus{Platform::kErrorHandleEof};
    transfer.progress.Begin(transfer.caller, size / kUploadChunk + 4, 0, 100);
    for (uint32_t offset = 0; offset < size; offset += kUploadChunk) {
        const uint32_t count = std::min(kUploadChunk, size - offset);
        const SdkStatus written = WriteCameraFile(bytes.get() + offset, count, transfer.id, offset);
        if (written != 0) return written;
        // Nothing is committed until the camera takes the file: a cancel stops here.
        if (!transfer.Step()) return sdk_status::kOk;
    }
    uint8_t data = 0;
    return Ready() == 0 ? FromCode(manager_->Execute(device_, &data, 1, transfer.subCommand)) : sdk_status::kNoMore;
}

SdkStatus SdkFireCamera::WaitForCameraBack(Transfer& transfer) {
    if (!transfer.Step()) return sdk_status::kStoppedByClient;
    SdkStatus status = sdk_status::kOk;
    for (uint32_t round = 0; round < kWaitRounds; ++round) {
        BusyWaitMs(kWaitRoundMs);
        manager_->LookForCameraEvents();
        status = Inquire();
        if (status == 0) break;
        if (round < kReportedWaitRounds && !transfer.Step()) return sdk_status::kStoppedByClient;
    }
    transfer.Step();
    status = Inquire();
    return status;
}

}  // namespace TethrixSdk
