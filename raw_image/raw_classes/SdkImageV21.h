#pragma once
// Raw files of camera families 1 and 3 before file version 2.1, and the base of the later raw
// classes: the walk through the four IFDs of a raw file with their validators, the calibration
// tables handed to the develop pipeline (dark rows and columns, block gains, tone, response and
// noise tables, sharpening values), white balance by illuminant preset or explicit values, the
// exposure adjustment, the 58-byte settings record of tag 1021, description and tag-1002 writes,
// and the extension and hidden values of the raw classes.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "raw_image/formats/SdkTiffHeader.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkColumnDefects.h"
#include "raw_image/raw_classes/NoiseTableReader.h"
#include "raw_image/raw_classes/SavedSettingsRecord.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkPipelineV21;

class SdkImageV21 : public SdkImageBase {
public:
    // Capability word of the class and its white-balance-file status.
    static constexpr uint32_t kCapabilities = 0x1BF8;
    // Writes that the card answers busy are tried this often, this far apart.
    static constexpr int32_t kWriteAttempts = 50;
    static constexpr uint32_t kBusyWaitMs = 200;
    // The card's own answer to a write it cannot take yet.
    static constexpr SdkStatus kBusy{0x1F0000};
    static constexpr uint32_t kDescriptionBytes = 512;

    SdkImageV21(const SdkSourceDescriptor* source, const SdkDriverSettings* settings);
    ~SdkImageV21() override;

    // ---- operations of SdkImageBase it replaces ---------------------------------------------
    SdkStatus GetExtension(int32_t id, void* record) override;
    SdkStatus SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                           uintptr_t value5) override;
    SdkStatus GetHidden(int32_t id, void* value) override;
    SdkStatus SetHidden(int32_t id, void* value) override;
    SdkStatus ReadHeader(const uint8_t* header, uint32_t headerLength) override;
    SdkStatus SetWhiteBalance(int32_t type, const uint16_t* values) override;
    SdkStatus GetWhiteBalance(int32_t* type, uint16_t* values) override;
    SdkStatus CalculateWhiteBalance(const SdkRect16* sensorRect, uint16_t* values) override;
    SdkStatus SetImageDescription(SdkImageDescriptor* descriptor, int32_t length, void* text) override;
    SdkStatus SaveProcessParameters() override;
    SdkStatus LoadCache(void* buffer, int32_t chunkCount, int32_t* done) override;
    SdkStatus ReadHeaderBytes(uint8_t* out, uint32_t offset, uint32_t length) override;
    SdkStatus OnImageTypeChanged(int32_t type) override;
    SdkStatus PrepareRender() override;
    SdkStatus WriteWhiteBalanceFile(const char* path, const char* description) override;
    SdkStatus AddIptcTag(uint32_t dataPosition, uint32_t length) override;
    SdkStatus CheckIptcTagRoom() override;
    SdkStatus MakeIptcTagEntry(uint32_t dataPosition, uint32_t length, uint8_t* entry) override;
    SdkStatus CheckFileVersion(uint32_t fileVersion) override;
    SdkStatus SetWhiteBalancePreset(int32_t preset) override;
    SdkStatus SetCapabilities(int32_t colourFlag) override;

    // ---- the raw classes' own operations -------------------------------------------------------
    virtual SdkStatus ReadMainIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength);
    virtual SdkStatus ReadThumbnailIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength);
    virtual SdkStatus ReadRawIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength);
    // Dark tables for a scale s (the exposure gain): each value of tags 1040 and 1039 times 8 s.
    virtual SdkStatus BuildDarkTables(double scale);
    virtual SdkStatus ReadMakerIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength);
    virtual SdkStatus LoadCalibrationTables(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength);
    virtual SdkStatus ReadClassTags(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength);
    virtual SdkStatus ValidateMainIfd(const SdkTiffHeader& ifd);
    virtual SdkStatus ValidateThumbnailIfd(const SdkTiffHeader& ifd);
    virtual SdkStatus ValidateRawIfd(const SdkTiffHeader& ifd);
    virtual SdkStatus ValidateMakerIfd(const SdkTiffHeader& ifd);
    virtual SdkStatus ValidateToneTags(const SdkTiffHeader& ifd);
    virtual SdkStatus LoadDefaultToneTable();
    virtual SdkStatus CreatePipeline();
    virtual void WhiteBalanceIn(WhiteBalanceRecord& record) const;
    virtual void WhiteBalanceOut(WhiteBalanceRecord& record) const;
    virtual void WhiteBalanceToBlock(const WhiteBalanceRecord& record, SavedSettings& block) const;
    virtual void WhiteBalanceFromBlock(WhiteBalanceRecord& record) const;
    virtual SdkStatus ValidateWhiteBalance(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                           uint16_t value2) const;
    virtual SdkStatus SetWhiteBalanceEx(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                        uint16_t value2, bool normalise, int32_t outputType);
    virtual SdkStatus GetWhiteBalanceEx(WhiteBalanceRecord& record, bool normalise) const;
    virtual void ResetWhiteBalance(WhiteBalanceRecord& record) const;
    virtual SdkStatus ResetOutputSettings();
    virtual SdkStatus GetPresetValues(int32_t preset, uint16_t* values, int32_t& set) const;
    virtual SdkStatus GetPresetBrightness(float& factor, int32_t set) const;
    virtual SdkStatus SelectToneCurve(int32_t choice);
    virtual SdkStatus SelectColorMatrix(int32_t mode, int32_t set);
    virtual void BuildUserBlock(uint8_t* record) const;
    virtual void ReadUserBlock(const uint8_t* record);
    virtual bool AcceptSavedWindow(const SdkRect16& window) const;
    virtual SdkStatus ApplyExposureToResponse();
    virtual SdkStatus ApplyExposureToTone();
    virtual SdkStatus SelectCaptureSet(int32_t& set) const;
    virtual void ClampCaptureMode(int32_t& mode) const;
    virtual float GetSensitivity() const;
    virtual SdkStatus ComputeExposureGain();
    virtual uint32_t GetMinimumNoiseRevision() const;
    virtual const std::vector<uint16_t>& GetDefaultNoiseTable() const;
    // The adjustment block of later files (tags 3109 to 3146); nothing in this class.
    virtual SdkStatus PrepareAdjustmentBlock(const SdkTiffHeader& ifd, const RationalMatrix& presetTriple);

    // ---- inspection ---------------------------------------------------------------------------
    const WhiteBalanceRecord& CurrentBalance() const { return record_; }
    const WhiteBalanceRecord& RequestedBalance() const { return requested_; }
    int32_t ColourSet() const { return colourSet_; }
    int32_t ToneChoice() const { return toneChoice_; }
    double ExposureGain() const { return gain_; }
    double DerivedFactor() const { return derivedFactor_; }
    const std::vector<int16_t>& DarkRows() const { return darkRows_; }
    const std::vector<int16_t>& DarkColumns() const { return darkColumns_; }
    const std::vector<uint16_t>& ToneTable() const { return toneTable_; }
    const std::vector<uint16_t>& DefaultToneTable() const { return defaultToneTable_; }
    const std::vector<uint16_t>& BlockGains() const { return blockGains_; }
    const NoiseThresholdTables& NoiseTables() const { return noise_; }
    const SdkColumnDefects& Defects() const { return defects_; }
    bool VersionTwoOrLater() const { return versionTwo_; }
    bool CalibrationOld() const { return calibrationOld_; }
    bool NoiseOld() const { return noiseOld_; }
    SdkPipelineV21& V21Pipeline() const;

protected:
    // The largest side, in pixels, that a header of the family may give.
    static constexpr uint32_t kLargestSide = 4096;
    // Stored samples are 12-bit: a table looked up with each of them needs this many entries.
    static constexpr uint32_t kSampleCodes = 4096;
    // The stored thumbnail's samples are 8-bit.
    static constexpr uint32_t kThumbnailCodes = 256;
    // Half the centred window of the dark column table.
    static constexpr int32_t kDarkWindow = 64;

    // Whether every denominator of `count` rational pairs is set.
    static bool DenominatorsSet(const int32_t* pairs, int count);
    // The raw directory's frame, strip and gray response curve are there and within the limits.
    static SdkStatus ValidateRawFrame(const SdkTiffHeader& ifd);
    // A thumbnail table chosen by tag 2313 holds an entry for each 8-bit sample of the thumbnail.
    virtual SdkStatus CheckThumbnailTable() const;
    // The mean of values[first, end); 0 for an empty range.
    static double Mean(const std::vector<int16_t>& values, size_t first, size_t end);

    bool WhiteBalancePresetFiveActive() const override;
    SdkStatus SelectSharpeningLevel(int32_t mode, int32_t selection) override;

    // Reads `count` 16-bit values of a tag (the value itself for one value).
    SdkStatus ReadShortArray(uint32_t count, uint32_t valueField, std::vector<uint16_t>& values, const uint8_t* header,
                             uint32_t headerLength);
    // A white-balance request of the given values (values01 holding values 0 and 1), brought into
    // the class's value range when normalising caller values.
    WhiteBalanceRecord BalanceRequest(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                      uint16_t value2, bool normalise) const;
    // Writes through the source, trying again while the card answers busy.
    SdkStatus WriteRetried(const void* bytes, uint64_t offset, uint64_t length);
    // Output type into the descriptor and the pipeline, with the margins and matrix it needs.
    SdkStatus ApplyOutputType(int32_t type);
    SdkStatus ReadSettingsBlock(const uint8_t* record);
    SdkStatus ReadNoiseTables(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength);
    SdkStatus ReadSharpenSettings(const SdkTiffHeader& ifd);
    SdkStatus ReadAnyBytes(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t count, const uint8_t* header,
                           uint32_t headerLength);
    // Builds the settings block the image would save now.
    SavedSettings CurrentSettingsBlock() const;
    const RationalMatrix& ColourSetMatrix(int32_t set) const;
    // The colour set the last clicked neutral values belong to.
    SdkStatus ClassifyLastClick(int32_t& set) const;
    // Sharpening of a file without saved settings: on at the model's level when the file asks for it.
    void ApplyDefaultSharpening();
    // Extension 3: tag 1002 written into the file when it turns on or off.
    SdkStatus WriteExtension3Value(int32_t value);
    void SetRenderCacheFlags() { renderCacheDirty_ = {1, 1, 1}; }

    // Copies of the header records.
    SdkTiffHeader mainIfd_{};
    SdkTiffHeader makerIfd_{};

    // Calibration.
    std::vector<int16_t> darkRowValues_;     // tag 1040
    std::vector<int16_t> darkColumnValues_;  // tag 1039
    std::vector<int16_t> darkRows_;
    std::vector<int16_t> darkColumns_;
    std::vector<uint16_t> toneTable_;         // tag 2305 or gamma 1.8
    std::vector<uint16_t> defaultToneTable_;  // tag 2341 or the model's
    std::vector<uint16_t> cameraToneTable_;   // tag 2301
    std::vector<uint16_t> responseTable_;     // tag 2315
    std::vector<uint16_t> responseCopy_;      // scaled by the exposure gain
    std::vector<uint16_t> grayResponseCopy_;  // tag 291 scaled by the derived factor
    std::vector<uint16_t> blockGains_;        // four maps
    int32_t gainBlockWidth_ = 0;
    int32_t gainBlockHeight_ = 0;
    int32_t gainBlocks_ = 0;
    NoiseThresholdTables noise_;
    std::array<float, 8> sensitivityPairs_{};  // tags 2320 to 2323
    int32_t exposureIndex_ = 0;
    int16_t tag2330_ = 0;
    float tag2331_ = 0.0f;
    bool sharpenAvailable_ = false;
    uint32_t sharpenLevelOfFile_ = 0;  // tag 2350

    // Colour.
    std::array<RationalMatrix, 6> sets2020_{};  // 2020 to 2025
    std::array<RationalMatrix, 5> matrices2010_{};
    RationalMatrix matrix2340_{};
    RationalMatrix matrix2300_{};
    std::array<std::array<uint32_t, 6>, 6> presetTriples_{};  // 2120 to 2125
    RationalMatrix currentMatrix_{};
    int32_t colourSet_ = 0;
    int32_t presetOfSet_ = 0;
    int32_t clickSet_ = 0;
    std::array<uint16_t, 3> lastClick_{};
    WhiteBalanceRecord record_{};
    WhiteBalanceRecord requested_{};
    std::array<int32_t, 3> renderCacheDirty_{1, 1, 1};
    int32_t toneChoice_ = 0;

    // Exposure.
    double gain_ = 1.0;
    double derivedFactor_ = 1.0;
    double pendingExposure_ = 999999.0;

    // Capture data and texts.
    int32_t captureMode_ = 0;
    // Extension value 3 (tag 1002), the file position of its value field and the entry's type.
    int32_t extension3Value_ = -9999;
    uint32_t extension3Position_ = 0;
    uint16_t extension3Type_ = 0;
    std::vector<char> text1009_;
    std::vector<char> text1026_;
    std::vector<char> text1001_;
    PathBlock calibrationModelText_{};
    uint32_t descriptionCount_ = 0;  // bytes of the description field in the file

    // The settings record of tag 1021.
    bool hasRecord_ = false;
    uint32_t recordOffset_ = 0;
    SavedSettingsBytes recordRead_{};
    std::array<int32_t, 3> userTriple_{};
    int32_t userValueWritten_ = 0;
    std::array<int32_t, 3> userTripleWritten_{};
    int32_t resolutionWord_ = 0;
    std::array<int32_t, 3> selectedTriple_{};

    // Flags of the opening.
    bool versionTwo_ = false;
    bool calibrationOld_ = false;
    bool noiseOld_ = false;
    int32_t headerStatus_ = 0;

    SdkColumnDefects defects_{};
};

}  // namespace TethrixSdk
