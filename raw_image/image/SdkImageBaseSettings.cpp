// Output settings: type, rotation, window, sub-sampling, pad bytes, white balance, saturation,
// sharpening, the stored process-parameter block, the geometry the caller's descriptor reports
// and the two render entry points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/image/CameraLineSettings.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kMaxSubSample = 32;
constexpr int32_t kMinWindowSide = 8;
constexpr int32_t kBandRows = 22;
constexpr int32_t kFirstStripRows = 6;
constexpr uint32_t kSharpeningCapability = 0x10;

bool IsAcceptedRotation(int32_t degrees)
{
    switch (degrees) {
    case 0:
    case 90:
    case 180:
    case 270:
    case -90:
    case -180:
    case -270:
        return true;
    default:
        return false;
    }
}

int32_t TruncatedDegrees(float degrees)
{
    if (!std::isfinite(degrees) || std::fabs(degrees) >= 1.0e6f) return INT32_MIN;
    return static_cast<int32_t>(degrees);
}

uint32_t Clamp32(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); }

// Preset index of a white-balance type, for SetWhiteBalancePreset.
int32_t PresetOfType(int32_t type) { return type >= 1 && type <= 4 ? type - 1 : 0; }

}  // namespace

// ---- processing folder -------------------------------------------------------------------------

SdkStatus SdkImageBase::SetProcessingDirectory(const char* folder)
{
    if (folder == nullptr) return sdk_status::kInvalid;
    std::memcpy(processingFolder_.data(), folder, processingFolder_.size());
    processingFolder_.back() = '\0';
    if (cameraLine_ == 2 && pipeline_) return pipeline_->Set<PipelineParam::CalibrationFolder>(processingFolder_);
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::GetProcessingDirectory(char* buffer)
{
    if (buffer != nullptr) std::memcpy(buffer, processingFolder_.data(), processingFolder_.size());
    return sdk_status::kOk;
}

// ---- output type ---------------------------------------------------------------------------------

SdkStatus SdkImageBase::SetImageType(int32_t type, int32_t flag)
{
    const bool colour = info_.colorFlag != 0;
    // A colour image gives the raw mosaic and every standard and camera output but the grey ones of
    // the camera's space; a monochrome image only grey.
    const bool accepted = colour ? type == output_type::kMosaic || output_type::IsGray(type) ||
                                       output_type::IsRgb(type) || output_type::IsCameraRgb(type)
                                 : output_type::IsGray(type) || output_type::IsCameraGray(type);
    if (!accepted) return sdk_status::kBadOutputType;
    if (output_type::InCameraSpace(type) && flag == 0 && WhiteBalancePresetFiveActive())
        return sdk_status::kPresetNotForType;
    if (type == output_type::kMosaic) {
        rawGeometry_.top = rawGeometry_.left = rawGeometry_.bottom = rawGeometry_.right = 0;
    } else {
        rawGeometry_ = rawGeometrySaved_;
    }
    if (info_.outputType == output_type::kMosaic || type == output_type::kMosaic) WindowToWholeNetFrame();
    if (output_type::InCameraSpace(type)) {
        if (const SdkStatus status = OnImageTypeChanged(type); status != 0) return status;
    }
    if (const SdkStatus status = UpdateOutputMatrix(info_.colorFlag, type); status != 0) return status;
    info_.outputType = type;
    if (pipeline_) {
        if (const SdkStatus status = pipeline_->Set<PipelineParam::OutputType>(type)) return status;
    }
    char code[4];
    std::memcpy(code, info_.colorSpace, sizeof code);
    int32_t channels = static_cast<int32_t>(info_.geometry.channels);
    const SdkStatus status = UpdateColorSpace(type, code, &channels);
    info_.geometry.channels = static_cast<uint32_t>(channels);
    return status;
}

SdkStatus SdkImageBase::GetImageType(int32_t* type)
{
    if (type != nullptr) *type = info_.outputType;
    return sdk_status::kOk;
}

bool SdkImageBase::WhiteBalancePresetFiveActive() const { return false; }

SdkStatus SdkImageBase::UpdateOutputMatrix(int32_t colourFlag, int32_t type)
{
    if (!pipeline_) return sdk_status::kOk;
    if (colourFlag != 0 && output_type::IsGray(type)) {
        RationalMatrix combined{};
        const SdkStatus status =
            MultiplyRationalMatrices(lumaChromaMatrix_.data(), colorMatrix_.data(), combined.data(), 3);
        if (status != 0) return status;
        return pipeline_->Set<PipelineParam::ColorBlockB>(combined);
    }
    return pipeline_->Set<PipelineParam::ColorBlockB>(colorMatrix_);
}

// ---- rotation, sub-sampling, pad bytes -------------------------------------------------------------

SdkStatus SdkImageBase::SetRotateType(float degrees)
{
    const int32_t whole = TruncatedDegrees(degrees);
    if (!IsAcceptedRotation(whole)) return sdk_status::kBadRotation;
    if (whole < 0) degrees += 360.0f;
    if (!pipeline_) return sdk_status::kInvalid;
    return pipeline_->Set<PipelineParam::Rotation>(degrees);
}

SdkStatus SdkImageBase::GetRotateType(float* degrees)
{
    if (degrees != nullptr) *degrees = pipeline_ ? pipeline_->Get<PipelineParam::Rotation>() : 0.0f;
    return sdk_status::kOk;
}

int32_t SdkImageBase::RotationDegrees() const
{
    return pipeline_ ? TruncatedDegrees(pipeline_->Get<PipelineParam::Rotation>()) : 0;
}

SdkStatus SdkImageBase::SetSubSample(uint16_t factor)
{
    if (factor < 1 || factor > kMaxSubSample) return sdk_status::kSubSampleRange;
    if (factor != 1 && factor % 2 != 0) return sdk_status::kSubSampleOdd;
    if (!pipeline_) return sdk_status::kInvalid;
    return pipeline_->Set<PipelineParam::SubSample>(factor);
}

SdkStatus SdkImageBase::GetSubSample(uint16_t* factor)
{
    if (factor != nullptr) *factor = pipeline_ ? pipeline_->Get<PipelineParam::SubSample>() : 1;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::SetImagePadBytes(uint8_t bytes)
{
    if (!pipeline_) return sdk_status::kInvalid;
    return pipeline_->Set<PipelineParam::PadBytes>(bytes);
}

SdkStatus SdkImageBase::GetImagePadBytes(uint8_t* bytes)
{
    if (bytes != nullptr) *bytes = pipeline_ ? pipeline_->Get<PipelineParam::PadBytes>() : 0;
    return sdk_status::kOk;
}

// ---- window ------------------------------------------------------------------------------------------

void SdkImageBase::NetFrame(int32_t& width, int32_t& height) const
{
    width = static_cast<int32_t>(rawGeometry_.width) - rawGeometry_.left - rawGeometry_.right;
    height = static_cast<int32_t>(rawGeometry_.height) - rawGeometry_.top - rawGeometry_.bottom;
}

void SdkImageBase::WindowToWholeNetFrame()
{
    int32_t width = 0, height = 0;
    NetFrame(width, height);
    outputWindow_ = {static_cast<uint16_t>(rawGeometry_.left), static_cast<uint16_t>(rawGeometry_.top),
                     static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
}

int32_t SdkImageBase::StoredRotation(int32_t degrees) { return IsAcceptedRotation(degrees) ? degrees : 0; }

bool SdkImageBase::StoredWindowFits(const SdkRect16& window)
{
    int32_t width = 0, height = 0;
    NetFrame(width, height);
    SdkRect16 net = window;
    net.x = static_cast<uint16_t>(window.x - rawGeometry_.left);
    net.y = static_cast<uint16_t>(window.y - rawGeometry_.top);
    return CheckWindow(net, width, height) == sdk_status::kOk;
}

SdkStatus SdkImageBase::SetOutputWindow(const SdkRect16* sensorRect)
{
    if (sensorRect != nullptr) outputWindow_ = *sensorRect;
    return sdk_status::kOk;
}

void SdkImageBase::GetOutputWindow(SdkRect16* sensorRect)
{
    if (sensorRect != nullptr) *sensorRect = outputWindow_;
}

// The window's four values are signed 16-bit numbers.
SdkStatus SdkImageBase::CheckWindow(const SdkRect16& window, int32_t width, int32_t height)
{
    const int32_t x = static_cast<int16_t>(window.x), y = static_cast<int16_t>(window.y);
    const int32_t w = static_cast<int16_t>(window.width), h = static_cast<int16_t>(window.height);
    if (x < 0 || y < 0 || w < 0 || h < 0) return sdk_status::kWindowNegative;
    if (w < kMinWindowSide || h < kMinWindowSide) return sdk_status::kWindowTooSmall;
    if (x >= width || y >= height) return sdk_status::kEmptyWindow;
    if (x + w > width || y + h > height) return sdk_status::kWindowPastFrame;
    if ((x | y | w | h) & 1) return sdk_status::kWindowOdd;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::MapWindowToSensor(SdkRect16* rect)
{
    if (rect == nullptr) return sdk_status::kInvalid;
    const int32_t r = RotationDegrees();
    if (r != 0 && r != 90 && r != 180 && r != 270) return sdk_status::kBadRotation;
    int32_t width = 0, height = 0;
    NetFrame(width, height);
    if (r == 90 || r == 270) std::swap(width, height);
    SdkRect16 window = *rect;
    if (const SdkStatus status = CheckWindow(window, width, height); status != 0) return status;
    if (const SdkStatus status = RotateRect(window, width, height, static_cast<float>(-r))) return status;
    window.x = static_cast<uint16_t>(window.x + rawGeometry_.left);
    window.y = static_cast<uint16_t>(window.y + rawGeometry_.top);
    *rect = window;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::MapWindowFromSensor(SdkRect16* rect)
{
    if (rect == nullptr) return sdk_status::kInvalid;
    const int32_t r = RotationDegrees();
    if (r != 0 && r != 90 && r != 180 && r != 270) return sdk_status::kBadRotation;
    int32_t width = 0, height = 0;
    NetFrame(width, height);
    SdkRect16 window = *rect;
    window.x = static_cast<uint16_t>(window.x - rawGeometry_.left);
    window.y = static_cast<uint16_t>(window.y - rawGeometry_.top);
    if (const SdkStatus status = RotateRect(window, width, height, static_cast<float>(r))) return status;
    *rect = window;
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::ComputeNetWindow(int32_t width, int32_t height, int32_t top, int32_t left, int32_t bottom,
                                         int32_t right, SdkRect16& window)
{
    window = {static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(width - left - right),
              static_cast<uint16_t>(height - top - bottom)};
    for (int32_t value : {top, left, bottom, right}) {
        if (static_cast<int16_t>(value) < 0) return sdk_status::kFileCorrupt;
    }
    return sdk_status::kOk;
}

// ---- descriptor geometry -------------------------------------------------------------------------

SdkStatus SdkImageBase::UpdateDescriptorGeometry(SdkOutputGeometry* d)
{
    if (d == nullptr || !pipeline_) return sdk_status::kInvalid;
    const int32_t r = RotationDegrees();
    const uint64_t s = std::max<uint16_t>(pipeline_->Get<PipelineParam::SubSample>(), 1);
    const uint64_t p = pipeline_->Get<PipelineParam::PadBytes>();
    int32_t bytes = 0, channels = 0;
    const SdkStatus format = pipeline_->GetOutputFormat(info_.outputType, bytes, channels);
    const SdkStatus space = UpdateColorSpace(info_.outputType, info_.colorSpace, &channels);
    if (format) return format;
    if (space) return space;
    d->channels = info_.geometry.channels = static_cast<uint32_t>(channels);
    d->bytesPerSample = info_.geometry.bytesPerSample = static_cast<uint32_t>(bytes);
    const uint64_t q = uint64_t(bytes) * uint64_t(channels);

    SdkStatus status = sdk_status::kOk;
    if (r == 0 || r == 90 || r == 180 || r == 270) {
        int32_t netWidth = 0, netHeight = 0;
        NetFrame(netWidth, netHeight);
        uint64_t width = static_cast<uint32_t>(netWidth), height = static_cast<uint32_t>(netHeight);
        uint64_t thumbWidth = info_.geometry.thumbnailWidth, thumbHeight = info_.geometry.thumbnailHeight;
        uint64_t outWidth = outputWindow_.width / s, outHeight = outputWindow_.height / s;
        if (r == 90 || r == 270) {
            std::swap(width, height);
            std::swap(thumbWidth, thumbHeight);
            std::swap(outWidth, outHeight);
        }
        d->width = Clamp32(width);
        d->height = Clamp32(height);
        d->thumbnailWidth = Clamp32(thumbWidth);
        d->thumbnailHeight = Clamp32(thumbHeight);
        d->outputWidth = Clamp32(outWidth);
        d->outputHeight = Clamp32(outHeight);
        d->thumbnailBytes = Clamp32((thumbWidth * q + p) * thumbHeight);
        const uint64_t row = outWidth * q + p;
        d->outputBytes = Clamp32(row * outHeight);
        uint64_t rows = 1;
        if (s == 1) {
            // Strips grow from 6 rows until the last strip holds none or at least 6 rows.
            rows = kFirstStripRows;
            while (rows < outHeight && outHeight % rows > 0 && outHeight % rows < kFirstStripRows) rows += 2;
        }
        d->stripBytes = Clamp32(row * rows);
    } else {
        status = sdk_status::kBadRotation;
    }
    const uint64_t rawRow = (info_.colorFlag != 0 ? 3u : 1u) * uint64_t{rawGeometrySaved_.width} + p;
    d->bandBytes = Clamp32(rawRow * kBandRows);
    d->frameBytes = Clamp32(rawRow * (uint64_t{rawGeometrySaved_.height} + 2));
    const RawGeometry& g = rawGeometrySaved_;
    d->rawEnd = Clamp32(std::max(uint64_t{g.offset} + uint64_t{g.width} * g.height * g.bytesPerSample,
                                 uint64_t{g.offset} + g.byteCount));
    d->calibration = info_.geometry.calibration;
    return status;
}

// ---- white balance ---------------------------------------------------------------------------------

SdkStatus SdkImageBase::SetWhiteBalance(int32_t type, const uint16_t* values)
{
    static constexpr Illuminant kIlluminantOfType[] = {Illuminant::Day,         Illuminant::Day,   Illuminant::Tungsten,
                                                       Illuminant::Fluorescent, Illuminant::Flash, Illuminant::Day,
                                                       Illuminant::None};
    if (type == 5) {
        if (values == nullptr) return sdk_status::kInvalid;
        wbNeutral_ = {values[0], values[1], values[2]};
        wbType_ = 5;
    } else if ((type >= 1 && type <= 4) || type == 6) {
        if (cameraLine_ >= 0 && cameraLine_ <= 2 && DriverSettings() != nullptr) {
            wbNeutral_ = CameraLineSettings(*DriverSettings(), cameraLine_).WhiteBalance(kIlluminantOfType[type]);
            wbType_ = type;
        }
    } else {
        return sdk_status::kBadWhiteBalanceType;
    }
    if (!pipeline_) return sdk_status::kInvalid;
    if (const SdkStatus status = pipeline_->Set<PipelineParam::WhiteBalance>(wbNeutral_)) return status;
    return SetWhiteBalancePreset(PresetOfType(wbType_));
}

SdkStatus SdkImageBase::GetWhiteBalance(int32_t* type, uint16_t* values)
{
    if (type != nullptr) *type = wbType_;
    if (values != nullptr) std::copy(wbNeutral_.begin(), wbNeutral_.end(), values);
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::SetWhiteBalanceMode(int32_t presetFlag, int32_t presetIndex, int32_t customFlag,
                                            uint32_t values12, uint16_t value3)
{
    const bool flagsInRange = presetFlag >= 0 && presetFlag <= 1 && customFlag >= 0 && customFlag <= 1;
    if (!flagsInRange || presetFlag == customFlag) return sdk_status::kBadBalanceRequest;
    int32_t type = 0;
    const uint16_t values[3] = {static_cast<uint16_t>(values12), static_cast<uint16_t>(values12 >> 16), value3};
    if (presetFlag == 1) {
        if (presetIndex < 0 || presetIndex > 3) return sdk_status::kBadBalancePreset;
        type = presetIndex + 1;
    } else {
        type = values[0] == 0 && values[1] == 0 && values[2] == 0 ? 6 : 5;
    }
    return SetWhiteBalance(type, values);
}

SdkStatus SdkImageBase::GetWhiteBalanceMode(SdkWhiteBalanceModeExtension* record)
{
    if (record == nullptr) return sdk_status::kInvalid;
    *record = SdkWhiteBalanceModeExtension{};
    if (info_.capabilities & kColourCapability) {
        if (wbType_ >= 1 && wbType_ <= 4) {
            record->presetFlag = 1;
            record->presetIndex = wbType_ - 1;
        } else if (wbType_ == 5 || wbType_ == 6) {
            record->customFlag = 1;
        }
    }
    std::copy(wbNeutral_.begin(), wbNeutral_.end(), record->values);
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::CalculateWhiteBalance(const SdkRect16* sensorRect, uint16_t* values)
{
    if (sensorRect == nullptr || values == nullptr || !pipeline_) return sdk_status::kInvalid;
    Platform::ScopedLock lock(renderLock_);
    ClickContext context;
    context.balanceWord = &balanceWorkWord_;
    context.rawOffset = rawGeometrySaved_.offset;
    context.rawWidth = rawGeometrySaved_.width;
    context.rawHeight = rawGeometrySaved_.height;
    context.rawByteCount = rawGeometrySaved_.byteCount;
    context.top = rawGeometrySaved_.top;
    context.left = rawGeometrySaved_.left;
    context.bottom = rawGeometrySaved_.bottom;
    context.right = rawGeometrySaved_.right;
    context.bytesPerSample = rawGeometrySaved_.bytesPerSample;
    return pipeline_->MeasureClickBalance(*sensorRect, values, context);
}

// ---- saturation and sharpening -----------------------------------------------------------------------

SdkStatus SdkImageBase::SetSaturationMode(int32_t mode)
{
    if (mode != 0 && mode != 1) return sdk_status::kBadChoice;
    saturationMode_ = mode;
    if (!pipeline_) return sdk_status::kOk;
    const std::vector<uint16_t>& table = mode == 0 ? toneTableA_ : toneTableB_;
    SdkStatus status = pipeline_->Set<PipelineParam::ColorPath>(mode);
    if (!status) status = pipeline_->Set<PipelineParam::ColorLimit>(TableView<uint16_t>(table));
    if (!status) status = pipeline_->Set<PipelineParam::MaxSampleValue>(maxSampleValue_[static_cast<size_t>(mode)]);
    if (!status && DriverSettings() != nullptr) {
        const CameraLineSettings line(*DriverSettings(), cameraLine_);
        status = pipeline_->Set<PipelineParam::ColorBlockA>(
            MatrixOver32(mode == 0 ? line.HighSaturationMatrix() : line.LowSaturationMatrix()));
    }
    return status;
}

// Without the level table of a format class sharpening cannot be switched on; a refused
// request leaves it off.
SdkStatus SdkImageBase::SetSharpening(int32_t mode, int32_t selection)
{
    SdkStatus status = sdk_status::kOk;
    if (mode == 1 || mode == 2) {
        if (sharpening_.tablePresent && (info_.capabilities & kSharpeningCapability) != 0)
            status = SelectSharpeningLevel(mode, selection);
        else
            status = sdk_status::kNoSharpening;
        if (status == 0) return status;
    } else if (mode != 0) {
        status = sdk_status::kValueOutOfRange;
    }
    sharpening_.mode = 0;
    sharpening_.selection = 0;
    sharpening_.level = 0;
    if (pipeline_) {
        const SdkStatus off = pipeline_->Set<PipelineParam::SharpenAmount>(0);
        if (!status) status = off;
    }
    return status;
}

// The camera model's preset gives the kernel and coring values (parameters 63 and 65 to 69); the
// selection picks a strength, whose leading value of the preset becomes the divisor (parameter
// 64). Strength 0, or mode 2 on an image without levels, leaves sharpening off.
SdkStatus SdkImageBase::SelectSharpeningLevel(int32_t mode, int32_t selection)
{
    if (!pipeline_) return sdk_status::kNoSharpening;
    SharpenPresetValues preset{};
    int32_t gain = 0, start = 0, knee = 0, limit = 0, end = 0;
    if (const SdkStatus status = SdkSharpenFilter::GetPreset(preset, gain, start, knee, limit, end, info_.modelId))
        return status;
    SdkStatus status = pipeline_->Set<PipelineParam::SharpenPreset>(preset);
    if (!status) status = pipeline_->Set<PipelineParam::SharpenParam2>(gain);
    if (!status) status = pipeline_->Set<PipelineParam::SharpenParam3>(start);
    if (!status) status = pipeline_->Set<PipelineParam::SharpenParam4>(knee);
    if (!status) status = pipeline_->Set<PipelineParam::SharpenParam5>(limit);
    if (!status) status = pipeline_->Set<PipelineParam::SharpenParam6>(end);
    if (status) return status;
    return ApplySharpeningLevel(preset, mode, selection);
}

SdkStatus SdkImageBase::ApplySharpeningLevel(const SharpenPresetRecord& preset, int32_t mode, int32_t selection)
{
    int32_t level = selection;
    int32_t position = 0;
    if (const SdkStatus status = SdkSharpenFilter::LevelToPreset(preset.data(), level, &position)) return status;
    const bool off = selection == 0 || level == 0 || (mode == 2 && sharpening_.levelCount == 0);
    sharpening_.mode = off ? 0 : mode;
    sharpening_.selection = off ? 0 : selection;
    sharpening_.level = off ? 0 : level;
    return pipeline_->Set<PipelineParam::SharpenAmount>(off ? 0 : int32_t{preset[static_cast<size_t>(position)]});
}

SdkStatus SdkImageBase::GetSharpening(SdkSharpeningExtension* record)
{
    if (record == nullptr) return sdk_status::kInvalid;
    const bool available = (info_.capabilities & kSharpeningCapability) != 0;
    *record = {sharpening_.mode, sharpening_.selection, available && sharpening_.tablePresent ? 1 : 0,
               sharpening_.levelCount};
    return sdk_status::kOk;
}

// ---- exposure --------------------------------------------------------------------------------------

SdkStatus SdkImageBase::GetExposure(SdkExposureExtension* record) const
{
    if (record == nullptr) return sdk_status::kInvalid;
    *record = {static_cast<float>(exposure_), exposureSupported_, 0};
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::SetExposure(float value)
{
    if (exposureSupported_ == 0) return sdk_status::kNoSuchExtension;
    if (!(value >= -2.0f && value <= 2.0f)) return sdk_status::kValueOutOfRange;
    const double previous = exposure_;
    exposure_ = value;
    const SdkStatus status = PrepareRender();
    if (status != 0) exposure_ = previous;
    return status;
}

// ---- renders -------------------------------------------------------------------------------------------

SdkStatus SdkImageBase::PushRenderSettings()
{
    if (!pipeline_) return sdk_status::kInvalid;
    const SdkStatus statuses[] = {
        pipeline_->Set<PipelineParam::OutputType>(info_.outputType),
        pipeline_->Set<PipelineParam::OutputWindow>(outputWindow_),
        pipeline_->Set<PipelineParam::CalibrationFolder>(processingFolder_),
        pipeline_->Set<PipelineParam::ColorRecord>(&colour_),
        pipeline_->Set<PipelineParam::RenderWord>(renderWord_),
    };
    for (SdkStatus status : statuses) {
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::GetThumbnail(void* buffer)
{
    Platform::ScopedLock lock(renderLock_);
    if (const SdkStatus status = PushRenderSettings(); status != 0) return status;
    // The caller's buffer holds the thumbnail the descriptor describes; a file whose raster would
    // render a larger one is refused rather than written past that buffer.
    int32_t columns = 0, rows = 0;
    if (pipeline_->GetThumbnailSize(columns, rows) == 0 &&
        (static_cast<uint32_t>(columns) > info_.geometry.thumbnailWidth ||
         static_cast<uint32_t>(rows) > info_.geometry.thumbnailHeight))
        return sdk_status::kFileCorrupt;
    return pipeline_->RenderThumbnail(buffer);
}

SdkStatus SdkImageBase::GetImage(SdkImageBuffer* buffer, void* progress)
{
    Platform::ScopedLock lock(renderLock_);
    if (const SdkStatus status = PushRenderSettings(); status != 0) return status;
    return pipeline_->RenderImage(buffer, static_cast<const SdkRenderProgress*>(progress));
}

// ---- header rewrites -------------------------------------------------------------------------------------

SdkStatus SdkImageBase::SetImageDescription(SdkImageDescriptor* descriptor, int32_t length, void* text)
{
    if (length == 0) return sdk_status::kOk;
    if (length < 0 || static_cast<uint32_t>(length) > info_.descriptionLength) return sdk_status::kDescriptionTooLong;
    if (text == nullptr) return sdk_status::kInvalid;
    std::vector<uint8_t> head;
    uint32_t valid = 0;
    if (const SdkStatus status = ReadFileHead(head, kHeaderRewriteBytes, valid); status != 0) return status;
    const std::vector<uint8_t> before(head.begin(), head.begin() + valid);
    SdkTiffReader reader;
    uint32_t firstIfd = 0;
    if (const SdkStatus status = reader.CheckHeader(head.data(), valid, firstIfd); status != 0) return status;
    uint32_t offset = firstIfd;
    uint32_t textLength = static_cast<uint32_t>(length);
    if (const SdkStatus status =
            reader.ReplaceDescription(head.data(), valid, offset, textLength, static_cast<const char*>(text));
        status != 0)
        return status;
    if (!std::equal(before.begin(), before.end(), head.begin())) {
        if (const SdkStatus status = WriteEntry(head.data(), 0, valid); status != 0) return status;
    }
    const auto* bytes = static_cast<const char*>(text);
    std::vector<char> copy(bytes, bytes + length);
    copy.push_back('\0');
    description_.swap(copy);
    info_.descriptionLength = static_cast<uint32_t>(length);
    info_.description = description_.data();
    CopyTextsTo(descriptor);
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::SaveProcessParameters()
{
    ProcessParameters current;
    current.outputType = info_.outputType;
    current.whiteBalanceType = wbType_;
    current.neutral = wbNeutral_;
    current.rotation = static_cast<uint16_t>(std::max(RotationDegrees(), 0));
    current.window = outputWindow_;
    current.saturationMode = static_cast<uint8_t>(saturationMode_);
    const ProcessBlockBytes block = EncodeProcessBlock(current);
    if (block != storedParams_) {
        if (storedParamsPosition_ == 0) return sdk_status::kNoProcessBlock;
        std::vector<uint8_t> head;
        uint32_t valid = 0;
        if (const SdkStatus status = ReadFileHead(head, kHeaderRewriteBytes, valid); status != 0) return status;
        if (uint64_t{storedParamsPosition_} + block.size() > valid) return sdk_status::kFileCorrupt;
        std::copy(block.begin(), block.end(), head.begin() + storedParamsPosition_);
        if (const SdkStatus status = WriteEntry(head.data(), 0, valid); status != 0) return status;
        storedParams_ = block;
    }
    return WriteResolution();
}

SdkStatus SdkImageBase::ReadHeaderBytes(uint8_t* out, uint32_t offset, uint32_t length)
{
    if (out == nullptr) return sdk_status::kInvalid;
    if (uint64_t{offset} + length > kHeaderRewriteBytes) return sdk_status::kFileCorrupt;
    std::vector<uint8_t> head;
    uint32_t valid = 0;
    if (const SdkStatus status = ReadFileHead(head, kProbeBytes, valid); status != 0) return status;
    std::memcpy(out, head.data() + offset, length);
    return sdk_status::kOk;
}

SdkStatus SdkImageBase::WriteHeaderLongs(const uint32_t* values, uint32_t offset, uint32_t byteCount)
{
    if (values == nullptr && byteCount >= 4) return sdk_status::kInvalid;
    std::vector<uint8_t> head;
    uint32_t valid = 0;
    if (const SdkStatus status = ReadFileHead(head, jpegOffset_ + 8, valid); status != 0) return status;
    SdkTiffReader reader;
    uint32_t firstIfd = 0;
    const uint64_t tiffBytes = valid > jpegOffset_ ? valid - jpegOffset_ : 0;
    if (const SdkStatus status = reader.CheckHeader(head.data() + jpegOffset_, tiffBytes, firstIfd); status != 0)
        return status;
    std::vector<uint8_t> buffer;
    try {
        buffer.assign(byteCount, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kProcessingNoMemory;
    }
    for (uint32_t i = 0; i < byteCount / 4; ++i) reader.WriteLong(buffer.data() + 4 * size_t{i}, values[i]);
    const uint64_t at = uint64_t{jpegOffset_} + offset;
    if (at + byteCount > fileSize_) return sdk_status::kFileCorrupt;
    return WriteEntry(buffer.data(), at, byteCount);
}

}  // namespace TethrixSdk
