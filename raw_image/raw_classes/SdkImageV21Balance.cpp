// White balance of the raw classes (illuminant presets, explicit values, colour sets and their
// matrices, the brightness of a set), the tone-curve choice, and the exposure adjustment with the
// tables it scales.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "raw_image/common/OutputType.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/raw_classes/BalanceValues.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "raw_image/stages/SdkColorMatrix.h"
#include "raw_image/stages/SdkLut.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// Models whose sensitivity is the second float of each pair.
constexpr int32_t kSecondSensitivityModels[] = {14, 15, 17, 19, 20};

bool SameNumerators(const RationalMatrix& a, const RationalMatrix& b)
{
    for (int i = 0; i < 9; ++i) {
        if (Numerator(a, i) != Numerator(b, i)) return false;
    }
    return true;
}

}  // namespace

// ---- requests and records ------------------------------------------------------------------------------

SdkStatus SdkImageV21::ValidateWhiteBalance(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                            uint16_t value2) const
{
    if ((info_.capabilities & kColourCapability) == 0) return sdk_status::kOk;
    if (illuminant < 0 || illuminant > 2 || valuesMode < 0 || valuesMode > 2) return sdk_status::kBadBalanceRequest;
    if (illuminant == 1) {
        if (preset == 5 && makerIfd_.AdjustmentUsable == 0) return sdk_status::kNoAdjustmentBlock;
        if (preset < 0 || preset > 5) return sdk_status::kBadBalancePreset;
    }
    if (valuesMode == 1 && !balance_values::NoneOrInRange(values01, value2)) return sdk_status::kBadBalanceValues;
    return sdk_status::kOk;
}

void SdkImageV21::WhiteBalanceIn(WhiteBalanceRecord& record) const
{
    if (record.values[0] == 0 && record.values[1] == 0 && record.values[2] == 0)
        record.values[0] = record.values[1] = record.values[2] = 1;
}

void SdkImageV21::WhiteBalanceOut(WhiteBalanceRecord& record) const
{
    if (record.values[0] == 1 && record.values[1] == 1 && record.values[2] == 1)
        record.values[0] = record.values[1] = record.values[2] = 0;
}

void SdkImageV21::WhiteBalanceToBlock(const WhiteBalanceRecord& record, SavedSettings& block) const
{
    block.preset = record.illuminant == 0 ? uint8_t{9} : static_cast<uint8_t>(record.preset);
    for (int k = 0; k < 3; ++k) block.values[k] = record.valuesMode == 0 ? uint16_t{0x7FFF} : record.values[k];
}

void SdkImageV21::WhiteBalanceFromBlock(WhiteBalanceRecord& record) const
{
    const uint16_t* v = record.values;
    const bool zero = v[0] == 0 && v[1] == 0 && v[2] == 0;
    const bool none = v[0] == 0x7FFF && v[1] == 0x7FFF && v[2] == 0x7FFF;
    if (!zero && !none) record.valuesMode = 1;
}

void SdkImageV21::ResetWhiteBalance(WhiteBalanceRecord& record) const { record = {1, 4, 0, {0, 0, 0}, 0}; }

SdkStatus SdkImageV21::ResetOutputSettings()
{
    const bool colour = info_.colorFlag != 0;
    std::memcpy(info_.colorSpace, colour ? "sRGB" : "GRAY", 4);
    const SdkStatus typed = ApplyOutputType(colour ? output_type::kRgb8 : output_type::kGray8);
    const SdkStatus turned = pipeline_ ? pipeline_->Set<PipelineParam::Rotation>(0.0f) : sdk_status::kOk;
    ResetWhiteBalance(requested_);
    toneChoice_ = 0;
    saturationMode_ = 0;
    return SdkImagePipeline::FirstFailure({typed, turned});
}

SdkStatus SdkImageV21::GetWhiteBalanceEx(WhiteBalanceRecord& record, bool normalise) const
{
    record = record_;
    if (normalise && record.valuesMode == 1) WhiteBalanceOut(record);
    if (info_.colorFlag == 0) record.illuminant = record.valuesMode = 0;
    return sdk_status::kOk;
}

WhiteBalanceRecord SdkImageV21::BalanceRequest(int32_t illuminant, int32_t preset, int32_t valuesMode,
                                               uint32_t values01, uint16_t value2, bool normalise) const
{
    WhiteBalanceRecord request{illuminant,
                               preset,
                               valuesMode,
                               {balance_values::Value0(values01), balance_values::Value1(values01), value2},
                               0};
    if (normalise && valuesMode == 1) WhiteBalanceIn(request);
    return request;
}

SdkStatus SdkImageV21::SetWhiteBalanceEx(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                         uint16_t value2, bool normalise, int32_t outputType)
{
    SdkImagePipeline& p = *pipeline_;
    colourSet_ = 0;
    if (const SdkStatus status = p.Set<PipelineParam::BalanceMatrixA>(ColourSetMatrix(0))) return status;
    SetRenderCacheFlags();
    if (illuminant == 2) illuminant = requested_.illuminant;
    // Values mode 2 keeps the current values as well as the last requested mode.
    if (valuesMode == 2) {
        values01 = uint32_t{record_.values[0]} | (uint32_t{record_.values[1]} << 16);
        value2 = record_.values[2];
        valuesMode = requested_.valuesMode;
    }
    if (const SdkStatus status = ValidateWhiteBalance(illuminant, preset, valuesMode, values01, value2)) return status;
    const WhiteBalanceRecord request = BalanceRequest(illuminant, preset, valuesMode, values01, value2, normalise);

    SdkStatus kept = sdk_status::kOk;
    if (illuminant == 1) {
        requested_.illuminant = 1;
        record_.illuminant = 1;
        int32_t set = preset;
        if (preset == 4) {
            if (const SdkStatus status = ClassifyLastClick(set)) return status;
            clickSet_ = set;
        } else if (preset == 5) {
            const bool usable = makerIfd_.AdjustmentUsable != 0 && makerIfd_.ReferenceOverride > 0;
            set = 0;
            if (!usable) kept = sdk_status::kNoAdjustmentBlock;
        }
        if (kept == 0) {
            record_.preset = preset;
            requested_.preset = preset;
            colourSet_ = set;
            kept = p.Set<PipelineParam::BalanceMatrixA>(ColourSetMatrix(set));
            currentMatrix_ = matrices2010_[static_cast<size_t>(std::clamp(set, 0, 4))];
        }
        if (const SdkStatus status = SdkImagePipeline::FirstFailure(
                {kept, SetWhiteBalancePreset(preset), p.Set<PipelineParam::OutputScale>(0.0f)}))
            return status;
        if (output_type::IsCameraRgb(outputType)) {
            float factor = 0.0f;
            if (const SdkStatus status = GetPresetBrightness(factor, 0)) return status;
            if (const SdkStatus status = p.Set<PipelineParam::OutputScale>(factor)) return status;
        }
    } else if (illuminant == 0) {
        record_.illuminant = 0;
        requested_.illuminant = 0;
    }
    if (const SdkStatus status = SelectToneCurve(toneChoice_)) return status;

    int32_t unusedSet = 0;
    if (valuesMode == 1) {
        std::copy(request.values, request.values + 3, record_.values);
        record_.valuesMode = 1;
        requested_.valuesMode = 1;
    } else {
        if (const SdkStatus status = GetPresetValues(record_.preset, record_.values, unusedSet)) return status;
        record_.valuesMode = valuesMode;
        if (valuesMode == 0) requested_.valuesMode = 0;
    }
    std::copy(record_.values, record_.values + 3, requested_.values);
    const BalanceTriple values{record_.values[0], record_.values[1], record_.values[2]};
    if (const SdkStatus status = SdkImagePipeline::FirstFailure(
            {p.Set<PipelineParam::WhiteBalance>(values), p.Set<PipelineParam::BalanceLinear>(record_.valuesMode),
             p.Set<PipelineParam::BalanceSettings>(record_)}))
        return status;
    SetRenderCacheFlags();
    return PrepareRender();
}

// Preset 4 takes the colour set the last clicked neutral values belong to.
SdkStatus SdkImageV21::ClassifyLastClick(int32_t& set) const
{
    int32_t kind = 0;
    if (const SdkStatus status = V21Pipeline().ClassifyBalancePoint(lastClick_.data(), tag2330_, tag2331_, &kind))
        return status;
    set = kind;
    return sdk_status::kOk;
}

SdkStatus SdkImageV21::GetPresetValues(int32_t preset, uint16_t* values, int32_t& set) const
{
    if (preset >= 0 && preset <= 3)
        set = preset;
    else if (preset == 4)
        set = clickSet_;
    else
        return sdk_status::kBadMode;
    return DivideRationalTriple(presetTriples_[static_cast<size_t>(set)].data(), values);
}

SdkStatus SdkImageV21::GetPresetBrightness(float& factor, int32_t set) const
{
    factor = 0.0f;
    float floats[6] = {};
    std::copy(std::begin(makerIfd_.Floats2200), std::begin(makerIfd_.Floats2200) + 5, floats);
    if (floats[3] == 0.0f) floats[3] = floats[0];
    floats[4] = floats[0];
    for (int k = 0; k < 4; ++k) {
        if (std::memcmp(sets2020_[static_cast<size_t>(k)].data(), sets2020_[4].data(), 36) == 0) {
            floats[4] = floats[k];
            break;
        }
    }
    const double a = floats[std::clamp(set, 0, 5)];
    const double b = makerIfd_.Float2306;
    if (a == 0.0) return sdk_status::kNoBrightness;
    if (!(b >= 0.5)) return sdk_status::kBrightnessUnusable;
    double value = a;
    if (a < 0.5) {
        if (!(b >= 100.0)) return sdk_status::kBrightnessUnusable;
        value = std::pow(10.0, std::log10(4095.0) * b * a / 4095.0);
    }
    if (!(value >= 0.5)) return sdk_status::kBrightnessTooLow;
    if (value > 2.0) return sdk_status::kBrightnessTooHigh;
    factor = static_cast<float>(value);
    return sdk_status::kOk;
}

// ---- colour sets and matrices ---------------------------------------------------------------------------

SdkStatus SdkImageV21::SelectToneCurve(int32_t choice)
{
    if (choice != 0 && choice != 1) return sdk_status::kBadChoice;
    SetRenderCacheFlags();
    SdkImagePipeline& p = *pipeline_;
    const std::vector<uint16_t>& table = choice == 0 ? cameraToneTable_ : defaultToneTable_;
    if (const SdkStatus status = SdkImagePipeline::FirstFailure(
            {p.Set<PipelineParam::ColorPath>(choice), p.Set<PipelineParam::ColorLimit>(TableView<uint16_t>(table))}))
        return status;
    const SdkStatus status = SelectColorMatrix(choice, colourSet_);
    if (status == 0) {
        toneChoice_ = choice;
        saturationMode_ = choice;
    }
    return status;
}

SdkStatus SdkImageV21::SelectColorMatrix(int32_t mode, int32_t)
{
    SdkImagePipeline& p = *pipeline_;
    const RationalMatrix& set = ColourSetMatrix(colourSet_);
    if (mode == 0) return p.Set<PipelineParam::ColorBlockA>(set);
    if (mode != 1) return sdk_status::kBadChoice;
    if (!IsRationalMatrixValid(&matrix2340_)) {
        matrix2340_ = {};
        for (int i = 0; i < 9; ++i) {
            Numerator(matrix2340_, i) = i % 4 == 0 ? 100 : 0;
            Denominator(matrix2340_, i) = 100;
        }
    }
    SdkColorMatrix matrix;
    SdkStatus status = matrix.SetRational(matrix2340_);
    RationalMatrix product{};
    if (status == 0) status = matrix.MultiplyChecked(&set, &product, false);
    return SdkImagePipeline::FirstFailure({status, p.Set<PipelineParam::ColorBlockA>(product)});
}

SdkStatus SdkImageV21::SetWhiteBalancePreset(int32_t preset)
{
    int32_t set = 0;
    if (preset >= 0 && preset <= 3) {
        set = preset;
    } else if (preset == 4) {
        if (const SdkStatus status = SelectCaptureSet(set)) return status;
    } else if (preset == 5) {
        if (FindRationalMatrix(sets2020_.data(), sets2020_[5], set) != 0) return sdk_status::kBadBalancePreset;
    } else {
        return sdk_status::kBadBalancePreset;
    }
    colourSet_ = set;
    presetOfSet_ = preset;
    currentMatrix_ = matrices2010_[static_cast<size_t>(std::clamp(set, 0, 4))];
    return sdk_status::kOk;
}

SdkStatus SdkImageV21::SelectCaptureSet(int32_t& set) const
{
    if (captureMode_ >= 0 && captureMode_ <= 3) {
        set = captureMode_;
        return sdk_status::kOk;
    }
    const RationalMatrix& wanted = captureMode_ == 4 ? sets2020_[4] : sets2020_[5];
    if (captureMode_ != 4 && captureMode_ != 5) return sdk_status::kBadBalancePreset;
    for (int32_t k = 0; k < 4; ++k) {
        if (SameNumerators(sets2020_[static_cast<size_t>(k)], wanted)) {
            set = k;
            return sdk_status::kOk;
        }
    }
    return sdk_status::kBadBalancePreset;
}

void SdkImageV21::ClampCaptureMode(int32_t& mode) const
{
    if (mode < 0 || mode > 4) mode = 0;
}

// ---- exposure ------------------------------------------------------------------------------------------

float SdkImageV21::GetSensitivity() const
{
    int32_t pair = 0;
    if (record_.preset == 1 || record_.preset == 2) pair = record_.preset;
    if (record_.preset == 3 && sensitivityPairs_[6] != 0.0f && sensitivityPairs_[7] != 0.0f) pair = 3;
    const bool second = std::find(std::begin(kSecondSensitivityModels), std::end(kSecondSensitivityModels),
                                  info_.modelId) != std::end(kSecondSensitivityModels);
    return sensitivityPairs_[static_cast<size_t>(2 * pair + (second ? 1 : 0))];
}

// A missing or non-positive exposure index is a missing sensitivity as well: the factors would turn
// negative.
SdkStatus SdkImageV21::ComputeExposureGain()
{
    double exposure = exposure_;
    if (!CheckExposureRange(exposure)) exposure = 0.0;
    exposure_ = exposure;
    gain_ = std::pow(2.0, exposure_);
    const float sensitivity = GetSensitivity();
    if (sensitivity > 0.0f && exposureIndex_ > 0) {
        derivedFactor_ = exposureIndex_ / static_cast<double>(sensitivity) * gain_;
        return sdk_status::kOk;
    }
    exposure_ = 0.0;
    gain_ = 1.0;
    return sdk_status::kZeroDenominator;
}

SdkStatus SdkImageV21::ApplyExposureToResponse()
{
    if (tagValues_.empty()) return sdk_status::kOk;
    try {
        grayResponseCopy_ = tagValues_;
    } catch (const std::bad_alloc&) {
        return sdk_status::kNoMemory;
    }
    if (const SdkStatus status =
            ScaleSamples(grayResponseCopy_.data(), grayResponseCopy_.size(), derivedFactor_, tagValues_.back()))
        return status;
    return SdkImagePipeline::FirstFailure(
        {pipeline_->Set<PipelineParam::CompandTable>(TableView<uint16_t>(grayResponseCopy_)),
         pipeline_->Set<PipelineParam::BalanceTableMax>(grayResponseCopy_.back())});
}

SdkStatus SdkImageV21::ApplyExposureToTone()
{
    if (exposure_ != 0.0 && !responseTable_.empty()) {
        try {
            responseCopy_ = responseTable_;
        } catch (const std::bad_alloc&) {
            return sdk_status::kNoMemory;
        }
        if (const SdkStatus status = ScaleSamples(responseCopy_.data(), responseCopy_.size(), gain_, 0)) return status;
        return pipeline_->Set<PipelineParam::ThumbnailTable>(TableView<uint16_t>(responseCopy_));
    }
    responseCopy_.clear();
    return pipeline_->Set<PipelineParam::ThumbnailTable>(TableView<uint16_t>(responseTable_));
}

SdkStatus SdkImageV21::PrepareRender()
{
    if (!pipeline_) return sdk_status::kInvalid;
    if (info_.outputType == output_type::kMosaic && !tagValues_.empty()) {
        if (const SdkStatus status = SdkImagePipeline::FirstFailure(
                {pipeline_->Set<PipelineParam::CompandTable>(TableView<uint16_t>(tagValues_)),
                 pipeline_->Set<PipelineParam::BalanceTableMax>(tagValues_.back())}))
            return status;
    }
    if (const SdkStatus status = ComputeExposureGain()) return status;
    if (const SdkStatus status = ApplyExposureToResponse()) return status;
    if (const SdkStatus status = ApplyExposureToTone()) return status;
    return BuildDarkTables(gain_);
}

}  // namespace TethrixSdk
