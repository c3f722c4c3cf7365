#pragma once
// Raw files of camera family 2 (models 13 and 18) before file version 2.3. They open as the
// family-1 raw class does, then read their own calibration: the tone encode and decode tables,
// two mosaic tone tables, the colour output table and two tone curves (version-1 files carry none
// of these and take the class's built-in tables), the adjustment block of the tone scale and the
// interpolator's thresholds. They develop through the family-2 pipeline, whose balance
// computations give the white-balance presets; colour comes from three matrices per colour set,
// with default matrices standing in for ones that are not valid.
#include <array>
#include <cstdint>
#include <vector>

#include "raw_image/pipeline/ToneSettings.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkPipelineV23;

class SdkImageV23 : public SdkImageV21 {
public:
    static constexpr uint32_t kCapabilities = 0x1BA4;
    static constexpr uint32_t kModel18Capability = 0x10;
    static constexpr uint32_t kAdjustmentCapability = 0x04;
    static constexpr int32_t kThresholdDefault = 640;
    static constexpr uint32_t kEncodeEntries = 4096;
    static constexpr uint16_t kLargestEncoded = 4095;
    static constexpr int32_t kReferenceOffset = 311;

    SdkImageV23(const SdkSourceDescriptor* source, const SdkDriverSettings* settings);
    ~SdkImageV23() override;

    // ---- operations of SdkImageBase and SdkImageV21 it replaces ----------------------------------
    SdkStatus DecompressCache(int32_t value) override;
    SdkStatus WriteWhiteBalanceFile(const char* path, const char* description) override;
    SdkStatus PrepareAdjustmentBlock(const SdkTiffHeader& ifd, const RationalMatrix& presetTriple) override;
    SdkStatus SetWhiteBalancePreset(int32_t preset) override;
    SdkStatus SetCapabilities(int32_t colourFlag) override;
    SdkStatus LoadCalibrationTables(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength) override;
    SdkStatus ReadClassTags(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength) override;
    SdkStatus ValidateRawIfd(const SdkTiffHeader& ifd) override;
    // The stored thumbnail goes through the balance tables, never through a thumbnail table.
    SdkStatus CheckThumbnailTable() const override;
    SdkStatus ValidateMakerIfd(const SdkTiffHeader& ifd) override;
    SdkStatus CreatePipeline() override;
    void WhiteBalanceIn(WhiteBalanceRecord& record) const override;
    void WhiteBalanceOut(WhiteBalanceRecord& record) const override;
    void WhiteBalanceFromBlock(WhiteBalanceRecord& record) const override;
    SdkStatus ValidateWhiteBalance(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                   uint16_t value2) const override;
    SdkStatus SetWhiteBalanceEx(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                uint16_t value2, bool normalise, int32_t outputType) override;
    void ResetWhiteBalance(WhiteBalanceRecord& record) const override;
    SdkStatus ResetOutputSettings() override;
    SdkStatus GetPresetValues(int32_t preset, uint16_t* values, int32_t& set) const override;
    SdkStatus GetPresetBrightness(float& factor, int32_t set) const override;
    SdkStatus SelectToneCurve(int32_t choice) override;
    SdkStatus SelectColorMatrix(int32_t mode, int32_t set) override;
    SdkStatus PrepareRender() override;

    // ---- inspection ---------------------------------------------------------------------------
    const ToneSettings& Adjustment() const { return tone_; }
    bool BuiltinTables() const { return builtinTables_; }
    int32_t Threshold3131() const { return threshold3131_; }
    int32_t Threshold3132() const { return threshold3132_; }
    const std::array<uint32_t, 6>& PresetTriple(int32_t k) const { return presetTriples_[static_cast<size_t>(k)]; }
    SdkPipelineV23& V23Pipeline() const;

private:
    // The tables of a version-2 file, read in the class's order; the first failure ends the reading.
    SdkStatus ReadFileTables(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength);
    SdkStatus HandTables();
    void CopyColourMatrices(const SdkTiffHeader& ifd);
    // The matrix of a kind (0: A, 1: B, 2: C) for a colour set, a default where A or B is not valid.
    RationalMatrix MatrixOf(int32_t kind, int32_t set) const;
    SdkStatus HandProduct(PipelineParam code, const RationalMatrix& x, const RationalMatrix& c);
    void MarkTablesDirty();

    ToneSettings tone_{};
    std::vector<uint8_t> table3100_;
    std::vector<uint16_t> table3605_;
    std::vector<uint16_t> table3606_;
    std::vector<uint16_t> table3607_;
    std::vector<uint16_t> table3608_;
    std::vector<uint16_t> table3609_;
    bool builtinTables_ = false;
    int32_t threshold3131_ = kThresholdDefault;
    int32_t threshold3132_ = kThresholdDefault;
    // The values mode a white-balance request applies; preset values are computed under it.
    int32_t presetValuesMode_ = 0;
    std::array<RationalMatrix, 6> matricesA_{};
    std::array<RationalMatrix, 6> matricesB_{};
    std::array<RationalMatrix, 6> matricesC_{};
};

}  // namespace TethrixSdk
