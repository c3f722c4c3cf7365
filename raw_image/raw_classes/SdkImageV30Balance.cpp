// White balance of version-3 raw files: requests checked against the adjustment block, looks as
// tone curves and colour matrices, the exposure preset 5 asks for, the pending exposure of the
// saved settings applied once, and the white-balance-file status.
#include <algorithm>
#include <cmath>

#include "raw_image/common/OutputType.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/raw_classes/BalanceValues.h"
#include "raw_image/raw_classes/SdkImageV30.h"
#include "raw_image/stages/SdkColorMatrix.h"
#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kAdjustmentPreset = 5;
constexpr int32_t kClickPreset = 4;
constexpr int32_t kSets = 6;
constexpr uint16_t kMonochromeValue = 1000;
// The output scale of the fixed output types is the preset's brightness raised by this factor.
constexpr double kPresetBrightnessGain = 1.17;

}  // namespace

SdkStatus SdkImageV30::ValidateWhiteBalance(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                            uint16_t value2) const
{
    if (info_.colorFlag == 0) return sdk_status::kOk;
    if (illuminant < 0 || illuminant > 2 || valuesMode < 0 || valuesMode > 2) return sdk_status::kBadBalanceRequest;
    if (illuminant == 1) {
        if (preset < 0 || preset > kAdjustmentPreset) return sdk_status::kBadBalancePreset;
        const bool needsBlock = preset == kAdjustmentPreset || (preset == kClickPreset && captureMode_ == 5);
        if (needsBlock && makerIfd_.AdjustmentUsable == 0) return sdk_status::kNoAdjustmentBlock;
    }
    if (valuesMode == 1 && !balance_values::NoneOrInRange(values01, value2)) return sdk_status::kBadBalanceValues;
    return sdk_status::kOk;
}

// The capture's balance (preset 4), or preset 0 where that needs an adjustment block the file
// lacks: a file shot that way still opens.
void SdkImageV30::ResetWhiteBalance(WhiteBalanceRecord& record) const
{
    record = {1, kClickPreset, 0, {0, 0, 0}, 0};
    if (ValidateWhiteBalance(record.illuminant, record.preset, 0, 0, 0) != 0) record.preset = 0;
}

SdkStatus SdkImageV30::GetPresetValues(int32_t preset, uint16_t* values, int32_t& set) const
{
    if (preset < 0 || preset >= kSets) return sdk_status::kBadMode;
    set = preset;
    return DivideRationalTriple(presetTriples_[static_cast<size_t>(preset)].data(), values);
}

SdkStatus SdkImageV30::WhiteBalanceFileStatus() const
{
    if (info_.colorFlag == 0) return sdk_status::kMonochromeWhiteBalanceFile;
    if (record_.valuesMode != 0) return sdk_status::kOk;
    if (makerIfd_.CaptureBalanceMode == kClickPreset && record_.preset == kClickPreset) return sdk_status::kOk;
    return makerIfd_.CaptureBalanceMode == kClickPreset ? sdk_status::kWhiteBalanceFromClick
                                                        : sdk_status::kWhiteBalanceNotFromCapture;
}

SdkStatus SdkImageV30::SetWhiteBalanceEx(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                         uint16_t value2, bool normalise, int32_t outputType)
{
    SdkImagePipeline& p = *pipeline_;
    colourSet_ = 0;
    const bool colour = info_.colorFlag != 0;
    if (colour) {
        if (illuminant == 2) {
            illuminant = record_.illuminant;
            preset = record_.preset;
        }
        if (valuesMode == 2) {
            values01 = uint32_t{record_.values[0]} | (uint32_t{record_.values[1]} << 16);
            value2 = record_.values[2];
            valuesMode = record_.valuesMode;
        }
    } else {
        if (normalise) return sdk_status::kOk;
        illuminant = 1, preset = 0, valuesMode = 0;
        values01 = uint32_t{kMonochromeValue} | (uint32_t{kMonochromeValue} << 16);
        value2 = kMonochromeValue;
    }
    if (colour) {
        if (const SdkStatus status = ValidateWhiteBalance(illuminant, preset, valuesMode, values01, value2))
            return status;
    }
    const WhiteBalanceRecord request = BalanceRequest(illuminant, preset, valuesMode, values01, value2, normalise);

    SdkStatus failure = sdk_status::kOk;
    auto keep = [&failure](SdkStatus status) {
        if (failure == 0) failure = status;
        return failure == 0;
    };
    if (illuminant == 1) {
        keep(SetWhiteBalancePreset(preset));
        record_.illuminant = requested_.illuminant = 1;
        record_.preset = requested_.preset = preset;
        keep(p.Set<PipelineParam::OutputScale>(0.0f));
        if (failure == 0 && output_type::InCameraSpace(outputType)) {
            float factor = 0.0f;
            if (keep(GetPresetBrightness(factor, colourSet_)))
                keep(p.Set<PipelineParam::OutputScale>(static_cast<float>(factor * kPresetBrightnessGain)));
        }
    } else if (illuminant == 0) {
        record_.illuminant = requested_.illuminant = 0;
    }
    if (failure == 0) keep(SelectToneCurve(toneChoice_));
    if (failure == 0) {
        int32_t set = 0;
        if (valuesMode == 1) {
            std::copy(request.values, request.values + 3, record_.values);
        } else if (valuesMode == 0) {
            keep(GetPresetValues(preset, record_.values, set));
        } else {
            keep(GetPresetValues(std::clamp(colourSet_, 0, 3), record_.values, set));
        }
        record_.valuesMode = requested_.valuesMode = valuesMode;
        std::copy(record_.values, record_.values + 3, requested_.values);
    }
    if (failure == 0) {
        keep(SdkImagePipeline::FirstFailure(
            {p.Set<PipelineParam::BalanceSettings>(record_),
             p.Set<PipelineParam::WhiteBalance>(BalanceTriple{record_.values[0], record_.values[1], record_.values[2]}),
             p.Set<PipelineParam::BalanceLinear>(record_.valuesMode)}));
        SetRenderCacheFlags();
    }
    if (failure == 0 && record_.illuminant == 1 && record_.preset == kAdjustmentPreset)
        keep(ApplyPresetExposure(kAdjustmentPreset));
    double pending = pendingExposure_;
    if (failure == 0 && CheckExposureRange(pending)) keep(SetExposure(static_cast<float>(pending)));
    pendingExposure_ = kExposureConsumed;
    if (failure != 0) return failure;

    if (const SdkStatus status = PrepareRender()) return status;
    if (const SdkStatus status = ApplyModelMatrixGain()) return status;
    info_.whiteBalanceFileStatus = ToCode(WhiteBalanceFileStatus());
    return sdk_status::kOk;
}

// While no profile is in use the TLXC1X's colour set matrix is made brighter.
SdkStatus SdkImageV30::ApplyModelMatrixGain()
{
    if (info_.modelId != kModelTlxc1x || colour_.front.mode != 1) return sdk_status::kOk;
    currentMatrix_ = ColourSetMatrix(std::clamp(colourSet_, 0, 3));
    for (int i = 0; i < 9; ++i)
        Numerator(currentMatrix_, i) = ClampToInt32(std::trunc(Numerator(currentMatrix_, i) * kModel21MatrixGain));
    return sdk_status::kOk;
}

SdkStatus SdkImageV30::SelectToneCurve(int32_t look)
{
    const bool colour = info_.colorFlag != 0;
    if (look < 0 || lookTable_.IsLookValid(static_cast<uint32_t>(look), colour) != 0) return sdk_status::kBadChoice;
    TableView<uint16_t> curve;
    if (lookTable_.GetLookData(static_cast<uint32_t>(look), curve) != 0 || curve.empty()) return sdk_status::kBadChoice;
    SdkImagePipeline& p = *pipeline_;
    SetRenderCacheFlags();
    if (const SdkStatus status = SdkImagePipeline::FirstFailure({p.Set<PipelineParam::ColorPath>(look),
                                                                 p.Set<PipelineParam::ColorLimit>(curve),
                                                                 p.Set<PipelineParam::MaxSampleValue>(curve.Last())}))
        return status;
    const SdkStatus status = SelectColorMatrix(look, colourSet_);
    if (status == 0) toneChoice_ = look;
    return status;
}

// The look's transform times the colour set's matrix; the set's matrix alone when the look has
// no usable transform or an identity.
SdkStatus SdkImageV30::SelectColorMatrix(int32_t look, int32_t set)
{
    const bool colour = info_.colorFlag != 0;
    if (set < 0 || set >= kSets) return colour ? sdk_status::kBadBalancePreset : sdk_status::kOk;
    const RationalMatrix* transform = nullptr;
    if (lookTable_.GetLookTransform(static_cast<uint32_t>(look), transform) != 0)
        return colour ? sdk_status::kBadChoice : sdk_status::kOk;
    SdkImagePipeline& p = *pipeline_;
    const RationalMatrix& setMatrix = ColourSetMatrix(set);
    SdkStatus status = sdk_status::kOk;
    if (!IsRationalMatrixValid(transform) || IsRationalIdentity(*transform)) {
        status = p.Set<PipelineParam::ColorBlockA>(setMatrix);
    } else {
        SdkColorMatrix matrix;
        status = matrix.SetRational(*transform);
        RationalMatrix product{};
        if (status == 0) status = matrix.MultiplyChecked(&setMatrix, &product, false);
        const SdkStatus handed = p.Set<PipelineParam::ColorBlockA>(product);
        if (status == 0) status = handed;
    }
    if (status == 0) colourSet_ = set;
    return colour ? status : sdk_status::kOk;
}

void SdkImageV30::ClampCaptureMode(int32_t& mode) const
{
    if (mode < 0 || mode > 5) mode = 0;
}

}  // namespace TethrixSdk
