#include "raw_image/raw_classes/SdkImageV21.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ByteOrder.h"
#include "platform/CriticalSection.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint16_t kLongType = 4;
constexpr int32_t kLevelCount = 3;

}  // namespace

SdkImageV21::SdkImageV21(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
    : SdkImageBase(source, settings)
{
    info_.whiteBalanceFileStatus = ToCode(sdk_status::kRawWhiteBalanceFile);
    exposureSupported_ = 1;
    // Hidden value 9 is the word that sends click-balance measurements to the thumbnail.
    hiddenTable_[9] = {&balanceWorkWord_, 4};
    sharpening_.tablePresent = true;
    sharpening_.levelCount = kLevelCount;
}

SdkImageV21::~SdkImageV21() = default;

SdkPipelineV21& SdkImageV21::V21Pipeline() const { return static_cast<SdkPipelineV21&>(*pipeline_); }

SdkStatus SdkImageV21::CreatePipeline()
{
    if (pipeline_) return sdk_status::kOk;
    pipeline_.reset(new (std::nothrow) SdkPipelineV21);
    return pipeline_ ? sdk_status::kOk : sdk_status::kProcessingNoMemory;
}

SdkStatus SdkImageV21::SetCapabilities(int32_t colourFlag)
{
    info_.capabilities = kCapabilities;
    SetCapabilityBits(kColourCapability, colourFlag != 0);
    return sdk_status::kOk;
}

SdkStatus SdkImageV21::CheckFileVersion(uint32_t fileVersion)
{
    return (fileVersion >> 24) < 3 ? sdk_status::kOk : sdk_status::kNewerClassVersion;
}

SdkStatus SdkImageV21::SetWhiteBalance(int32_t, const uint16_t*) { return sdk_status::kNotForThisImage; }

SdkStatus SdkImageV21::GetWhiteBalance(int32_t*, uint16_t*) { return sdk_status::kNotForThisImage; }

// The last clicked neutral values are what preset 4 classifies; they are kept under the same
// lock as the click itself, so clicks from several threads leave one click's values.
SdkStatus SdkImageV21::CalculateWhiteBalance(const SdkRect16* sensorRect, uint16_t* values)
{
    Platform::ScopedLock lock(renderLock_);
    const SdkStatus status = SdkImageBase::CalculateWhiteBalance(sensorRect, values);
    if (status == 0) lastClick_ = {values[0], values[1], values[2]};
    return status;
}

SdkStatus SdkImageV21::LoadCache(void* buffer, int32_t chunkCount, int32_t* done)
{
    if (!pipeline_) return sdk_status::kInvalid;
    return pipeline_->LoadRawData(buffer, chunkCount, done, 2);
}

SdkStatus SdkImageV21::WriteWhiteBalanceFile(const char*, const char*)
{
    info_.whiteBalanceFileStatus = ToCode(sdk_status::kRawWhiteBalanceFile);
    return sdk_status::kRawWhiteBalanceFile;
}

// The raw IFDs have no room for an entry of their own.
SdkStatus SdkImageV21::AddIptcTag(uint32_t, uint32_t) { return sdk_status::kDirectoryFull; }
SdkStatus SdkImageV21::CheckIptcTagRoom() { return sdk_status::kDirectoryFull; }

SdkStatus SdkImageV21::MakeIptcTagEntry(uint32_t dataPosition, uint32_t length, uint8_t* entry)
{
    if (entry == nullptr) return sdk_status::kInvalid;
    Platform::StoreBig16(entry, kIptcTag);
    Platform::StoreBig16(entry + 2, kLongType);
    Platform::StoreBig32(entry + 4, static_cast<uint32_t>((uint64_t{length} + 3) / 4));
    Platform::StoreBig32(entry + 8, dataPosition);
    return sdk_status::kOk;
}

SdkStatus SdkImageV21::ReadHeaderBytes(uint8_t* out, uint32_t offset, uint32_t length)
{
    if (out == nullptr) return sdk_status::kInvalid;
    if (uint64_t{offset} + length > kProbeBytes) return sdk_status::kFileCorrupt;
    std::vector<uint8_t> head;
    uint32_t valid = 0;
    if (const SdkStatus status = ReadFileHead(head, kProbeBytes, valid)) return status;
    std::memcpy(out, head.data() + offset, length);
    return sdk_status::kOk;
}

// A new output type takes the current white balance again, with its brightness for the type.
SdkStatus SdkImageV21::OnImageTypeChanged(int32_t type)
{
    WhiteBalanceRecord current;
    if (const SdkStatus status = GetWhiteBalanceEx(current, false)) return status;
    const uint32_t values01 = uint32_t{current.values[0]} | (uint32_t{current.values[1]} << 16);
    return SetWhiteBalanceEx(std::min(current.illuminant, 1), current.preset, std::min(current.valuesMode, 1), values01,
                             current.values[2], false, type);
}

bool SdkImageV21::WhiteBalancePresetFiveActive() const { return record_.illuminant == 1 && record_.preset == 5; }

// The selection maps to a level of the three the preset's leading values offer.
SdkStatus SdkImageV21::SelectSharpeningLevel(int32_t mode, int32_t selection)
{
    if (!pipeline_) return sdk_status::kNoSharpening;
    return ApplySharpeningLevel(pipeline_->Get<PipelineParam::SharpenPreset>(), mode, selection);
}

SdkStatus SdkImageV21::WriteRetried(const void* bytes, uint64_t offset, uint64_t length)
{
    SdkStatus status = kBusy;
    for (int32_t attempt = 1; attempt <= kWriteAttempts; ++attempt) {
        status = WriteEntry(bytes, offset, length);
        if (status != kBusy) return status;
        if (attempt < kWriteAttempts) BusyWaitMs(kBusyWaitMs);
    }
    return status;
}

SdkStatus SdkImageV21::ApplyOutputType(int32_t type)
{
    const int32_t previous = info_.outputType;
    if (type == 0) {
        rawGeometry_.top = rawGeometry_.left = rawGeometry_.bottom = rawGeometry_.right = 0;
    } else {
        rawGeometry_.top = rawGeometrySaved_.top;
        rawGeometry_.left = rawGeometrySaved_.left;
        rawGeometry_.bottom = rawGeometrySaved_.bottom;
        rawGeometry_.right = rawGeometrySaved_.right;
    }
    if (previous == 0 || type == 0) WindowToWholeNetFrame();
    if (const SdkStatus status = UpdateOutputMatrix(info_.colorFlag, type)) return status;
    info_.outputType = type;
    if (pipeline_) {
        if (const SdkStatus status = pipeline_->Set<PipelineParam::OutputType>(type)) return status;
    }
    int32_t channels = static_cast<int32_t>(info_.geometry.channels);
    const SdkStatus status = UpdateColorSpace(type, info_.colorSpace, &channels);
    info_.geometry.channels = static_cast<uint32_t>(channels);
    return status;
}

const RationalMatrix& SdkImageV21::ColourSetMatrix(int32_t set) const
{
    return sets2020_[static_cast<size_t>(std::clamp(set, 0, 5))];
}

}  // namespace TethrixSdk
