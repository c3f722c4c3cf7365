#include "raw_image/image/SdkImageBase.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "raw_image/common/OutputType.h"
#include "sdk_base/source/SdkCompanionList.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kDefaultOutputType = output_type::kRgb8;
constexpr uint32_t kRawByteCountBeforeHeader = 12;

}  // namespace

SdkImageBase::SdkImageBase(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
    : SdkImage(source, settings)
{
    SetDefaults();
    if (source != nullptr && (source->type == DC_DESCRIPTOR_FOLDER || source->type == DC_DESCRIPTOR_IMAGE_FILE)) {
        std::memcpy(processingFolder_.data(), source->location.path, processingFolder_.size());
        processingFolder_.back() = '\0';
    }
}

SdkImageBase::~SdkImageBase() = default;

void SdkImageBase::SetDefaults()
{
    info_ = SdkImageDescriptor{};
    info_.outputType = kDefaultOutputType;
    info_.number = -1;
    info_.rawByteCount = kRawByteCountBeforeHeader;
    info_.colorFlag = 1;
    info_.family = 4;
    info_.whiteBalanceFileStatus = ToCode(sdk_status::kNoWhiteBalanceFile);
    static constexpr int32_t kLumaChroma[9] = {128, -108, -20, 77, 151, 28, -43, -85, 128};
    for (int entry = 0; entry < 9; ++entry) {
        Numerator(lumaChromaMatrix_, entry) = kLumaChroma[entry];
        Denominator(lumaChromaMatrix_, entry) = 256;
    }
    BuildHiddenTable();
}

// Building the table zeroes the margins and every member it lists.
void SdkImageBase::BuildHiddenTable()
{
    static_assert(sizeof leftMarginWord_ == 4 && sizeof topMarginWord_ == 4 && sizeof formatWords_[0] == 4 &&
                  sizeof tagValueCountWord_ == 4 && sizeof furtherWords_[0] == 4 && sizeof word9_ == 4 &&
                  sizeof word18_ == 4 && sizeof block32_ == 32);
    rawGeometry_.left = rawGeometry_.top = 0;
    leftMarginWord_ = topMarginWord_ = 0;
    formatWords_[0] = formatWords_[1] = 0;
    tagValueCountWord_ = 0;
    furtherWords_[0] = furtherWords_[1] = 0;
    std::memset(block32_, 0, sizeof block32_);
    word9_ = word18_ = 0;
    hiddenTable_ = {};
    hiddenTable_[0] = {&leftMarginWord_, 4};
    hiddenTable_[1] = {&topMarginWord_, 4};
    hiddenTable_[2] = {&formatWords_[0], 4};
    hiddenTable_[3] = {&formatWords_[1], 4};
    hiddenTable_[4] = {&tagValues_, 0};  // served by GetHidden itself
    hiddenTable_[5] = {&tagValueCountWord_, 4};
    hiddenTable_[6] = {&furtherWords_[0], 4};
    hiddenTable_[7] = {&furtherWords_[1], 4};
    hiddenTable_[8] = {block32_, 32};
    hiddenTable_[9] = {&word9_, 4};
    hiddenTable_[18] = {&word18_, 4};
}

SdkImageBase::HiddenSlot SdkImageBase::HiddenEntry(int32_t id) const
{
    return id >= 0 && id < kHiddenSlots ? hiddenTable_[static_cast<size_t>(id)] : HiddenSlot{};
}

// ---- entry I/O ------------------------------------------------------------------------------

SdkStatus SdkImageBase::ReadEntry(void* buffer, uint64_t offset, uint64_t length)
{
    SdkSource* source = GetSource();
    if (source == nullptr) return sdk_status::kInvalid;
    if (length == 0) return sdk_status::kOk;
    if (buffer == nullptr) return sdk_status::kInvalid;
    if (offset > fileSize_ || length > fileSize_ - offset || offset + length > UINT32_MAX)
        return sdk_status::kFileCorrupt;
    if (stagedFile_ != nullptr) {
        if (offset + length > stagedFile_->size()) return sdk_status::kFileCorrupt;
        std::memcpy(buffer, stagedFile_->data() + offset, length);
        return sdk_status::kOk;
    }
    return source->ReadImageData(entryIndex_, static_cast<uint32_t>(length), buffer, 0, static_cast<uint32_t>(offset),
                                 0);
}

// The staged file keeps its size: nothing is written past its end.
SdkStatus SdkImageBase::WriteEntry(const void* buffer, uint64_t offset, uint64_t length)
{
    SdkSource* source = GetSource();
    if (source == nullptr || buffer == nullptr) return sdk_status::kInvalid;
    if (offset + length > UINT32_MAX) return sdk_status::kFileCorrupt;
    if (stagedFile_ != nullptr) {
        if (offset > stagedFile_->size() || length > stagedFile_->size() - offset) return sdk_status::kFileCorrupt;
        if (length != 0) std::memcpy(stagedFile_->data() + offset, buffer, length);
        return sdk_status::kOk;
    }
    return source->WriteImageData(entryIndex_, static_cast<uint32_t>(length), buffer, static_cast<uint32_t>(offset), 0);
}

SdkStatus SdkImageBase::ReadFileHead(std::vector<uint8_t>& bytes, uint32_t length, uint32_t& valid)
{
    valid = static_cast<uint32_t>(std::min<uint64_t>(length, fileSize_));
    try {
        bytes.assign(length, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
    return ReadEntry(bytes.data(), 0, valid);
}

SdkStatus SdkImageBase::ReadFileBytes(void* buffer, uint64_t offset, uint64_t length)
{
    return ReadEntry(buffer, offset, length);
}

bool SdkImageBase::LiesOnScsiCamera() const
{
    const SdkSource* source = GetSource();
    if (source == nullptr) return false;
    const SdkSourceDescriptor* d = source->Descriptor();
    return d->kind == DC_CAMERA_KIND_SCSI && d->type == DC_DESCRIPTOR_CAMERA;
}

SdkStatus SdkImageBase::EnsurePipeline()
{
    if (pipeline_) return sdk_status::kOk;
    pipeline_.reset(new (std::nothrow) SdkImagePipeline);
    return pipeline_ ? sdk_status::kOk : sdk_status::kProcessingNoMemory;
}

SdkStatus SdkImageBase::StoreText(const char* text, uint32_t length, std::vector<char>& storage, uint32_t& lengthField,
                                  const char*& pointerField)
{
    try {
        storage.assign(length + 1, '\0');
    } catch (const std::bad_alloc&) {
        return sdk_status::kNoMemory;
    }
    if (length != 0) std::memcpy(storage.data(), text, length);
    lengthField = length;
    pointerField = storage.data();
    return sdk_status::kOk;
}

// ---- simple operations ------------------------------------------------------------------------

void SdkImageBase::GetEntryIndex(int32_t* index)
{
    if (index != nullptr) *index = entryIndex_;
}

SdkStatus SdkImageBase::SetImageName(const char* name)
{
    if (name == nullptr) return sdk_status::kInvalid;
    try {
        name_ = name;
    } catch (const std::bad_alloc&) {
        return sdk_status::kNoMemory;
    }
    info_.name = name_.c_str();
    return sdk_status::kOk;
}

SdkImageDescriptor* SdkImageBase::GetImageInfo(SdkImageDescriptor* buffer)
{
    if (buffer != nullptr) std::memcpy(buffer, &info_, sizeof info_);
    return buffer;
}

void SdkImageBase::CopyTextsTo(SdkImageDescriptor* descriptor) const
{
    if (descriptor == nullptr) return;
    constexpr size_t kLengths = offsetof(SdkImageDescriptor, descriptionLength);
    constexpr size_t kDate = offsetof(SdkImageDescriptor, dateTime);
    constexpr size_t kTexts = offsetof(SdkImageDescriptor, description);
    std::memcpy(reinterpret_cast<uint8_t*>(descriptor) + kLengths, reinterpret_cast<const uint8_t*>(&info_) + kLengths,
                kDate - kLengths);
    std::memcpy(reinterpret_cast<uint8_t*>(descriptor) + kTexts, reinterpret_cast<const uint8_t*>(&info_) + kTexts,
                sizeof info_ - kTexts);
}

SdkStatus SdkImageBase::GetSoundInfo(int32_t index, SdkSoundInfo* info)
{
    return sound_ ? sound_->GetSoundInfo(index, info) : sdk_status::kInvalid;
}

SdkStatus SdkImageBase::GetSound(SdkSoundInfo* info, void* buffer)
{
    return sound_ ? sound_->GetSound(info, buffer) : sdk_status::kInvalid;
}

SdkStatus SdkImageBase::LoadCache(void* buffer, int32_t chunkCount, int32_t* done)
{
    if (!pipeline_) return sdk_status::kInvalid;
    return pipeline_->LoadRawData(buffer, chunkCount, done, 1);
}

SdkStatus SdkImageBase::CleanupCache()
{
    if (pipeline_) pipeline_->ReleaseRaster();
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::ResetCache() { return pipeline_ ? pipeline_->ResetDecodedRaster() : sdk_status::kOk; }

SdkStatus SdkImageBase::DecompressCache(int32_t value)
{
    return pipeline_ ? pipeline_->DecodeRaster(value, 1, 1, 0) : sdk_status::kOk;
}

SdkStatus SdkImageBase::WriteWhiteBalanceFile(const char*, const char*) { return sdk_status::kNoWhiteBalanceFile; }

SdkStatus SdkImageBase::ReservedOperation(int32_t) { return sdk_status::kOk; }
SdkStatus SdkImageBase::OnImageTypeChanged(int32_t) { return sdk_status::kOk; }
SdkStatus SdkImageBase::PrepareRender() { return sdk_status::kOk; }
SdkStatus SdkImageBase::CheckFileVersion(uint32_t) { return sdk_status::kOk; }

SdkStatus SdkImageBase::SetCapabilities(int32_t colourFlag)
{
    info_.capabilities = colourFlag != 0 ? 0x1B00u : 0x1900u;
    return sdk_status::kOk;
}

void SdkImageBase::SetCapabilityBits(uint32_t bits, bool on)
{
    if (on)
        info_.capabilities |= bits;
    else
        info_.capabilities &= ~bits;
}

}  // namespace TethrixSdk
