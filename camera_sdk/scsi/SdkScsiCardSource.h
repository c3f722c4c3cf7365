#pragma once
// The abstract base of the SCSI camera sources: a file-system source whose files live on the
// camera's memory card (an SdkCardFatVolume it owns) or in the camera's memory, with the
// camera's identification texts. The sector and memory operations belong to the class that
// talks to the camera.
#include <cstdint>
#include <memory>
#include <string>

#include "camera_sdk/files/SdkFileSystemSource.h"
#include "camera_sdk/scsi/SdkCardFatVolume.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkScsiCardSource : public SdkFileSystemSource {
public:
    static constexpr size_t kTextLimit = 50;

    SdkScsiCardSource();
    ~SdkScsiCardSource() override;

    bool IsOpen() override { return false; }
    int32_t MemorySize() override { return 964; }

    // 1 for INQUIRY data (48 bytes) of a supported camera, else 0.
    virtual int32_t Identify(const uint8_t* inquiry) = 0;
    virtual SdkStatus ReadSectors(uint32_t first, int32_t count, int16_t size, void* buffer) = 0;
    virtual SdkStatus ReadMemory(uint32_t address, uint32_t length, uint8_t selector, void* buffer) = 0;
    virtual SdkStatus WriteSectors(uint32_t first, int32_t count, int16_t size, const void* buffer) = 0;
    virtual SdkStatus WriteMemory(uint32_t address, uint32_t length, uint8_t selector, const void* buffer) = 0;
    // A medium error is answered 0 with the failing sector in `failing` (0: none failed).
    virtual SdkStatus VerifySectors(uint32_t first, int32_t count, uint32_t* failing) = 0;

    const std::string& ModelName() const { return modelName_; }
    const std::string& IdentificationText() const { return identification_; }
    const std::string& Revision() const { return revision_; }
    SdkCardFatVolume* Volume() const { return volume_.get(); }

protected:
    void SetModelName(const std::string& text) { modelName_ = text.substr(0, kTextLimit); }
    void SetIdentificationText(const std::string& text) { identification_ = text.substr(0, kTextLimit); }
    void SetRevision(const std::string& text) { revision_ = text.substr(0, kTextLimit); }
    void SetVolume(std::unique_ptr<SdkCardFatVolume> volume) { volume_ = std::move(volume); }

private:
    std::string modelName_;
    std::string identification_;
    std::string revision_;
    std::unique_ptr<SdkCardFatVolume> volume_;
};

}  // namespace TethrixSdk
