#include "raw_image/raw_classes/SdkImageV30.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/raw_classes/V30BuiltinTables.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kAdjustmentCapability = 0x0004;
constexpr uint16_t kBalanceTableMax = 4095;
constexpr uint32_t kDefectEntryBytes = 16;

int32_t WideDarkEntry(double scale, double value)
{
    return static_cast<int32_t>(ClampDouble(RoundHalfAway(scale * value * 8.0), -2147483648.0, 2147483647.0));
}

bool HasZeroDenominator(const int32_t (&pairs)[18])
{
    for (int i = 0; i < 9; ++i) {
        if (pairs[2 * i + 1] == 0) return true;
    }
    return false;
}

}  // namespace

SdkImageV30::SdkImageV30(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
    : SdkImageV21(source, settings)
{
}

SdkImageV30::~SdkImageV30() = default;

SdkPipelineV30& SdkImageV30::V30Pipeline() const { return static_cast<SdkPipelineV30&>(*pipeline_); }

SdkStatus SdkImageV30::CheckFileVersion(uint32_t fileVersion)
{
    return (fileVersion >> 24) < 4 ? sdk_status::kOk : sdk_status::kNewerClassVersion;
}

SdkStatus SdkImageV30::SetCapabilities(int32_t colourFlag)
{
    info_.capabilities = colourFlag != 0 ? kColourCapabilities : kMonochromeCapabilities;
    return sdk_status::kOk;
}

SdkStatus SdkImageV30::CreatePipeline()
{
    if (!pipeline_) {
        pipeline_.reset(new (std::nothrow) SdkPipelineV30);
        if (!pipeline_) return sdk_status::kProcessingNoMemory;
    }
    return pipeline_->Set<PipelineParam::ChromaSettingsBlock>(&chroma_);
}

SdkStatus SdkImageV30::DecompressCache(int32_t value)
{
    const int32_t flags = info_.family != 2 ? 1 : 0;
    return pipeline_ ? pipeline_->DecodeRaster(value, flags, flags, 0) : sdk_status::kOk;
}

SdkStatus SdkImageV30::SetImageType(int32_t type, int32_t)
{
    if (const SdkStatus status = SdkImageBase::SetImageType(type, 1)) return status;
    return PrepareRender();
}

// The looks come from the file: only those with a curve (and, in colour, a usable transform).
SdkStatus SdkImageV30::GetExtension(int32_t id, void* record)
{
    if (record == nullptr || (id != 27 && id != 28)) return SdkImageV21::GetExtension(id, record);
    const bool colour = info_.colorFlag != 0;
    if (id == 27) {
        *static_cast<int32_t*>(record) = lookTable_.CountLooks(true, colour);
        return sdk_status::kOk;
    }
    auto* out = static_cast<SdkLookNameExtension*>(record);
    SdkLookName name;
    name.look = out->look;
    const SdkStatus status = lookTable_.GetLookName(name, true, colour);
    *out = {name.look, name.length, 0, name.valid, name.name};
    return status;
}

// The chroma filter's strength follows the noise level.
SdkStatus SdkImageV30::SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                                    uintptr_t value5)
{
    const SdkStatus status = SdkImageV21::SetExtension(id, value1, value2, value3, value4, value5);
    if (id == 23 && status == 0 && chroma_.SettingsSource != 0) chroma_.FilterStrength = feature23Value_;
    return status;
}

// ---- opening -----------------------------------------------------------------------------------------

SdkStatus SdkImageV30::ReadRawIfd(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    if (const SdkStatus status = SdkImageV21::ReadRawIfd(ifd, header, headerLength)) return status;
    return pipeline_->Set<PipelineParam::BalanceTableMax>(kBalanceTableMax);
}

SdkStatus SdkImageV30::ValidateToneTags(const SdkTiffHeader&) { return sdk_status::kOk; }

SdkStatus SdkImageV30::LoadDefaultToneTable() { return sdk_status::kOk; }

// The curve of tag 2317 linearises every stored 12-bit sample of a rendered output, so it needs an
// entry for each.
SdkStatus SdkImageV30::ValidateMakerIfd(const SdkTiffHeader& ifd)
{
    const uint32_t activeWidth = ifd.ActiveWidth, activeHeight = ifd.ActiveHeight;
    const bool ok = ifd.ToneTableCount != 0 && ifd.ToneTableOffset != 0 && ifd.CurveTableCount >= kSampleCodes &&
                    activeWidth != 0 && activeHeight != 0 && ifd.CaptureSetting < 3 && ifd.CaptureBalanceMode < 6 &&
                    ifd.Value1007 < 1000 && ifd.Value1008 < 1000 && activeWidth <= 4096 && activeHeight <= 4096 &&
                    ifd.ActiveLeft <= 4096 && ifd.ActiveTop <= 4096;
    if (!ok) return sdk_status::kFileCorrupt;
    if (ifd.GainBlocksCount != 0) {
        if (ifd.GainBlockWidth == 0 || ifd.GainBlockHeight == 0) return sdk_status::kGainBlocksShort;
        const uint64_t needed = 3 * uint64_t{activeHeight / ifd.GainBlockHeight} * (activeWidth / ifd.GainBlockWidth);
        if (ifd.GainBlocksCount < needed) return sdk_status::kGainBlocksShort;
    }
    for (int k = 0; k < 5; ++k) {
        if (HasZeroDenominator(ifd.Matrix2020[k])) return sdk_status::kFileCorrupt;
        for (int i = 0; i < 3; ++i)
            if (ifd.PresetTriples[k][2 * i + 1] == 0) return sdk_status::kFileCorrupt;
    }
    return HasZeroDenominator(ifd.Matrix2300) ? sdk_status::kFileCorrupt : sdk_status::kOk;
}

SdkStatus SdkImageV30::PrepareAdjustmentBlock(const SdkTiffHeader& ifd, const RationalMatrix& presetTriple)
{
    bool usable = ifd.AdjustmentUsable != 0;
    if (HasZeroDenominator(ifd.Matrix2020[5])) usable = false;
    uint32_t rationals[6] = {};
    for (int i = 0; i < 6; ++i) rationals[i] = static_cast<uint32_t>(presetTriple[static_cast<size_t>(i)]);
    uint16_t values[3] = {};
    if (DivideRationalTriple(rationals, values) != 0) usable = false;
    if (static_cast<int32_t>(ifd.ReferenceOverride) <= 0 || ifd.ReferenceLevel == 0 || info_.colorFlag == 0)
        usable = false;
    adjustmentUsable_ = usable;
    makerIfd_.AdjustmentUsable = usable ? ifd.AdjustmentUsable : 0;
    SetCapabilityBits(kAdjustmentCapability, usable);
    return sdk_status::kOk;
}

SdkStatus SdkImageV30::ReadClassTags(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    SdkImagePipeline& p = *pipeline_;
    SdkStatus noted = sdk_status::kOk;
    if (info_.modelId == kModelTlxc1x) noted = p.Set<PipelineParam::DevelopOption>(1);
    // This class takes its tone curves from the looks.
    cameraToneTable_.clear();
    defaultToneTable_.clear();

    curveTable_.clear();
    responseFromFile_ = false;
    bool curveRead = false;
    if (ifd.CurveTableCount != 0) {
        if (const SdkStatus status =
                ReadShortArray(ifd.CurveTableCount, ifd.CurveTableValue, curveTable_, header, headerLength))
            return status;
        curveRead = true;
    }
    if (curveRead && ifd.ResponseTableCount != 0) {
        if (const SdkStatus status =
                ReadShortArray(ifd.ResponseTableCount, ifd.ResponseTableValue, responseTable_, header, headerLength))
            return status;
        responseFromFile_ = true;
    } else {
        try {
            responseTable_ = curveTable_;
        } catch (const std::bad_alloc&) {
            return sdk_status::kFileNoMemory;
        }
    }
    if (const SdkStatus status = p.Set<PipelineParam::ThumbnailTable>(TableView<uint16_t>(responseTable_)))
        return status;
    value3680_ = ifd.Value3680;
    value3681_ = ifd.Value3681;

    if (const SdkStatus status = ReadChromaSettings(ifd)) return status;
    if (const SdkStatus status = ReadDefects(ifd, header, headerLength)) return status;

    for (float& value : makerIfd_.Floats2200)
        if (value == 0.0f) value = 1.0f;
    if (makerIfd_.Float2306 == 0.0f) makerIfd_.Float2306 = 1.0f;
    return noted;
}

SdkStatus SdkImageV30::ReadChromaSettings(const SdkTiffHeader& ifd)
{
    chroma_ = ChromaSettings{};
    bool filled = false;
    if (ifd.ChromaTransform >= 2) {
        const v30_tables::ModelValues* model = v30_tables::FindModel(info_.modelId);
        filled = model != nullptr && v30_tables::ChromaDefaults(model->chroma, chroma_);
        if (filled) chroma_.SettingsSource = 2;
    } else {
        chroma_.WeightScale = static_cast<int32_t>(std::min<uint32_t>(ifd.ChromaWeightScale, INT32_MAX));
        chroma_.ChromaTransform = ifd.ChromaTransform;
        chroma_.SettingsSource = 1;
        filled = true;
    }
    if (filled) chroma_.FilterStrength = feature23Value_;
    SetCapabilityBits(kChromaCapability, filled);
    return sdk_status::kOk;
}

// The limits of the row for the nearest ISO (the file's table, else the model's), and the entries
// of tag 2311, no more of them than its bytes hold.
SdkStatus SdkImageV30::ReadDefects(const SdkTiffHeader& ifd, const uint8_t* header, uint32_t headerLength)
{
    defects_ = SdkColumnDefects{};
    defectEntries_.clear();
    std::vector<uint16_t> table;
    bool fromFile = false;
    if (!calibrationOld_ && ifd.DefectLimitsCount != 0)
        fromFile = ReadTagValues(2, ifd.DefectLimitsValue, ifd.DefectLimitsCount, table, header, headerLength) == 0;
    if (!fromFile) {
        const v30_tables::ModelValues* model = v30_tables::FindModel(info_.modelId);
        table = v30_tables::DefectLimitTable(model != nullptr ? model->limitTable : 0);
    }
    int32_t row = 0;
    const uint32_t iso = static_cast<uint32_t>(std::max(exposureIndex_, 0));
    const bool matched = v30_tables::NearestLimitRow(table, iso, row);
    if (matched) {
        const size_t first = 1 + table[0] + 5 * static_cast<size_t>(row);
        for (size_t k = 0; k < 5; ++k) defects_.limits[k] = static_cast<int16_t>(table[first + k]);
    }

    defects_.levelLimit = ifd.DefectLevelLimit;
    if (ifd.DefectEntriesCount != 0 && defects_.levelLimit != 0) {
        const uint32_t held = ifd.DefectEntriesCount / kDefectEntryBytes;
        defects_.count =
            static_cast<int16_t>(std::clamp<int64_t>(std::min<int64_t>(ifd.DefectCount, held), 0, INT16_MAX));
        defects_.enabled = matched ? 1 : 0;
    }
    if (defects_.count > 0) {
        std::vector<uint8_t> bytes;
        const uint32_t count = static_cast<uint32_t>(defects_.count) * kDefectEntryBytes;
        if (const SdkStatus status = ReadAnyBytes(bytes, ifd.DefectEntriesOffset, count, header, headerLength))
            return status;
        try {
            defectEntries_.resize(static_cast<size_t>(defects_.count));
        } catch (const std::bad_alloc&) {
            return sdk_status::kNoMemory;
        }
        std::memcpy(defectEntries_.data(), bytes.data(), count);
        const bool swap = (bigEndian_ != 0) != (std::endian::native == std::endian::big);
        for (ColumnDefectEntry& entry : defectEntries_) {
            if (!swap) continue;
            entry.column = Platform::Swap16(entry.column);
            entry.second = Platform::Swap16(entry.second);
        }
        defects_.entriesBytes = count;
        defects_.entries = defectEntries_.data();
    }
    return sdk_status::kOk;
}

// ---- calibration -------------------------------------------------------------------------------------

SdkStatus SdkImageV30::BuildDarkTables(double scale)
{
    SdkImagePipeline& p = *pipeline_;
    try {
        const size_t rows = darkRowValues_.size();
        wideDarkRows_.assign(rows, 0);
        if (rows != 0) {
            const double first = darkRowValues_.front(), last = darkRowValues_.back();
            for (size_t i = 0; i < rows; ++i)
                wideDarkRows_[i] =
                    WideDarkEntry(scale, first + (last - first) / static_cast<double>(rows) * static_cast<double>(i));
        }
        const size_t columns = darkColumnValues_.size();
        wideDarkColumns_.assign(columns, 0);
        const auto window = static_cast<size_t>(kDarkWindow);
        if (columns != 0 && columns <= window) {
            std::fill(wideDarkColumns_.begin(), wideDarkColumns_.end(),
                      WideDarkEntry(scale, Mean(darkColumnValues_, 0, columns)));
        } else if (columns > window) {
            const int32_t head = WideDarkEntry(scale, Mean(darkColumnValues_, 0, window));
            const int32_t tail = WideDarkEntry(scale, Mean(darkColumnValues_, columns - window - 1, columns - 1));
            std::fill(wideDarkColumns_.begin(), wideDarkColumns_.begin() + static_cast<ptrdiff_t>(window + 1), head);
            std::fill(wideDarkColumns_.end() - static_cast<ptrdiff_t>(window + 1), wideDarkColumns_.end(), tail);
            for (size_t j = window; j + window + 1 <= columns; ++j)
                wideDarkColumns_[j] = WideDarkEntry(scale, Mean(darkColumnValues_, j - window, j + window));
        }
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
    const SdkStatus statuses[] = {
        p.Set<PipelineParam::RowOffsetsWide>(TableView<int32_t>(wideDarkRows_)),
        p.Set<PipelineParam::ColumnOffsetsWide>(TableView<int32_t>(wideDarkColumns_)),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

uint32_t SdkImageV30::GetMinimumNoiseRevision() const
{
    const v30_tables::ModelValues* model = v30_tables::FindModel(info_.modelId);
    return model != nullptr ? model->noiseRevision : 0;
}

const std::vector<uint16_t>& SdkImageV30::GetDefaultNoiseTable() const
{
    const v30_tables::ModelValues* model = v30_tables::FindModel(info_.modelId);
    return v30_tables::NoiseProfile(model != nullptr ? model->noiseTable : 0);
}

// ---- exposure ------------------------------------------------------------------------------------------

float SdkImageV30::GetSensitivity() const
{
    return sensitivityPairs_[static_cast<size_t>(2 * std::clamp(colourSet_, 0, 3))];
}

SdkStatus SdkImageV30::ComputeExposureGain()
{
    double exposure = exposure_;
    if (!(exposure >= -2.0 && exposure <= 2.0)) exposure = 0.0;
    exposure_ = exposure;
    gain_ = toneGain_ = std::pow(2.0, exposure_);
    const double sensitivity = GetSensitivity();
    if (sensitivity > 0.0 && exposureIndex_ > 0) {
        const double ratio = exposureIndex_ / sensitivity;
        derivedFactor_ = info_.outputType != output_type::kMosaic ? ratio * gain_ * 8.0 : 8.0;
        linearLimit_ = static_cast<int32_t>(ClampDouble(std::trunc(ratio * 32760.0), 0.0, 2147483647.0));
        return sdk_status::kOk;
    }
    exposure_ = 0.0;
    gain_ = toneGain_ = 1.0;
    return sdk_status::kZeroDenominator;
}

// The linear table is as long as the curve it is made from, whichever that is.
SdkStatus SdkImageV30::ApplyExposureToResponse()
{
    const std::vector<uint16_t>& input = info_.outputType != output_type::kMosaic ? curveTable_ : tagValues_;
    const size_t size = std::max(curveTable_.size(), tagValues_.size());
    if (linearTable_.size() < size) {
        try {
            linearTable_.assign(size, 0);
        } catch (const std::bad_alloc&) {
            return sdk_status::kNoMemory;
        }
    }
    if (const SdkStatus status =
            SdkLut::ScaleToWide(input.data(), linearTable_.data(), input.size(), derivedFactor_, linearLimit_))
        return status;
    SdkImagePipeline& p = *pipeline_;
    const SdkStatus statuses[] = {
        p.Set<PipelineParam::LinearTable>(TableView<int32_t>(linearTable_).First(input.size())),
        p.Set<PipelineParam::LinearLimit>(linearLimit_),
        p.Set<PipelineParam::BalanceTableMax>(kBalanceTableMax),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageV30::ApplyExposureToTone()
{
    const std::vector<uint16_t>* table = &responseTable_;
    if (exposure_ != 0.0 && !responseTable_.empty()) {
        try {
            responseCopy_ = responseTable_;
        } catch (const std::bad_alloc&) {
            return sdk_status::kNoMemory;
        }
        if (const SdkStatus status = ScaleSamples(responseCopy_.data(), responseCopy_.size(), toneGain_, 0))
            return status;
        table = &responseCopy_;
    }
    return pipeline_->Set<PipelineParam::ThumbnailTable>(TableView<uint16_t>(*table));
}

double SdkImageV30::PresetExposure(int32_t reference, int32_t override)
{
    const double ev = RoundHalfAway((static_cast<double>(reference) - override) / 301.0 * 10.0) / 10.0;
    return std::clamp(ev, -2.0, 2.0);
}

SdkStatus SdkImageV30::ApplyPresetExposure(int32_t preset)
{
    if (!adjustmentUsable_) return sdk_status::kNoAdjustmentBlock;
    record_.preset = preset;
    record_.illuminant = 1;
    RationalMatrix matrix{};
    std::copy(std::begin(makerIfd_.Matrix2020[5]), std::end(makerIfd_.Matrix2020[5]), matrix.begin());
    if (const SdkStatus status = pipeline_->Set<PipelineParam::ColorBlockA>(matrix)) return status;
    const double ev = PresetExposure(makerIfd_.ReferenceLevel, static_cast<int32_t>(makerIfd_.ReferenceOverride));
    return SetExposure(static_cast<float>(ev));
}

}  // namespace TethrixSdk
