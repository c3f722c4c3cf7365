// The settings a raw file carries in its tag 1021 (read at opening, written back when they
// changed), and the description and tag-1002 writes; every write is tried again while the card
// answers busy.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/ByteOrder.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "raw_image/raw_classes/builtin_tables.h"
#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint8_t kLargestOutputType = output_type::kCameraGray16;
constexpr uint8_t kLargestToneChoice = 10;
constexpr uint8_t kLargestNoiseLevel = 100;
constexpr uint8_t kNoIlluminant = 9;
constexpr double kExposureSteps = 10000.0;  // per EV
constexpr uint16_t kByteType = 1, kAsciiType = 2, kShortType = 3, kSShortType = 8;

bool Decodes(uint8_t version, uint8_t preset, WhiteBalanceRecord& record)
{
    if (version == 2 || version == 3) {
        if (preset == kNoIlluminant) {
            record.illuminant = 0;
            return true;
        }
        if (preset > 8) return false;
        record.illuminant = 1;
        record.preset = preset;
        return true;
    }
    return false;
}

}  // namespace

// ---- reading the record -----------------------------------------------------------------------------

bool SdkImageV21::AcceptSavedWindow(const SdkRect16&) const { return true; }

void SdkImageV21::ReadUserBlock(const uint8_t* record)
{
    const SavedUserBlock block = DecodeSavedUserBlock(record);
    word18_ = userValueWritten_ = block.value;
    if (SavedUserBlockHasTriple(record)) userTriple_ = userTripleWritten_ = block.triple;
}

void SdkImageV21::BuildUserBlock(uint8_t* record) const { EncodeSavedUserBlock({word18_, userTriple_}, record); }

void SdkImageV21::ApplyDefaultSharpening()
{
    if (!sharpenAvailable_) return;
    const builtin_tables::ModelValues* model = builtin_tables::FindModel(info_.modelId);
    sdk_status::Ignore(SetSharpening(sharpenLevelOfFile_ != 0 ? 2 : 0, model != nullptr ? model->sharpenLevel : 0),
                       "a refused sharpening level leaves sharpening off");
}

SdkStatus SdkImageV21::ReadSettingsBlock(const uint8_t* record)
{
    bool valid = SavedSettingsBlockValid(record);
    ReadUserBlock(record);
    bool sharpeningTaken = false;
    WhiteBalanceRecord decoded{};
    if (valid) {
        const SavedSettings s = DecodeSavedSettings(record);
        if (s.outputType > kLargestOutputType)
            valid = false;
        else
            sdk_status::Ignore(ApplyOutputType(ReduceOutputType(s.outputType)),
                               "a saved output type the image cannot take leaves the current one");

        std::copy(s.values, s.values + 3, decoded.values);
        if (s.version == 1) {
            if (s.preset >= 1 && s.preset <= 4) {
                decoded = {1, s.preset - 1, 0, {s.values[0], s.values[1], s.values[2]}, 0};
            } else if (s.preset == 6) {
                decoded = {1, 4, 1, {1, 1, 1}, 0};
            } else if (s.preset == 7) {
                decoded = {1, 4, 0, {s.values[0], s.values[1], s.values[2]}, 0};
            } else if (s.preset == 5) {
                int32_t kind = 0;
                if (const SdkStatus status = V21Pipeline().ClassifyBalancePoint(s.values, tag2330_, tag2331_, &kind))
                    return status;
                decoded = {1, kind, 0, {s.values[0], s.values[1], s.values[2]}, 0};
            } else {
                valid = false;
            }
        } else if (!Decodes(s.version, s.preset, decoded)) {
            valid = false;
        }

        if (const SdkStatus status =
                pipeline_->Set<PipelineParam::Rotation>(static_cast<float>(StoredRotation(s.rotation))))
            return status;
        if (AcceptSavedWindow(s.window) && StoredWindowFits(s.window))
            outputWindow_ = s.window;
        else
            WindowToWholeNetFrame();

        if (s.toneChoice <= kLargestToneChoice) toneChoice_ = s.toneChoice;
        if (sharpenAvailable_) {
            sdk_status::Ignore(SetSharpening(s.sharpenMode, s.sharpenLevel),
                               "a saved sharpening the image refuses leaves sharpening off");
            sharpeningTaken = true;
        }
        double exposure = s.exposure / kExposureSteps;
        if (!CheckExposureRange(exposure)) exposure = 0.0;
        exposure_ = pendingExposure_ = exposure;
        if (s.noiseLevel <= kLargestNoiseLevel)
            sdk_status::Ignore(SdkImageBase::SetExtension(23, s.noiseLevel, 0, 0, 0, 0),
                               "a saved noise level the image refuses leaves the current one");
    }
    if (valid) {
        // A first-version record says by its preset byte whether its values are explicit.
        if (DecodeSavedSettings(record).version != 1) WhiteBalanceFromBlock(decoded);
        requested_ = decoded;
    } else if (const SdkStatus status = ResetOutputSettings()) {
        return status;
    }
    if (!sharpeningTaken) ApplyDefaultSharpening();
    SetCapabilityBits(kStoredParamsCapability, valid);
    return sdk_status::kOk;
}

// ---- saving ------------------------------------------------------------------------------------------------

SavedSettings SdkImageV21::CurrentSettingsBlock() const
{
    SavedSettings s;
    s.version = 3;
    s.outputType = static_cast<uint8_t>(info_.outputType);
    WhiteBalanceToBlock(record_, s);
    s.rotation = static_cast<uint16_t>(std::max(RotationDegrees(), 0));
    s.window = outputWindow_;
    const RawGeometry& g = rawGeometrySaved_;
    s.activeWidth = static_cast<uint16_t>(static_cast<int64_t>(g.width) - g.right - g.left);
    s.activeHeight = static_cast<uint16_t>(static_cast<int64_t>(g.height) - g.bottom - g.top);
    s.topMargin = static_cast<uint8_t>(g.top);
    s.leftMargin = static_cast<uint8_t>(g.left);
    s.toneChoice = static_cast<uint8_t>(toneChoice_);
    s.sharpenMode = static_cast<uint8_t>(sharpening_.mode);
    s.sharpenLevel = static_cast<uint8_t>(sharpening_.selection);
    double exposure = exposure_;
    s.exposure =
        CheckExposureRange(exposure) ? static_cast<int16_t>(std::trunc(exposure * kExposureSteps)) : int16_t{0};
    s.noiseLevel = static_cast<uint8_t>(feature23Value_);
    return s;
}

SdkStatus SdkImageV21::SaveProcessParameters()
{
    SavedSettingsBytes record{};
    EncodeSavedSettings(CurrentSettingsBlock(), record.data());
    const bool blockSame = std::equal(record.begin(), record.begin() + kSavedSettingsBlockBytes, recordRead_.begin());
    if (!blockSame || word18_ != userValueWritten_ || userTriple_ != userTripleWritten_) {
        if (!hasRecord_) return sdk_status::kNoProcessBlock;
        BuildUserBlock(record.data());
        if (const SdkStatus status = WriteRetried(record.data(), recordOffset_, record.size())) return status;
        std::copy(record.begin(), record.begin() + kSavedSettingsBlockBytes, recordRead_.begin());
        userValueWritten_ = word18_;
        userTripleWritten_ = userTriple_;
    }
    return WriteResolution();
}

// ---- description and tag 1002 --------------------------------------------------------------------------

// The text goes into the file's description field, never past it: at most its count (and 512)
// bytes, in the entry itself when the count is four or less.
SdkStatus SdkImageV21::SetImageDescription(SdkImageDescriptor* descriptor, int32_t length, void* text)
{
    const uint32_t field = std::min(descriptionCount_, kDescriptionBytes);
    if (length < 0 || static_cast<uint32_t>(length) > field) return sdk_status::kDescriptionTooLong;
    if (text == nullptr) return sdk_status::kInvalid;
    const auto* bytes = static_cast<const char*>(text);
    if (descriptor != nullptr && descriptor->descriptionLength == static_cast<uint32_t>(length) &&
        (length == 0 ||
         (descriptor->description != nullptr && std::memcmp(descriptor->description, bytes, length) == 0)))
        return sdk_status::kOk;
    std::vector<char> block;
    try {
        block.assign(field, '\0');
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
    std::copy(bytes, bytes + length, block.begin());
    const SdkStatus status = WriteRetried(block.data(), descriptionPosition_, block.size());
    if (status == 0) {
        block.push_back('\0');
        description_.swap(block);
        info_.descriptionLength = field;
        info_.description = description_.data();
    }
    CopyTextsTo(descriptor);
    return status;
}

// Only a change between zero and non-zero is written, in the file's byte order at the width of
// the tag's type.
SdkStatus SdkImageV21::WriteExtension3Value(int32_t value)
{
    if ((extension3Value_ != 0) == (value != 0)) return sdk_status::kOk;
    if (extension3Value_ == -9999 || extension3Position_ == 0) return sdk_status::kTagNotFound;
    size_t width = 4;
    if (extension3Type_ == kShortType || extension3Type_ == kSShortType) width = 2;
    if (extension3Type_ == kByteType || extension3Type_ == kAsciiType) width = 1;
    uint8_t bytes[4] = {};
    const auto bits = static_cast<uint32_t>(value);
    if (width == 4)
        Platform::Store32(bytes, bits, FileOrder());
    else if (width == 2)
        Platform::Store16(bytes, static_cast<uint16_t>(bits), FileOrder());
    else
        bytes[0] = static_cast<uint8_t>(bits);
    const SdkStatus status = WriteRetried(bytes, extension3Position_, width);
    if (status == 0) extension3Value_ = value;
    return status;
}

}  // namespace TethrixSdk
