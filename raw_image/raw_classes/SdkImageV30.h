#pragma once
// Raw files of file version 3.x of all three camera families. Beyond the V21 class it reads the
// column-defect record and the chroma-filter settings for the V30 develop pipeline, takes its
// tone curves and colour matrices from the file's looks, builds 32-bit dark tables and a 32-bit
// linear table, ties an exposure step to white-balance preset 5, and writes the image's white
// balance as a white-balance file for the camera.
#include <cstdint>
#include <vector>

#include "raw_image/raw_classes/SdkImageV21.h"
#include "raw_image/stages/ChromaSettings.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkPipelineV30;

class SdkImageV30 : public SdkImageV21 {
public:
    static constexpr uint32_t kColourCapabilities = 0x1BFC;
    static constexpr uint32_t kMonochromeCapabilities = 0x39D0;
    static constexpr uint32_t kChromaCapability = 0x0400;
    // The model id of the TLXC1x backs.
    static constexpr int32_t kModelTlxc1x = 21;
    // The pending exposure once it has been applied.
    static constexpr double kExposureConsumed = 199.8;
    // The TLXC1X's matrix while no profile is in use is brighter by this factor.
    static constexpr double kModel21MatrixGain = 1.17;

    SdkImageV30(const SdkSourceDescriptor* source, const SdkDriverSettings* settings);
    ~SdkImageV30() override;

    SdkStatus GetExtension(int32_t id, void* record) override;
    SdkStatus SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                           uintptr_t value5) override;
    SdkStatus SetImageType(int32_t type, int32_t flag) override;
    SdkStatus DecompressCache(int32_t value) override;
    SdkStatus WriteWhiteBalanceFile(const char* path, const char* description) override;
    SdkStatus CheckFileVersion(uint32_t fileVersion) override;
    SdkStatus SetCapabilities(int32_t colourFlag) override;

    SdkStatus ReadRawIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength) override;
    SdkStatus BuildDarkTables(double scale) override;
    SdkStatus ReadClassTags(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength) override;
    SdkStatus ValidateMakerIfd(const SdkTiffHeader& ifd) override;
    SdkStatus ValidateToneTags(const SdkTiffHeader& ifd) override;
    SdkStatus LoadDefaultToneTable() override;
    SdkStatus CreatePipeline() override;
    SdkStatus ValidateWhiteBalance(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                   uint16_t value2) const override;
    SdkStatus SetWhiteBalanceEx(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                uint16_t value2, bool normalise, int32_t outputType) override;
    SdkStatus GetPresetValues(int32_t preset, uint16_t* values, int32_t& set) const override;
    void ResetWhiteBalance(WhiteBalanceRecord& record) const override;
    SdkStatus SelectToneCurve(int32_t look) override;
    SdkStatus SelectColorMatrix(int32_t look, int32_t set) override;
    SdkStatus ApplyExposureToResponse() override;
    SdkStatus ApplyExposureToTone() override;
    void ClampCaptureMode(int32_t& mode) const override;
    float GetSensitivity() const override;
    SdkStatus ComputeExposureGain() override;
    uint32_t GetMinimumNoiseRevision() const override;
    const std::vector<uint16_t>& GetDefaultNoiseTable() const override;
    SdkStatus PrepareAdjustmentBlock(const SdkTiffHeader& ifd, const RationalMatrix& presetTriple) override;
    // Preset 5: the adjustment block's matrix and the exposure its reference levels ask for.
    virtual SdkStatus ApplyPresetExposure(int32_t preset);

    // The white-balance-file status the current white balance gives.
    SdkStatus WhiteBalanceFileStatus() const;
    // The exposure in EV of tags 3110 and 3122: (3110 - 3122) / 301 to one decimal, within +-2.
    static double PresetExposure(int32_t reference, int32_t override);

    // ---- inspection ---------------------------------------------------------------------------
    const ChromaSettings& Chroma() const { return chroma_; }
    const std::vector<ColumnDefectEntry>& DefectEntries() const { return defectEntries_; }
    const std::vector<int32_t>& WideDarkRows() const { return wideDarkRows_; }
    const std::vector<int32_t>& WideDarkColumns() const { return wideDarkColumns_; }
    const std::vector<int32_t>& LinearTable() const { return linearTable_; }
    int32_t LinearLimit() const { return linearLimit_; }
    double PendingExposure() const { return pendingExposure_; }
    SdkPipelineV30& V30Pipeline() const;

private:
    SdkStatus ReadChromaSettings(const SdkTiffHeader& ifd);
    SdkStatus ReadDefects(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength);
    SdkStatus ApplyModelMatrixGain();

    std::vector<uint16_t> curveTable_;  // tag 2317
    bool responseFromFile_ = false;
    uint32_t value3680_ = 0;
    uint32_t value3681_ = 0;
    ChromaSettings chroma_{};
    std::vector<ColumnDefectEntry> defectEntries_;
    std::vector<int32_t> wideDarkRows_;
    std::vector<int32_t> wideDarkColumns_;
    std::vector<int32_t> linearTable_;
    int32_t linearLimit_ = 0;
    double toneGain_ = 1.0;
    bool adjustmentUsable_ = false;
};

}  // namespace TethrixSdk
