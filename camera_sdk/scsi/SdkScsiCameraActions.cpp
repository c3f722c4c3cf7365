// What a client asks a SCSI camera to do: clock and option, test and reset, capture, delete,
// format, recover and firmware load.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "camera_sdk/files/SdkCameraImageFolder.h"
#include "camera_sdk/scsi/SdkScsiCamera.h"
#include "platform/LastError.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/source/SdkStepProgress.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint8_t kCameraReady = 0x01;
constexpr uint8_t kReadyToTrigger = 0x01;
constexpr uint8_t kCaptureModes = 0x12;
constexpr uint8_t kCaptureDone = 0x08;
constexpr uint8_t kCaptureBit4 = 0x10;
constexpr uint32_t kCaptureReadyTries = 10;
constexpr uint32_t kCaptureDoneTries = 100;
constexpr uint32_t kFirmwareLimit = 1u << 24;  // offsets travel as 24-bit values
constexpr uint32_t kRestartTries = 30;
constexpr uint32_t kRestartSteps = 8;
constexpr uint32_t kFirmwareSteps = 10;

}  // namespace

// --- clock and option --------------------------------------------------------------------

SdkStatus SdkScsiCamera::GetConfig(SdkScsiConfig* config) {
    if (config == nullptr) return sdk_status::kInvalid;
    std::memset(config, 0xFF, sizeof *config);
    StatusRecord record{};
    SdkStatus status = WaitReady(1, 0, &record);
    if (status != 0) return status;
    uint8_t clock[6] = {};
    status = VendorCommand(7, sizeof clock, clock, sizeof clock, 0);
    if (status == 0) {
        config->second = clock[5];
        config->minute = clock[4];
        config->hour = clock[3];
        config->day = clock[2];
        config->month = uint16_t(clock[1] - 1);
        config->year = clock[0];
        config->options = optionFlag_ ? 1 : 0;
    }
    EndAccess();
    return status;
}

SdkStatus SdkScsiCamera::SetConfig(const SdkScsiConfig* config) {
    if (config == nullptr) return sdk_status::kInvalid;
    StatusRecord record{};
    const SdkStatus access = WaitReady(1, 0, &record);
    if (access != 0) return access;
    uint8_t clock[6] = {uint8_t(config->year), uint8_t(config->month + 1), uint8_t(config->day),
                        uint8_t(config->hour), uint8_t(config->minute),    uint8_t(config->second)};
    const SdkStatus status = VendorCommand(5, sizeof clock, clock, sizeof clock, 0);
    optionFlag_ = config->options != 0;
    sdk_status::Ignore(Query(0, 0, OptionByte(), 0, &record),
                       "the status is read again only to take note of events; the clock is sent");
    EndAccess();
    return status;
}

SdkStatus SdkScsiCamera::TestCamera(int32_t) {
    StatusRecord record{};
    const SdkStatus access = WaitReady(1, 0, &record);
    if (access != 0) return access;
    const SdkStatus status = SendDiagnostic();
    EndAccess();
    return status;
}

SdkStatus SdkScsiCamera::ResetCamera() {
    StatusRecord record{};
    const SdkStatus access = WaitReady(1, 0, &record);
    if (access != 0) return access;
    const SdkStatus status = VendorCommand(2, 0, nullptr, 0, 0);
    EndAccess();
    return status;
}

// --- capture -----------------------------------------------------------------------------

SdkStatus SdkScsiCamera::TriggerCapture() {
    StatusRecord record{};
    SdkStatus status = WaitReady(2, 3, &record);
    if (status != 0) return status;
    if ((record[7] & kCameraReady) == 0) return sdk_status::kCameraNotReady;
    if ((record[3] & kNoRoom) != 0) return sdk_status::kCaptureRefused;
    const bool bit4AtTrigger = (record[4] & kCaptureBit4) != 0;
    for (uint32_t attempt = 0; attempt < kCaptureDoneTries; ++attempt) {
        status = WaitReady(2, 2, &record);
        if (SdkScsiTransport::LeftTheBus(status)) return status;
        if (status == 0) {
            if ((record[7] & kCameraReady) == 0) return sdk_status::kCameraNotReady;
            if ((record[3] & kNoRoom) != 0) return sdk_status::kCaptureRefused;
            if ((record[4] & kCaptureDone) != 0) return sdk_status::kOk;
            if ((record[4] & kCaptureBit4) != 0 && !bit4AtTrigger) return sdk_status::kCaptureStateChanged;
        }
        BusyWaitMs(50);
    }
    return sdk_status::kCaptureNotDone;
}

SdkStatus SdkScsiCamera::CaptureImage() {
    StatusRecord record{};
    SdkStatus status = Query(2, 0, OptionByte(), 0, &record);
    if (status != 0) return status;
    if ((record[7] & kCameraReady) == 0) return sdk_status::kCameraNotReady;
    if ((record[3] & kNoRoom) != 0) return sdk_status::kCaptureRefused;
    for (uint32_t attempt = 0; (record[4] & kReadyToTrigger) == 0; ++attempt) {
        if (attempt == kCaptureReadyTries) return sdk_status::kCaptureNotReady;
        BusyWaitMs(500);
        status = Query(0, 0, 0, 2, &record);
        if (status != 0) return status;
    }
    if ((record[4] & kCaptureModes) == 0) return sdk_status::kCaptureModeMissing;
    return TriggerCapture();
}

// --- deleting ----------------------------------------------------------------------------

SdkStatus SdkScsiCamera::DeleteCompanionFile(const std::string& name) {
    if (Volume() == nullptr) return sdk_status::kNoCard;
    uint16_t deleted = 0;
    return Volume()->DeleteFile(name.c_str(), &deleted);
}

SdkStatus SdkScsiCamera::ListAfresh(const char* extension, int32_t kind, SdkGlobalArray* list) {
    if (Volume() == nullptr) return sdk_status::kNoCard;
    const SdkStatus reloaded = Volume()->Reload();
    return reloaded != 0 ? reloaded : ListCardFiles(extension, kind, list);
}

void SdkScsiCamera::FinishUnansweredDelete() {
    if (Volume() != nullptr) {
        sdk_status::Ignore(Volume()->FinishDelete(),
                           "clusters left taken only cost room; the card's files are whole either way");
    }
}

SdkStatus SdkScsiCamera::EraseMemoryImages() {
    StatusRecord record{};
    const SdkStatus status = Query(1, 4, 0, 0, &record);
    if (status != 0) return status;
    return record[8] != 0 ? sdk_status::kMemoryImagesLeft : sdk_status::kOk;
}

SdkStatus SdkScsiCamera::DeleteEntry(int32_t position, SdkStatus* volumeStatus, SdkStatus* eraseStatus) {
    SdkImageEntry entry{};
    FetchEntry(position - 1, &entry);
    if (entry.image != nullptr) return sdk_status::kImageIsOpen;
    if (entry.found != kCardFileWord) {
        // Memory images go all at once.
        *eraseStatus = EraseMemoryImages();
        return sdk_status::kOk;
    }
    // The sounds are known before anything goes, and go before the image: a sound never stays
    // on the card without its image, to be taken for a note of another one.
    std::vector<SdkListedFile> sounds;
    *volumeStatus = SoundsToDelete(position - 1, entry.name, &sounds);
    if (*volumeStatus == 0) *volumeStatus = DeleteCompanionFiles(sounds);
    if (*volumeStatus == 0) {
        *volumeStatus = DeleteAskingTwice(ListedImage(position - 1), [&] { return DeleteCompanionFile(entry.name); });
    }
    if (*volumeStatus == 0 || IsMissingFile(*volumeStatus)) ForgetCopy(entry.name);
    endAccessWait_ = true;
    return sdk_status::kOk;
}

SdkStatus SdkScsiCamera::DeleteEverything(SdkStatus* volumeStatus, SdkStatus* eraseStatus) {
    if (AnyImageOpen()) return sdk_status::kImageIsOpen;
    if (Volume() != nullptr && Poll().words[7] == 1) {
        for (const char* extension : {"tif", "jpg", "wav"}) {
            uint16_t count = 0;
            const SdkStatus status = Volume()->DeleteAll(extension, &count);
            if (*volumeStatus == 0) *volumeStatus = status;
        }
        endAccessWait_ = true;
    }
    *eraseStatus = EraseMemoryImages();
    return sdk_status::kOk;
}

SdkStatus SdkScsiCamera::DeleteImage(int32_t number, const char* name) {
    StatusRecord record{};
    const SdkStatus access = WaitReady(1, 0, &record);
    if (access != 0) return access;
    SdkStatus refused = sdk_status::kOk;
    SdkStatus volumeStatus = sdk_status::kOk;
    SdkStatus eraseStatus = sdk_status::kOk;
    if (number == -1 && name != nullptr) {
        const int32_t position = PositionOf(-1, name);
        SdkImageEntry entry{};
        if (position != 0 && FetchEntry(position - 1, &entry)) {
            if (entry.image != nullptr) {
                refused = sdk_status::kImageIsOpen;
            } else if (entry.found != kCardFileWord) {
                refused = sdk_status::kNoCard;  // memory images cannot be deleted by name
            } else {
                refused = DeleteEntry(position, &volumeStatus, &eraseStatus);
            }
        }
    } else if (number == -1) {
        refused = DeleteEverything(&volumeStatus, &eraseStatus);
    } else if (number < 0 || number >= ImageCount()) {
        refused = sdk_status::kNoSuchImage;
    } else {
        refused = DeleteEntry(number + 1, &volumeStatus, &eraseStatus);
    }
    EndAccess();
    if (refused != 0) return refused;
    ignoreNextExchange_ = true;
    cardRefreshPending_ = true;
    return volumeStatus != 0 ? volumeStatus : eraseStatus;
}

// --- format and recovery -------------------------------------------------------------------

SdkStatus SdkScsiCamera::FormatDisk(const DCProgressRecord* progress) {
    if (AnyImageOpen()) return sdk_status::kFormatWhileOpen;
    if (Volume() == nullptr) return sdk_status::kNoCard;
    StatusRecord record{};
    const SdkStatus access = WaitReady(1, 0, &record);
    if (access != 0) return access;
    const SdkStatus status = Volume()->Format(progress);
    endAccessWait_ = true;
    RefreshCard();
    EndAccess();
    ignoreNextExchange_ = true;
    return status;
}

SdkStatus SdkScsiCamera::RecoverDisk() {
    if (AnyImageOpen()) return sdk_status::kRecoverWhileOpen;
    if (Volume() == nullptr || Poll().words[7] != 1) return sdk_status::kNoCard;
    StatusRecord record{};
    const SdkStatus access = WaitReady(1, 0, &record);
    if (access != 0) return access;
    const SdkStatus status = Volume()->Undelete();
    if (status == 0) endAccessWait_ = true;
    EndAccess();
    ignoreNextExchange_ = true;
    cardRefreshPending_ = true;
    return status;
}

// --- firmware ----------------------------------------------------------------------------

SdkStatus SdkScsiCamera::SendFirmware(const std::vector<uint8_t>& firmware) {
    SdkStatus status = VendorCommand(13, 0, nullptr, 0, 0);
    for (size_t offset = 0; status == 0 && offset < firmware.size();) {
        const auto chunk = uint32_t(std::min<size_t>(firmware.size() - offset, MaxTransfer()));
        status = VendorCommand(12, chunk, const_cast<uint8_t*>(firmware.data() + offset), chunk, uint32_t(offset));
        offset += chunk;
    }
    return status;
}

SdkStatus SdkScsiCamera::WaitForRestart(SdkStepProgress& steps) {
    SdkStatus status = sdk_status::kOk;
    for (uint32_t attempt = 0; attempt < kRestartTries; ++attempt) {
        BusyWaitMs(1000);
        status = TestUnitReady();
        if (attempt < kRestartSteps) steps.Step(false);
        if (status == 0) break;
    }
    return status;
}

namespace {

// The firmware file of the model, read whole.
SdkStatus ReadFirmwareFile(const char* folder, const std::string& model, std::vector<uint8_t>* firmware) {
    std::string path = folder != nullptr ? folder : "";
    std::replace(path.begin(), path.end(), '\\', SdkFile::kSeparator);
    if (!path.empty() && path.back() != SdkFile::kSeparator) path += SdkFile::kSeparator;
    path += model + ".BIN";
    SdkFile file;
    SdkStatus status = file.Open(path, SdkFile::kModeRead);
    uint64_t size = 0;
    if (status == 0) status = file.GetFullSize(&size);
    // Offsets go to the camera as 24-bit values: a larger file would wrap onto its start.
    if (status == 0 && size >= kFirmwareLimit) status = SdkStatus{Platform::kErrorFileTooLarge};
    if (status == 0) {
        try {
            firmware->assign(size_t(size), 0);
        } catch (const std::bad_alloc&) {
            return sdk_status::kTransferNoMemory;
        }
        uint32_t got = 0;
        status = file.Read(firmware->data(), uint32_t(size), &got);
        if (status == 0 && got != size) status = SdkStatus{Platform::kErrorHandleEof};
    }
    sdk_status::Ignore(file.Close(), "the file was only read");
    return status;
}

}  // namespace

SdkStatus SdkScsiCamera::LoadFirmware(SdkSourceDescriptor* descriptor, const char* folder,
                                      const DCProgressRecord* progress) {
    SdkStepProgress steps;
    steps.Begin(progress, kFirmwareSteps, 0, 100);
    if (steps.Step(true) == 0) return sdk_status::kStoppedByClient;
    StatusRecord record{};
    SdkStatus status = Query(2, 0, OptionByte(), 0, &record);
    if (status != 0) return status;
    if ((record[7] & kCameraReady) == 0) return sdk_status::kCameraNotReady;
    std::vector<uint8_t> firmware;
    status = ReadFirmwareFile(folder, ModelName(), &firmware);
    if (status != 0) return status;
    status = WaitReady(1, 0, &record);
    if (status == 0) status = SendFirmware(firmware);
    // Without the commit the camera keeps its firmware: a cancel here changes nothing.
    if (steps.Step(false) == 0) {
        EndAccess();
        return sdk_status::kStoppedByClient;
    }
    if (status != 0) {
        EndAccess();
        return status;
    }
    // Without the commit the camera keeps its old firmware and answers at once: that is no load.
    status = VendorCommand(14, 0, nullptr, 0, 0);
    if (status != 0) {
        EndAccess();
        return status;
    }
    status = WaitForRestart(steps);
    if (steps.Step(false) == 0 || status != 0) return status;
    uint8_t inquiry[kInquiryBytes] = {};
    status = Inquiry(inquiry, sizeof inquiry);
    if (status == 0 && Identify(inquiry) == 1 && descriptor != nullptr) FillDescriptor(descriptor);
    return status;
}

}  // namespace TethrixSdk
