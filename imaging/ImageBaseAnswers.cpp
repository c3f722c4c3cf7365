// The answers of the image table that the base class gives on its own: members, constants
// and empty lists. Concrete images override what they know better.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "imaging/GrayscaleLooks.h"
#include "imaging/Image.h"
#include "imaging/PTErrorCodes.h"

namespace PictavelCore {

namespace {

const std::vector<int32_t> kFourZeros = {0, 0, 0, 0};

bool HasValue(const std::vector<int32_t>& values, int32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

std::string Image::GetLightingProfileID(int32_t /*lighting*/) { return std::string(); }
std::string Image::GetLookProfileID(const std::string& /*look*/) { return std::string(); }
std::string Image::GetOutputProfileID(int32_t /*output*/) { return std::string(); }
FilePathSpec Image::GetPath() { return path_; }
std::vector<FilePathSpec> Image::GetSounds() { return sounds_; }
int32_t Image::GetSoundCount() { return int32_t(sounds_.size()); }

std::string& Image::GetFileName(std::string& name) {
    name = path_.GetName();
    return name;
}

std::string Image::GetDateText() { return dateText_; }

void Image::UpdateDateText() {
    if (captureTime_ == 0) return;
    const time_t time = captureTime_;
    struct tm local {};
    if (!localtime_r(&time, &local)) return;
    char text[96];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d:%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    dateText_ = text;
}

std::string Image::GetCameraModel() { return cameraModel_; }
std::string Image::GetCameraText() { return make_; }
std::string Image::GetFirmwareVersion() { return firmwareVersion_; }
int32_t Image::GetImageNumber() { return imageNumber_; }
bool Image::IsOpen() { return open_; }
bool Image::GetMarkFlag() { return markFlag_; }
int32_t Image::GetOpenTime() { return openTime_; }
IPTCNAARecord2& Image::GetIPTCRecord() { return iptcRecord_; }
bool Image::IsModified() { return modified_; }
void Image::SetModified(bool modified) { modified_ = modified; }
bool Image::CanSharpen() { return false; }
std::vector<int32_t> Image::GetSettingValues() { return {}; }
std::vector<int32_t> Image::GetPercentBValues() { return kFourZeros; }
std::vector<int32_t> Image::GetPercentBAltValues() { return kFourZeros; }
std::vector<int32_t> Image::GetPercentCValues() { return kFourZeros; }
std::vector<int32_t> Image::GetSpareValues() { return kFourZeros; }

void Image::GetPercentARange(int32_t& low, int32_t& high) { low = high = 0; }

void Image::GetPercentBSteps(int32_t /*settingValue*/, int32_t& first, int32_t& last) { first = last = 0; }

bool Image::HasRealSetting() { return false; }

void Image::GetExposureRange(float& low, float& high) { low = high = 0.0f; }

void Image::GetLastValueRange(int32_t& low, int32_t& high) { low = high = 0; }

void Image::GetWhitePointRange(int16_t /*type*/, uint16_t& low, uint16_t& value, uint16_t& high) {
    low = value = high = 0;
}

bool Image::IsColor() { return false; }
bool Image::HasLightingTriples() { return lightingTriplesRead_; }

void Image::GetLightingTripleRange(int16_t& low, int16_t& middle, int16_t& high) {
    low = lightingTripleRange_[0];
    middle = lightingTripleRange_[1];
    high = lightingTripleRange_[2];
}

bool Image::HasLevelLimits() { return levelsOffered_; }
Image::Triple32 Image::GetLevelLimits() { return levelLimits_; }
int32_t Image::GetLevelValue() { return levelValue_; }
float Image::GetLevelGap() { return levelGap_; }

bool Image::ComputeExposureTableFromLevels(const std::array<float, 3>& /*levels*/, int32_t /*entries*/,
                                           void* /*table*/) {
    return false;
}

std::vector<int32_t> Image::GetAvailableLightings() { return {}; }
std::vector<int32_t> Image::GetBalanceModes() { return {}; }
bool Image::SupportsLightingFour() { return false; }
bool Image::IsReadOnly() { return path_.IsReadOnly(); }
bool Image::SupportsOptionA() { return false; }
bool Image::SupportsOptionB() { return false; }
bool Image::HasOption() { return true; }
bool Image::GetOptionFlag() { return autoRealSettingInRange_; }
bool Image::CanRenderGrayscale() { return HasValue(GetColorModes(), 2); }
bool Image::CanRotate() { return true; }
bool Image::SupportsOptionC() { return false; }
std::vector<int32_t> Image::GetColorModes() { return {}; }
std::vector<std::string> Image::GetLookNames() { return {}; }
bool Image::IsPurgeable() { return purgeable_; }
void Image::SetPurgeable(bool purgeable) { purgeable_ = purgeable; }
bool Image::IsOpenRefused() { return openRefused_; }
void Image::SetOpenRefused(bool refused) { openRefused_ = refused; }
bool Image::HasWhitePoint() { return temperatureBody_; }
bool Image::HasLastValue() { return hasLastValue_; }
bool Image::IsClickBalanceAvailable() { return false; }
bool Image::IsCustomBalanceAvailable() { return false; }
std::map<int32_t, PTRect> Image::GetResolutions() { return {}; }
int32_t Image::GetKind() { return kind_; }
int32_t Image::GetOptionValue() { return 0; }
std::string Image::GetColorSpaceName() { return colorSpaceName_; }

ExportImagePtr Image::CreateExportImage(int32_t /*format*/, ImageRendering* /*rendering*/,
                                        const FilePathSpec& /*target*/, PixelArray* /*output*/, void* /*unused*/) {
    return ExportImagePtr();
}

void Image::GetImageRectangleFromCameraSDK(int32_t /*level*/, const ImageProcessParam& /*param*/,
                                           const QLNXRect* /*rect*/, int32_t /*rotation*/, PlaneLayout& /*layout*/,
                                           int32_t /*pixelType*/, int32_t /*subsample*/,
                                           ProgressAccumulator* /*accumulator*/) {
    throw kPTNotSupported;
}

int32_t Image::SetParmsInImageForLinearRendering(const ImageProcessParam& /*param*/) { throw kPTNotSupported; }

void Image::AfterRender() {}
PTRect Image::GetRotatedImageRect() { return PTRect(); }
PTRect Image::GetImageRect() { return PTRect(); }
PTRect Image::GetRotatedThumbnailRect() { return PTRect(); }
PTRect Image::GetThumbnailRect() { return PTRect(); }
int32_t Image::GetChannelCount() { return 0; }
int32_t Image::GetBytesPerSample() { return 0; }
Image::Triple16 Image::CalculateClickBalance(int32_t /*x*/, int32_t /*y*/) { return Triple16{}; }
std::string Image::GetCameraSettingsText() { return cameraSettingsText_; }
std::string Image::GetImprintText() { return imprintText_; }
std::string Image::GetComment() { return std::string(); }
int32_t Image::GetMaxCommentLength() { return 0; }
void Image::SetComment(const std::string& /*comment*/) {}
void Image::SetOptionValue(int32_t /*value*/) {}

// Whether the colour modes offer linear rendering; for linear rendering itself a grayscale
// look counts only on an image that offers no colour mode.
bool Image::CheckColorMode(const ImageProcessParam& param, int32_t mode) {
    const std::vector<int32_t> modes = GetColorModes();
    if (!HasValue(modes, 1)) return false;
    if (mode != 1 || !IsGrayscaleLookName(param.lookName)) return true;
    return !HasValue(modes, 0);
}

void Image::ReloadAttributes() {}
void Image::WriteAllMetaDataToFile() {}
void Image::WriteWhiteBalanceFile(const FilePathSpec& /*target*/) {}

bool Image::GetWhiteBalanceSource(int32_t& source) {
    source = 0;
    return false;
}

std::string Image::GetSerialNumber() { return serialNumber_; }
float Image::GetScale() { return scale_; }
std::vector<int32_t> Image::GetOutputIntents() { return {}; }

bool Image::TestResolutions() {
    if (GetResolutions().size() > 1) return true;
    return !GetSettingValues().empty() && CanSharpen();
}

bool Image::IsRendering() { return rendering_; }
OrxRef<ColorTransform> Image::GetRenderTransform(const ImageProcessParam& /*param*/, int32_t /*tag*/,
                                                 int32_t /*purpose*/) {
    return OrxRef<ColorTransform>();
}

void Image::GetSettingTriple(int32_t kind, Triple32& triple) {
    switch (kind) {
        case 0:
            triple = sharpenTriples_[0];
            break;
        case 1:
            triple = sharpenTriples_[1];
            break;
        case 3:
            triple = sharpenTriples_[3];
            break;
        default:
            triple = sharpenTriples_[2];
            break;
    }
}

bool Image::IsBalanceTypeAvailable(int32_t /*type*/) { return false; }
int32_t Image::StepFromPercent(int32_t /*settingValue*/, int32_t percent) { return percent; }
int32_t Image::PercentFromStep(int32_t /*settingValue*/, int32_t step) { return step; }
bool Image::HasSeveralExposureEntries() { return false; }
bool Image::HasAuxFlag() { return true; }
void Image::WriteProcessParamsToFile() {}
void Image::SetCameraSettings() {}
void Image::SetRendering(bool rendering) { rendering_ = rendering; }

}  // namespace PictavelCore
