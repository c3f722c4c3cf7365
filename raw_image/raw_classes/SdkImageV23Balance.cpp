// White balance of family-2 raw images: requests by illuminant preset or explicit values, the
// preset values the develop pipeline computes (the tone neutral of preset 5 among them), and the
// colour matrices of a colour set.
#include <algorithm>
#include <cstring>

#include "raw_image/common/OutputType.h"
#include "raw_image/pipeline/SdkPipelineV23.h"
#include "raw_image/raw_classes/BalanceValues.h"
#include "raw_image/raw_classes/SdkImageV23.h"
#include "raw_image/raw_classes/V23BuiltinTables.h"
#include "raw_image/stages/SdkColorMatrix.h"
#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint16_t kNoValues = 0x7FFF;
constexpr int32_t kTonePreset = 5;
constexpr uint8_t kLastOldRecordVersion = 2;

// Rounded half away from zero into 16 bits.
uint16_t Round16(double value) { return ClampToUint16(static_cast<int64_t>(RoundHalfAway(value))); }

}  // namespace

SdkStatus SdkImageV23::ValidateWhiteBalance(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                            uint16_t value2) const
{
    if (info_.colorFlag == 0) return sdk_status::kOk;
    if (illuminant < 1 || illuminant > 2 || valuesMode < 0 || valuesMode > 2) return sdk_status::kBadBalanceRequest;
    if (illuminant == 1) {
        if (preset == kTonePreset) {
            if (output_type::IsCameraRgb(info_.outputType)) return sdk_status::kPresetNotForType;
            if (tone_.adjustmentUsable == 0 || tone_.referenceOverride <= 0) return sdk_status::kNoAdjustmentBlock;
            if (valuesMode != 0) return sdk_status::kBadBalanceRequest;
        } else if (preset < 0 || preset > 3) {
            return sdk_status::kBadBalancePreset;
        }
    }
    if (valuesMode == 1 && !balance_values::InRange(values01, value2)) return sdk_status::kBadBalanceValues;
    return sdk_status::kOk;
}

void SdkImageV23::WhiteBalanceIn(WhiteBalanceRecord&) const {}

void SdkImageV23::WhiteBalanceOut(WhiteBalanceRecord&) const {}

// Records of version 2 and older hold their explicit values in the form of a picked point; the
// pipeline turns them into the neutral that later records store.
void SdkImageV23::WhiteBalanceFromBlock(WhiteBalanceRecord& record) const
{
    const uint16_t* v = record.values;
    record.valuesMode = v[0] == kNoValues && v[1] == kNoValues && v[2] == kNoValues ? 0 : 1;
    if (DecodeSavedSettings(recordRead_.data()).version > kLastOldRecordVersion) return;
    // The image is never const itself; the matrices are handed to its pipeline.
    sdk_status::Ignore(const_cast<SdkImageV23*>(this)->SelectColorMatrix(1, 0),
                       "the neutral below is taken only when the pipeline can derive it");
    if (record.valuesMode != 1) return;
    uint16_t neutral[3] = {};
    if (V23Pipeline().NeutralFromPick(v[0], v[1], v[2], neutral) == 0) std::copy(neutral, neutral + 3, record.values);
}

void SdkImageV23::ResetWhiteBalance(WhiteBalanceRecord& record) const { record = {1, 0, 0, {0, 0, 0}, 0}; }

SdkStatus SdkImageV23::ResetOutputSettings()
{
    std::memcpy(info_.colorSpace, info_.colorFlag != 0 ? "sRGB" : "GRAY", 4);
    const SdkStatus typed = ApplyOutputType(output_type::kRgb8);
    const SdkStatus turned = pipeline_ ? pipeline_->Set<PipelineParam::Rotation>(0.0f) : sdk_status::kOk;
    WindowToWholeNetFrame();
    ResetWhiteBalance(requested_);
    return SdkImagePipeline::FirstFailure({typed, turned});
}

SdkStatus SdkImageV23::SetWhiteBalancePreset(int32_t preset)
{
    return SdkImageBase::SetWhiteBalancePreset(preset == kTonePreset ? 0 : preset);
}

SdkStatus SdkImageV23::SetWhiteBalanceEx(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values01,
                                         uint16_t value2, bool normalise, int32_t outputType)
{
    const int32_t previous = presetValuesMode_;
    presetValuesMode_ = valuesMode == 2 ? requested_.valuesMode : valuesMode;
    const SdkStatus status =
        SdkImageV21::SetWhiteBalanceEx(illuminant, preset, valuesMode, values01, value2, normalise, outputType);
    if (status != 0) presetValuesMode_ = previous;
    MarkTablesDirty();
    return status;
}

SdkStatus SdkImageV23::GetPresetBrightness(float& factor, int32_t) const
{
    factor = 1.0f;
    return sdk_status::kOk;
}

// The pipeline computes the preset's neutral; it is taken when the pipeline can build gains from
// it. Preset triple 5 is then the tone neutral, which extension 31 reads.
SdkStatus SdkImageV23::GetPresetValues(int32_t preset, uint16_t* values, int32_t& set) const
{
    std::fill(values, values + 3, uint16_t{0});
    if (preset < 0 || preset > kTonePreset) return sdk_status::kBadBalancePreset;
    set = preset >= 1 && preset <= 3 ? preset : preset == 4 ? clickSet_ : 0;
    SdkPipelineV23& p = V23Pipeline();
    double triple[3] = {};
    SdkStatus status = sdk_status::kOk;
    if (preset == kTonePreset) {
        status = p.ComputeToneNeutral(triple);
    } else if (presetValuesMode_ == 0) {
        uint32_t sets[6][6];
        for (size_t k = 0; k < 6; ++k) std::copy(presetTriples_[k].begin(), presetTriples_[k].end(), sets[k]);
        status = p.ComputePresetBalance(set, sets, triple);
    }
    if (status == 0) {
        const uint16_t rounded[3] = {Round16(triple[0]), Round16(triple[1]), Round16(triple[2])};
        double gains[3] = {};
        status = p.ComputeNeutralGains(rounded[0], rounded[1], rounded[2], gains);
        if (status == 0) std::copy(rounded, rounded + 3, values);
    }
    // The image is never const itself; preset triple 5 follows the tone neutral.
    std::array<uint32_t, 6>& triple5 = const_cast<SdkImageV23*>(this)->presetTriples_[5];
    triple5[1] = triple5[3] = triple5[5] = 1;
    if (status != 0) return status;
    double neutral[3] = {};
    status = p.ComputeToneNeutral(neutral);
    for (size_t k = 0; k < 3; ++k) triple5[2 * k] = Round16(neutral[k]);
    return status;
}

// ---- colour matrices -------------------------------------------------------------------------------

RationalMatrix SdkImageV23::MatrixOf(int32_t kind, int32_t set) const
{
    const auto s = static_cast<size_t>(std::clamp(set, 0, 5));
    if (kind == 2) return matricesC_[s];
    const RationalMatrix& m = kind == 0 ? matricesA_[s] : matricesB_[s];
    if (IsRationalMatrixValid(&m)) return m;
    return kind == 0 ? v23_tables::DefaultMatrixA() : v23_tables::DefaultMatrixB();
}

// The product goes to the pipeline even when the multiplication failed.
SdkStatus SdkImageV23::HandProduct(PipelineParam code, const RationalMatrix& x, const RationalMatrix& c)
{
    SdkColorMatrix matrix;
    SdkStatus status = matrix.SetRational(c);
    RationalMatrix product{};
    if (status == 0) status = matrix.MultiplyChecked(&x, &product, false);
    SdkImagePipeline& p = *pipeline_;
    SdkStatus handed = sdk_status::kOk;
    switch (code) {
    case PipelineParam::ColorBlockA:
        handed = p.Set<PipelineParam::ColorBlockA>(product);
        break;
    case PipelineParam::BalanceMatrixA:
        handed = p.Set<PipelineParam::BalanceMatrixA>(product);
        break;
    default:
        handed = p.Set<PipelineParam::BalanceMatrixB>(product);
        break;
    }
    return SdkImagePipeline::FirstFailure({status, handed});
}

SdkStatus SdkImageV23::SelectColorMatrix(int32_t mode, int32_t set)
{
    if (mode != 0 && mode != 1) return sdk_status::kBadChoice;
    const int32_t x = mode == 0 ? 1 : 0;  // B for mode 0, A for mode 1
    if (const SdkStatus status = HandProduct(PipelineParam::ColorBlockA, MatrixOf(x, set), MatrixOf(2, set)))
        return status;
    if (const SdkStatus status = HandProduct(PipelineParam::BalanceMatrixA, MatrixOf(x, 0), MatrixOf(2, 0)))
        return status;
    return HandProduct(PipelineParam::BalanceMatrixB, MatrixOf(versionTwo_ ? 1 : 0, 0), MatrixOf(2, 0));
}

}  // namespace TethrixSdk
