#pragma once
// The SDK source of one SCSI camera body, reached over ASPI. Finds cameras on the SCSI
// buses and identifies them; reads the camera's status and clock; takes pictures; lists the
// files of the memory card (through the card volume) and the images held in the camera's
// memory (read with the vendor memory commands), in the order card TIF files, memory images,
// card JPG files; deletes them; formats and recovers the card; loads new firmware.
//
// Every exchange is framed by the status handshake of vendor command 0xEF: a query that asks
// for host access (and waits for it, 120 tries 500 ms apart), the work, and an end of access.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "camera_sdk/scsi/SdkAspiTransport.h"
#include "camera_sdk/scsi/SdkScsiCardSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkScsiCamera : public SdkScsiCardSource, public SdkAspiTransport {
public:
    static constexpr uint32_t kStatusBytes = 16;
    static constexpr uint32_t kInquiryBytes = 48;
    // The `found` word of an image list entry that stands for a file of the card.
    static constexpr uint16_t kCardFileWord = 0xFFFF;
    // The status bit of a camera whose memory has no room for another picture.
    static constexpr uint8_t kNoRoom = 0x10;

    // A probe for the camera search.
    SdkScsiCamera();
    // The source of the camera that a search filled `descriptor` with.
    explicit SdkScsiCamera(const SdkSourceDescriptor& descriptor);
    ~SdkScsiCamera() override;

    // The source's creator: a probe for a null descriptor. With TETHRIX_SIMULATE set, the
    // simulated studio is in place before the first camera is made.
    static std::unique_ptr<SdkSource> Create(const SdkSourceDescriptor* descriptor);

    bool IsOpen() override { return IsReady() != 0; }
    int32_t MemorySize() override;
    SdkStatus FindCamera(SdkSourceDescriptor* descriptor) override;
    SdkStatus Open(SdkSourceDescriptor* descriptor) override;
    SdkStatus GetStatus(SdkCameraStatus* status) override;
    SdkStatus GetConfig(SdkScsiConfig* config) override;
    SdkStatus SetConfig(const SdkScsiConfig* config) override;
    SdkStatus TestCamera(int32_t reserved) override;
    SdkStatus ResetCamera() override;
    SdkStatus PollImages(SdkPollRecord* record) override;
    SdkStatus FormatDisk(const DCProgressRecord* progress) override;
    SdkStatus RecoverDisk() override;
    SdkStatus CaptureImage() override;
    SdkStatus DeleteImage(int32_t number, const char* name) override;
    SdkStatus ListImages(const char* extension, int32_t kind, SdkGlobalArray* list) override;
    SdkStatus GetImageInfo(int32_t number, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime) override;
    SdkStatus ReadFileByName(const char* name, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                             int32_t origin) override;
    SdkStatus ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                            int32_t origin) override;
    SdkStatus WriteFileByName(const char* name, uint32_t count, const void* buffer, uint32_t offset,
                              int32_t origin) override;
    SdkStatus WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset,
                             int32_t origin) override;
    SdkStatus LoadFirmware(SdkSourceDescriptor* descriptor, const char* folder,
                           const DCProgressRecord* progress) override;
    SdkStatus DeleteCompanionFile(const std::string& name) override;
    // The card's files as the card holds them now: its directory read again.
    SdkStatus ListAfresh(const char* extension, int32_t kind, SdkGlobalArray* list) override;
    // The clusters a failed delete left taken when its entry reached the card and its FATs did
    // not.
    void FinishUnansweredDelete() override;
    // Any failure but a busy camera, which wrote nothing: a write may reach the card whatever
    // becomes of its answer.
    bool DeleteMayHaveRun(SdkStatus failure) const override { return failure != sdk_status::kScsiTargetBusy; }

    int32_t Identify(const uint8_t* inquiry) override;
    SdkStatus ReadSectors(uint32_t first, int32_t count, int16_t size, void* buffer) override;
    SdkStatus ReadMemory(uint32_t address, uint32_t length, uint8_t selector, void* buffer) override;
    SdkStatus WriteSectors(uint32_t first, int32_t count, int16_t size, const void* buffer) override;
    SdkStatus WriteMemory(uint32_t address, uint32_t length, uint8_t selector, const void* buffer) override;
    SdkStatus VerifySectors(uint32_t first, int32_t count, uint32_t* failing) override;

    bool OptionFlag() const { return optionFlag_; }
    const SdkPollRecord& Poll() const { return poll_; }

private:
    using StatusRecord = std::array<uint8_t, kStatusBytes>;

    uint8_t OptionByte() const { return optionFlag_ ? 3 : 1; }
    // One status query; the answer's event bits are taken note of.
    SdkStatus Query(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, StatusRecord* record);
    // The query with wait: with b0 bit 0 set it waits until the camera grants host access.
    SdkStatus WaitReady(uint8_t b0, uint8_t b3, StatusRecord* record);
    void NoteEvents(const StatusRecord& record);
    void EndAccess();
    SdkStatus RefreshStatus();
    void TakeCameraStatus(const StatusRecord& record);
    void MountCard(StatusRecord* record);
    void RefreshCard();
    bool CountCardImages(int32_t* count);
    // Each appends its entries: kListNotMade when the list cannot take one (no memory); the
    // card's files answer the card's own errors too.
    SdkStatus ListCardFiles(const char* extension, int32_t kind, SdkGlobalArray* list);
    SdkStatus ListMemoryImages(SdkGlobalArray* list);
    SdkStatus TriggerCapture();
    SdkStatus EraseMemoryImages();
    void FillDescriptor(SdkSourceDescriptor* descriptor);
    bool AnyImageOpen() const;
    bool ListChanged(const SdkGlobalArray& oldList, const SdkGlobalArray& newList) const;
    SdkStatus DeleteEntry(int32_t position, SdkStatus* volumeStatus, SdkStatus* eraseStatus);
    SdkStatus DeleteEverything(SdkStatus* volumeStatus, SdkStatus* eraseStatus);
    SdkStatus SendFirmware(const std::vector<uint8_t>& firmware);
    SdkStatus WaitForRestart(class SdkStepProgress& steps);

    int32_t family_ = 4;
    int32_t modelId_ = 0;
    bool optionFlag_ = true;
    bool endAccessWait_ = false;
    bool attention_ = false;
    bool cardExchangePending_ = false;
    bool ignoreNextExchange_ = false;
    bool cardRefreshPending_ = false;
    uint32_t rawFileSize_ = 0;
    SdkCameraStatus cameraStatus_{};
    SdkPollRecord poll_{};
};

}  // namespace TethrixSdk
