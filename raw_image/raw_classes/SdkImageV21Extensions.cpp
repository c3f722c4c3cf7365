// Extension and hidden values of the raw classes: the capture data of the file, white balance and
// tone-curve requests, the user values of the settings record, and the words of the hidden table.
#include <algorithm>
#include <cstring>

#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr float kMissingFloat = -9999.0f;
constexpr int32_t kLastHidden = 19;
constexpr int32_t kDefectsHidden = 15;

SdkStatus PutInt(void* record, int32_t value)
{
    if (value == kTiffFieldMissing) return sdk_status::kTagNotFound;
    std::memcpy(record, &value, sizeof value);
    return sdk_status::kOk;
}

SdkStatus PutFloat(void* record, float value)
{
    if (value == kMissingFloat) return sdk_status::kTagNotFound;
    std::memcpy(record, &value, sizeof value);
    return sdk_status::kOk;
}

SdkStatus PutTriple(void* record, const std::array<int32_t, 3>& triple)
{
    std::memcpy(record, triple.data(), sizeof(int32_t) * 3);
    return sdk_status::kOk;
}

}  // namespace

SdkStatus SdkImageV21::GetExtension(int32_t id, void* record)
{
    if (record == nullptr) return sdk_status::kInvalid;
    const SdkTiffHeader& exif = mainIfd_;
    const SdkTiffHeader& maker = makerIfd_;
    switch (id) {
    case 0:
        return PutInt(record, maker.CaptureBalanceMode);
    case 1:
        return PutInt(record, 2);
    case 3:
        return PutInt(record, extension3Value_);
    case 4:
        return PutFloat(record, exif.ExposureIndex);
    case 5:
        return PutFloat(record, exif.FNumber);
    case 6: {
        if (exif.ExposureTimeNum == kTiffFieldMissing) return sdk_status::kTagNotFound;
        const int32_t time[2] = {exif.ExposureTimeNum, exif.ExposureTimeDen};
        std::memcpy(record, time, sizeof time);
        return sdk_status::kOk;
    }
    case 7:
        return PutFloat(record, exif.ExposureBiasValue);
    case 8:
        return PutInt(record, exif.MeteringMode);
    case 9:
        return PutInt(record, exif.Flash);
    case 10:
        return PutInt(record, maker.Extension10Value);
    case 11:
        return PutFloat(record, maker.Extension11Value);
    case 12:
        return PutInt(record, maker.Extension12Value);
    case 13:
        return PutInt(record, maker.Extension13Value);
    case 14:
        return PutFloat(record, exif.SubjectDistance);
    case 15:
        return PutInt(record, exif.ExposureProgram);
    case 16:
        return PutFloat(record, exif.FocalLength);
    case 17:
        if (text1009_.empty()) return sdk_status::kTagNotFound;
        return PutInt(record, static_cast<int32_t>(text1009_.size()));
    case 18:
        if (text1009_.empty()) return sdk_status::kTagNotFound;
        std::memcpy(record, text1009_.data(), text1009_.size());
        return sdk_status::kOk;
    case 20: {
        WhiteBalanceRecord current;
        if (const SdkStatus status = GetWhiteBalanceEx(current, true)) return status;
        std::memcpy(record, &current, sizeof current);
        return sdk_status::kOk;
    }
    case 24:
        return PutInt(record, pipeline_ ? pipeline_->Get<PipelineParam::DevelopOption>() : 0);
    case 31: {
        uint16_t values[3] = {};
        if (DivideRationalTriple(presetTriples_[5].data(), values) != 0 || values[0] == 0 || values[1] == 0 ||
            values[2] == 0)
            return sdk_status::kNoSuchExtension;
        std::memcpy(record, values, sizeof values);
        return sdk_status::kOk;
    }
    case 38:
        return PutTriple(record, userTriple_);
    case 39:
    case 40:
    case 41:
    case 42: {
        const auto band = static_cast<size_t>(id - 39);
        return PutTriple(record, {sharpenTriples_[band][0], sharpenTriples_[band][1], sharpenTriples_[band][2]});
    }
    case 43:
        return PutTriple(record, selectedTriple_);
    case 44:
        return PutInt(record, resolutionWord_);
    case 21:
    case 22:
    case 23:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 32:
    case 37:
        return SdkImageBase::GetExtension(id, record);
    default:
        return sdk_status::kNoSuchExtension;
    }
}

SdkStatus SdkImageV21::SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                                    uintptr_t value5)
{
    switch (id) {
    case 3:
        return WriteExtension3Value(static_cast<int32_t>(value1));
    case 20:
        return SetWhiteBalanceEx(static_cast<int32_t>(value1), static_cast<int32_t>(value2),
                                 static_cast<int32_t>(value3), static_cast<uint32_t>(value4),
                                 static_cast<uint16_t>(value5), true, info_.outputType);
    case 21:
        return SelectToneCurve(static_cast<int32_t>(value1));
    case 24:
        if (!pipeline_) return sdk_status::kInvalid;
        return pipeline_->Set<PipelineParam::DevelopOption>(static_cast<int32_t>(value1));
    case 38:
        userTriple_ = {static_cast<int32_t>(value1), static_cast<int32_t>(value2), static_cast<int32_t>(value3)};
        return sdk_status::kOk;
    case 44:
        resolutionWord_ = static_cast<int32_t>(value1);
        return sdk_status::kOk;
    case 22:
    case 23:
    case 25:
    case 26:
    case 29:
        return SdkImageBase::SetExtension(id, value1, value2, value3, value4, value5);
    default:
        return sdk_status::kNoSuchExtension;
    }
}

SdkStatus SdkImageV21::GetHidden(int32_t id, void* value)
{
    if (value == nullptr) return sdk_status::kInvalid;
    if (id < 0 || id > kLastHidden) return sdk_status::kUnknownHidden;
    const SdkStatus base = SdkImageBase::GetHidden(id, value);
    if (base != sdk_status::kUnknownHidden) return base;
    if (id == kDefectsHidden) {
        std::memcpy(value, &defects_.enabled, sizeof defects_.enabled);
        return sdk_status::kOk;
    }
    if (id <= 9 || id == 18) {
        const HiddenSlot slot = HiddenEntry(id);
        if (slot.member == nullptr || slot.size == 0) return sdk_status::kUnknownHidden;
        std::memcpy(value, slot.member, slot.size);
        return sdk_status::kOk;
    }
    return sdk_status::kUnknownHidden;
}

SdkStatus SdkImageV21::SetHidden(int32_t id, void* value)
{
    if (value == nullptr) return sdk_status::kInvalid;
    if (id == kDefectsHidden) {
        std::memcpy(&defects_.enabled, value, sizeof defects_.enabled);
        return sdk_status::kOk;
    }
    if (id == 9 || id == 18) {
        const HiddenSlot slot = HiddenEntry(id);
        std::memcpy(slot.member, value, slot.size);
        return sdk_status::kOk;
    }
    return SdkImageBase::SetHidden(id, value);
}

}  // namespace TethrixSdk
