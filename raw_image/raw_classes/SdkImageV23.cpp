#include "raw_image/raw_classes/SdkImageV23.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "raw_image/pipeline/SdkPipelineV23.h"
#include "raw_image/raw_classes/V23BuiltinTables.h"
#include "raw_image/raw_classes/builtin_tables.h"
#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kVariantBModel = 13;
constexpr int32_t kMaxGainModel = 18;
constexpr uint32_t kSmallestToneResponse = 256;
constexpr int32_t kToneChoiceOfTag = 2;  // tag 3144 of 2 chooses the file's tone table

// Defaults of the adjustment block of a version-1 file.
constexpr uint16_t kBlackPoint = 0;
constexpr uint16_t kReferenceLevel = 2568;
constexpr uint16_t kWhitePoint = 3612;
constexpr uint16_t kFurtherToneScale[4] = {2868, 2268, 0, 0};

bool Present(uint32_t offset, uint32_t count) { return offset != 0 && count != 0; }

RationalMatrix MatrixFrom(const int32_t (&pairs)[18])
{
    RationalMatrix m{};
    std::copy(std::begin(pairs), std::end(pairs), m.begin());
    return m;
}

}  // namespace

SdkImageV23::SdkImageV23(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
    : SdkImageV21(source, settings)
{
    info_.whiteBalanceFileStatus = ToCode(sdk_status::kNoWhiteBalanceFile);
}

SdkImageV23::~SdkImageV23() = default;

SdkPipelineV23& SdkImageV23::V23Pipeline() const { return static_cast<SdkPipelineV23&>(*pipeline_); }

// The adjustment block is handed whether the pipeline is new or not.
SdkStatus SdkImageV23::CreatePipeline()
{
    if (!pipeline_) {
        pipeline_.reset(new (std::nothrow) SdkPipelineV23);
        if (!pipeline_) return sdk_status::kProcessingNoMemory;
    }
    return pipeline_->Set<PipelineParam::ToneSettingsBlock>(&tone_);
}

// The stored codes are used as they are: no byte swap and no shift.
SdkStatus SdkImageV23::DecompressCache(int32_t value)
{
    return pipeline_ ? pipeline_->DecodeRaster(value, 0, 0, 0) : sdk_status::kOk;
}

SdkStatus SdkImageV23::WriteWhiteBalanceFile(const char*, const char*)
{
    const SdkStatus status =
        info_.modelId == kMaxGainModel ? sdk_status::kRawWhiteBalanceFile : sdk_status::kNoWhiteBalanceFile;
    info_.whiteBalanceFileStatus = ToCode(status);
    return status;
}

SdkStatus SdkImageV23::SetCapabilities(int32_t)
{
    info_.capabilities = kCapabilities;
    return sdk_status::kOk;
}

// ---- validators ------------------------------------------------------------------------------------

// The stored codes are 8-bit: the gray response curve needs an entry for each.
SdkStatus SdkImageV23::ValidateRawIfd(const SdkTiffHeader& ifd)
{
    if (const SdkStatus status = ValidateRawFrame(ifd)) return status;
    return ifd.GrayResponseCurveCount >= kSmallestToneResponse ? sdk_status::kOk : sdk_status::kFileCorrupt;
}

SdkStatus SdkImageV23::CheckThumbnailTable() const { return sdk_status::kOk; }

// Tag 3608 is the tone encode table: it is looked up with every 12-bit value, so it needs 4096
// entries (their values are checked when it is read).
SdkStatus SdkImageV23::ValidateMakerIfd(const SdkTiffHeader& ifd)
{
    const uint32_t activeWidth = ifd.ActiveWidth, activeHeight = ifd.ActiveHeight;
    bool ok = activeWidth != 0 && activeHeight != 0 && Present(ifd.ToneEncodeTableOffset, ifd.ToneEncodeTableCount) &&
              ifd.ToneEncodeTableCount >= kEncodeEntries &&
              Present(ifd.ToneDecodeTableOffset, ifd.ToneDecodeTableCount);
    if (ok && versionTwo_)
        ok = Present(ifd.Data3606Offset, ifd.Data3606Count) && Present(ifd.Data3605Offset, ifd.Data3605Count) &&
             Present(ifd.DefaultToneTableOffset, ifd.DefaultToneTableCount) &&
             Present(ifd.CameraToneLookOffset, ifd.CameraToneLookCount) &&
             Present(ifd.Data3607Offset, ifd.Data3607Count);
    ok = ok && ifd.CaptureSetting < 3 && ifd.CaptureBalanceMode < 6 && ifd.Value1007 < 1000 && ifd.Value1008 < 1000 &&
         activeWidth <= kLargestSide && activeHeight <= kLargestSide && ifd.ActiveLeft <= kLargestSide &&
         ifd.ActiveTop <= kLargestSide;
    if (!ok) return sdk_status::kFileCorrupt;
    for (int k = 0; k < 5; ++k) {
        if (!DenominatorsSet(ifd.Matrix2020[k], 9) || !DenominatorsSet(ifd.PresetTriples[k], 3))
            return sdk_status::kFileCorrupt;
    }
    return DenominatorsSet(ifd.Matrix2300, 9) ? sdk_status::kOk : sdk_status::kFileCorrupt;
}

// ---- calibration ------------------------------------------------------------------------------------

SdkStatus SdkImageV23::PrepareAdjustmentBlock(const SdkTiffHeader&, const RationalMatrix&)
{
    if (tone_.versionTwo == 0) {
        tone_.versionTwo = 1;
        tone_.blackPoint = kBlackPoint;
        tone_.referenceLevel = kReferenceLevel;
        tone_.whitePoint = kWhitePoint;
        std::copy(std::begin(kFurtherToneScale), std::end(kFurtherToneScale), std::begin(tone_.furtherToneScale));
        // A reference near the top of the range stays at the top instead of wrapping negative.
        if (tone_.referenceOverride > 0)
            tone_.referenceOverride =
                static_cast<int32_t>(std::min<int64_t>(int64_t{tone_.referenceOverride} + kReferenceOffset, INT32_MAX));
    }
    SetCapabilityBits(kAdjustmentCapability, tone_.adjustmentUsable != 0);
    return sdk_status::kOk;
}

void SdkImageV23::CopyColourMatrices(const SdkTiffHeader& ifd)
{
    matricesA_ = {};
    matricesB_ = {};
    matricesC_ = {};
    for (size_t k = 0; k < 5; ++k) matricesC_[k] = MatrixFrom(ifd.Matrix2010[k]);
    for (size_t k = 0; k < 4; ++k) {
        matricesA_[k] = MatrixFrom(ifd.Matrix2000[k]);
        matricesB_[k] = MatrixFrom(ifd.Matrix3621[k]);
    }
    matricesA_[4] = MatrixFrom(ifd.Matrix2004);
}

SdkStatus SdkImageV23::ReadFileTables(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    if (const SdkStatus status = ReadAnyBytes(table3100_, ifd.Data3100Offset, ifd.Data3100Count, header, headerLength))
        return status;
    struct Table {
        uint32_t count;
        uint32_t field;
        std::vector<uint16_t>& values;
    };
    const Table tables[] = {
        {ifd.Data3606Count, ifd.Data3606Offset, table3606_},
        {ifd.Data3605Count, ifd.Data3605Offset, table3605_},
        {ifd.ToneEncodeTableCount, ifd.ToneEncodeTableOffset, table3608_},
        {ifd.ToneDecodeTableCount, ifd.ToneDecodeTableOffset, table3609_},
        {ifd.Data3607Count, ifd.Data3607Offset, table3607_},
        {ifd.CameraToneLookCount, ifd.CameraToneLookOffset, cameraToneTable_},
        {ifd.DefaultToneTableCount, ifd.DefaultToneTableOffset, defaultToneTable_},
    };
    for (const Table& t : tables) {
        if (t.count == 0) return sdk_status::kFileCorrupt;
        if (const SdkStatus status = ReadShortArray(t.count, t.field, t.values, header, headerLength)) return status;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageV23::LoadCalibrationTables(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    SetRenderCacheFlags();
    SetCapabilityBits(kModel18Capability, info_.modelId == kMaxGainModel);
    CopyColourMatrices(ifd);
    tag2330_ = ifd.Short2330;
    tag2331_ = ifd.Rational2331[1] != 0
                   ? static_cast<float>(ifd.Rational2331[0]) / static_cast<float>(ifd.Rational2331[1])
                   : 0.0f;
    for (size_t k = 0; k < 4; ++k) {
        sensitivityPairs_[2 * k] = ifd.SensitivityPairs[k][0];
        sensitivityPairs_[2 * k + 1] = ifd.SensitivityPairs[k][1];
    }
    exposureIndex_ = static_cast<int32_t>(ClampDouble(std::trunc(mainIfd_.ExposureIndex), -2147483648.0, 2147483647.0));

    // The adjustment block as the header holds it; its dirty flags start clear.
    tone_ = ToneSettings{};
    tone_.referenceOverride = static_cast<int32_t>(ifd.ReferenceOverride);
    tone_.chromaOffset1 = static_cast<int32_t>(ifd.ChromaOffset1);
    tone_.chromaOffset2 = static_cast<int32_t>(ifd.ChromaOffset2);
    tone_.blackPoint = static_cast<uint16_t>(ifd.BlackPoint);
    tone_.referenceLevel = static_cast<uint16_t>(ifd.ReferenceLevel);
    tone_.whitePoint = static_cast<uint16_t>(ifd.WhitePoint);
    for (size_t k = 0; k < 4; ++k) tone_.furtherToneScale[k] = static_cast<uint16_t>(ifd.FurtherToneScale[k]);
    tone_.curveDirty = tone_.renderBalanceDirty = tone_.thumbnailBalanceDirty = 0;
    tone_.adjustmentUsable = ifd.AdjustmentUsable != 0 ? 1 : 0;
    tone_.versionTwo = versionTwo_ ? 1 : 0;
    RationalMatrix triple5{};
    std::copy(std::begin(ifd.PresetTriples[5]), std::end(ifd.PresetTriples[5]), triple5.begin());
    if (const SdkStatus status = PrepareAdjustmentBlock(ifd, triple5)) return status;
    sharpenAvailable_ = ifd.HasSharpenLevel != 0;

    if (versionTwo_) {
        builtinTables_ = false;
        if (const SdkStatus status = ReadFileTables(ifd, header, headerLength)) return status;
        // Every 12-bit value is looked up in the encode table, and its entries index the tone scale.
        if (table3608_.size() < kEncodeEntries ||
            std::any_of(table3608_.begin(), table3608_.end(), [](uint16_t v) { return v > kLargestEncoded; }))
            return sdk_status::kFileCorrupt;
    } else {
        builtinTables_ = true;
        try {
            defaultToneTable_ = builtin_tables::Tone(info_.modelId == kVariantBModel ? builtin_tables::ToneTable::B
                                                                                     : builtin_tables::ToneTable::C);
            cameraToneTable_ = v23_tables::SecondToneTable(info_.modelId);
        } catch (const std::bad_alloc&) {
            return sdk_status::kProcessingNoMemory;
        }
        if (cameraToneTable_.empty()) cameraToneTable_ = defaultToneTable_;
    }
    toneChoice_ = ifd.ToneChoice == kToneChoiceOfTag ? 1 : 0;
    if (versionTwo_) {
        threshold3131_ = ifd.MosaicThresholdH != 0
                             ? static_cast<int32_t>(std::min<uint32_t>(ifd.MosaicThresholdH, INT32_MAX))
                             : kThresholdDefault;
        threshold3132_ = ifd.MosaicThresholdV != 0
                             ? static_cast<int32_t>(std::min<uint32_t>(ifd.MosaicThresholdV, INT32_MAX))
                             : kThresholdDefault;
    } else {
        threshold3131_ = threshold3132_ = kThresholdDefault;
    }

    SdkStatus status = ReadNoiseTables(ifd, header, headerLength);
    if (status == 0 && info_.modelId != kVariantBModel) sharpenAvailable_ = true;
    const SdkStatus sharpened = ReadSharpenSettings(ifd);
    if (status == 0) status = sharpened;
    if (status == 0) {
        if (const SdkStatus handed = HandTables()) return handed;
    }
    sdk_status::Ignore(WriteWhiteBalanceFile(nullptr, nullptr), "it only records the class's answer in the descriptor");
    return status;
}

SdkStatus SdkImageV23::HandTables()
{
    SdkImagePipeline& p = *pipeline_;
    const bool b = builtinTables_;
    const std::vector<uint8_t>& curve = b ? v23_tables::Curve3100() : table3100_;
    const std::vector<uint16_t>& mosaic = b ? v23_tables::MosaicTone() : table3606_;
    const std::vector<uint16_t>& mosaic2 = b ? v23_tables::MosaicToneInverse() : table3605_;
    const std::vector<uint16_t>& encode = b ? v23_tables::ToneEncode() : table3608_;
    const std::vector<uint16_t>& decode = b ? v23_tables::ToneDecode() : table3609_;
    const std::vector<uint16_t>& colour = b ? v23_tables::ColourOutput() : table3607_;
    const SdkStatus statuses[] = {
        p.Set<PipelineParam::MosaicThresholdH>(threshold3131_),
        p.Set<PipelineParam::MosaicThresholdV>(threshold3132_),
        p.Set<PipelineParam::CurveBytes3100>(TableView<uint8_t>(curve)),
        p.Set<PipelineParam::MosaicToneTable>(TableView<uint16_t>(mosaic)),
        p.Set<PipelineParam::MosaicToneTable2>(TableView<uint16_t>(mosaic2)),
        p.Set<PipelineParam::ToneEncodeTable>(TableView<uint16_t>(encode)),
        p.Set<PipelineParam::ToneDecodeTable>(TableView<uint16_t>(decode)),
        p.Set<PipelineParam::ColorParamA>(TableView<uint16_t>(colour)),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

// The colour matrices of the neutral set and the tone neutral of preset 5; what they answer does
// not stop the opening.
SdkStatus SdkImageV23::ReadClassTags(const SdkTiffHeader&, const uint8_t*, uint32_t)
{
    sdk_status::Ignore(SelectColorMatrix(0, 5), "a neutral set without a matrix does not stop the opening");
    uint16_t values[3] = {};
    int32_t set = 0;
    sdk_status::Ignore(GetPresetValues(5, values, set), "a neutral set without values does not stop the opening");
    return sdk_status::kOk;
}

// ---- the tables the pipeline keeps ---------------------------------------------------------------

void SdkImageV23::MarkTablesDirty() { tone_.curveDirty = tone_.renderBalanceDirty = tone_.thumbnailBalanceDirty = 1; }

// White balance, tone choice and exposure all end here: the pipeline's balance tables and tone
// curve are built again at the next render.
SdkStatus SdkImageV23::PrepareRender()
{
    MarkTablesDirty();
    return SdkImageV21::PrepareRender();
}

SdkStatus SdkImageV23::SelectToneCurve(int32_t choice)
{
    const SdkStatus status = SdkImageV21::SelectToneCurve(choice);
    MarkTablesDirty();
    return status;
}

}  // namespace TethrixSdk
