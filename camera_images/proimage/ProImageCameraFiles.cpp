// What the image asks of the camera's plug-in beyond pixels and settings: the camera texts, a
// click balance sampled around a point, an exposure table for levels, the white-balance file,
// and the quantisation tables of its JPEG exports.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "camera_images/export/JPEGQuantTables.h"
#include "camera_images/proimage/ProImage.h"
#include "camera_images/proimage/ProImageShared.h"
#include "foundation/File.h"
#include "foundation/OrxErrp.h"
#include "imaging/StImagePurgeableSetter.h"

namespace PictavelCore {
namespace {

constexpr const char* kSettingsOrigin = "ProImage::SetCameraSettings";
constexpr const char* kClickOrigin = "ProImage::CalculateClickBalance";
constexpr const char* kWhiteBalanceOrigin = "ProImage::WriteWhiteBalanceFile";
constexpr int32_t kPointOutside = 1717;
constexpr int32_t kMonochrome = 1718;
constexpr int32_t kSaturated = 1719;
constexpr int32_t kNotSampled = 1720;
constexpr int32_t kTooDark = 1732;
constexpr int32_t kBadFileName = 1818;
constexpr int32_t kWhiteBalanceNotWritten = 1724;
constexpr int32_t kNoWhiteBalanceSource = 1725;
constexpr int32_t kWhiteBalanceData = 7;
constexpr int32_t kBoxSide = 16;

template <class T>
T RequiredSetting(const std::optional<T>& value) {
    if (!value) ThrowOrxError(kSettingsOrigin, kProImageMissing, "ProImage");
    return *value;
}

// The box's first row or column: the point rounded up to even, 8 before it, inside the image.
int64_t BoxOrigin(int64_t point, int64_t size) {
    const int64_t origin = (point + 1) / 2 * 2 - kBoxSide / 2;
    if (origin < 0) return 0;
    return origin > size - kBoxSide ? size - kBoxSide : origin;
}

// A name of at most eight characters and the extension "WB" in either case.
bool IsWhiteBalanceFileName(const std::u16string& name) {
    const size_t dot = name.find(u'.');
    if (dot == std::u16string::npos || dot > 8 || name.size() - dot != 3) return false;
    const char16_t w = name[dot + 1];
    const char16_t b = name[dot + 2];
    return (w == u'W' || w == u'w') && (b == u'B' || b == u'b');
}

// The attribute types whose elements are four bytes, as an exposure table's are.
bool HasFourByteElements(int32_t type) {
    switch (type) {
        case QLNX_IMAGE_FLAG:
        case QLNX_IMAGE_INT32:
        case QLNX_IMAGE_INT32X3:
        case QLNX_IMAGE_FLOAT:
        case QLNX_IMAGE_ROTATION:
        case QLNX_IMAGE_FLOATX3:
            return true;
        default:
            return false;
    }
}

// Puts back the levels an exposure table was computed with, on every way out.
class KeptLevels {
public:
    KeptLevels(const PlugInAttributes& a, const std::vector<float>& levels, int32_t on)
        : attributes_(a), levels_(levels), on_(on) {}
    ~KeptLevels() {
        attributes_.Write(1957, QLNX_IMAGE_FLOATX3, 3, levels_.data());
        attributes_.WriteInt32(1960, QLNX_IMAGE_FLAG, on_);
    }
    KeptLevels(const KeptLevels&) = delete;
    KeptLevels& operator=(const KeptLevels&) = delete;

private:
    const PlugInAttributes& attributes_;
    std::vector<float> levels_;
    int32_t on_;
};

}  // namespace

void ProImage::SetCameraSettings() {
    const PlugInAttributes a = Attributes();
    const auto modelInfo = a.GetInfo(502);
    if (!modelInfo || modelInfo->count == 0) ThrowOrxError(kSettingsOrigin, kProImageMissing, "ProImage");
    cameraModel_ = RequiredSetting(a.ReadText(502));
    if (cameraModel_ == "TLX Pro ZETA") cameraModel_ = "TLX Pro Zeta";
    firmwareVersion_ = RequiredSetting(a.ReadText(503));
    imageNumber_ = RequiredSetting(a.ReadInt32(528));
    cameraSettingsText_ += RequiredSetting(a.ReadOptionalText(527));
}

// --- click balance -------------------------------------------------------------------------

Image::Triple16 ProImage::CalculateClickBalance(int32_t x, int32_t y) {
    if (!GetRotatedImageRect().Contains(x, y)) ThrowOrxError(kClickOrigin, kPointOutside, "ProImage");
    const std::vector<int32_t> modes = GetColorModes();
    if (std::find(modes.begin(), modes.end(), 0) == modes.end()) ThrowOrxError(kClickOrigin, kMonochrome, "ProImage");
    // The point in the image as the camera recorded it.
    const int64_t width = imageRect_.Width();
    const int64_t height = imageRect_.Height();
    int64_t ux = x;
    int64_t uy = y;
    switch (WholeDegrees(param_.rotation)) {
        case 90:
            ux = y, uy = height - x;
            break;
        case 180:
            ux = width - x, uy = height - y;
            break;
        case 270:
            ux = width - y, uy = x;
            break;
        default:
            break;
    }
    const auto x0 = static_cast<int32_t>(BoxOrigin(ux, width));
    const auto y0 = static_cast<int32_t>(BoxOrigin(uy, height));
    const QLNXRect box{y0, x0, y0 + kBoxSide, x0 + kBoxSide};

    const StImagePurgeableSetter notPurged(*this, false);
    if (const int32_t code = EnsureOpen()) ThrowOrxError(kClickOrigin, code, "ProImage");
    if (temperatureBody_ && IsBalanceTypeAvailable(6)) return SampleClickTemperature(box);
    return SampleClickBalance(box);
}

void ProImage::ThrowForSampleStatus(QLNXStatus status) {
    switch (status) {
        case QLNX_OK:
            return;
        case QLNX_BOX_OUTSIDE_IMAGE:
            ThrowOrxError(kClickOrigin, kSaturated, "ProImage");
        case QLNX_BOX_NOT_SAMPLEABLE:
            ThrowOrxError(kClickOrigin, kTooDark, "ProImage");
        default:
            ThrowOrxError(kClickOrigin, kNotSampled, "ProImage");
    }
}

Image::Triple16 ProImage::SampleClickBalance(const QLNXRect& box) {
    Triple16 triple{};
    int32_t count = 3;
    QLNXStatus status = QLNX_NOT_SUPPORTED;
    if (plugin_ && plugin_->QLNXSampleBalance)
        status = plugin_->QLNXSampleBalance(imageRef_, 0, &box, triple.data(), &count);
    // A plug-in that says it sampled but delivers fewer than three values sampled nothing.
    if (status == QLNX_OK && count != 3) status = QLNX_INVALID_VALUE;
    ThrowForSampleStatus(status);
    return triple;
}

// The sampled temperature, to the nearest 100 K, within the range of the click balance; it
// becomes the camera's temperature.
Image::Triple16 ProImage::SampleClickTemperature(const QLNXRect& box) {
    int32_t kelvin = 0;
    QLNXStatus status = QLNX_NOT_SUPPORTED;
    if (plugin_ && plugin_->QLNXSampleBalanceKelvin)
        status = plugin_->QLNXSampleBalanceKelvin(imageRef_, 0, &box, param_.lightingChoice, &kelvin);
    ThrowForSampleStatus(status);
    uint16_t low = 0, value = 0, high = 0;
    GetWhitePointRange(6, low, value, high);
    cameraTemperature_[0][1] = static_cast<int16_t>(RoundClickTemperature(kelvin, low, high));
    return {0, cameraTemperature_[0][1], 0};
}

uint16_t ProImage::RoundClickTemperature(int64_t kelvin, uint16_t low, uint16_t high) {
    const int64_t rounded = (kelvin + 50) / 100 * 100;
    return static_cast<uint16_t>(std::clamp<int64_t>(rounded, low, std::max(low, high)));
}

// --- exposure table ------------------------------------------------------------------------

bool ProImage::ComputeExposureTableFromLevels(const std::array<float, 3>& levels, int32_t entries, void* table) {
    try {
        if (!HasLevelLimits() || entries < 0 || (entries > 0 && !table)) return false;
        const PlugInAttributes a = Attributes();
        const auto keptLevels = a.ReadFloats(1957, 3);
        const auto keptOn = a.ReadInt32(1960);
        if (!keptLevels || !keptOn) return false;
        const KeptLevels restore(a, *keptLevels, *keptOn);
        if (a.Write(1957, QLNX_IMAGE_FLOATX3, 3, levels.data()) != QLNX_OK) return false;
        if (a.WriteInt32(1960, QLNX_IMAGE_FLAG, 1) != QLNX_OK) return false;
        const auto info = a.GetInfo(1965);
        if (!info || !HasFourByteElements(info->type) || !plugin_->QLNXGetAttributeValue) return false;
        int32_t count = entries;
        return plugin_->QLNXGetAttributeValue(imageRef_, 1965, &count, table) == QLNX_OK;
    } catch (...) {
        return false;
    }
}

// --- white-balance file --------------------------------------------------------------------

void ProImage::WriteWhiteBalanceFile(const FilePathSpec& target) {
    if (!IsWhiteBalanceFileName(target.GetWideName())) ThrowOrxError(kWhiteBalanceOrigin, kBadFileName, "ProImage");
    const StImagePurgeableSetter notPurged(*this, false);
    if (const int32_t code = EnsureOpen()) ThrowOrxError(kWhiteBalanceOrigin, code, "ProImage");
    int32_t source = 0;
    if (!GetWhiteBalanceSource(source)) ThrowOrxError(kWhiteBalanceOrigin, kNoWhiteBalanceSource, "ProImage");
    const PlugInAttributes a = Attributes();
    const auto info = a.GetInfo(1845);
    const auto data = info && info->count >= 0 ? a.ReadBytes(1845, info->count) : std::nullopt;
    if (!data || data->size() != static_cast<size_t>(info->count))
        ThrowOrxError(kWhiteBalanceOrigin, kWhiteBalanceNotWritten, "ProImage");
    File file(target);
    file.Open(File::kWriteUpdateBinary);
    // A file that did not receive every byte is no white-balance file: it goes.
    try {
        if (!data->empty()) file.Write(data->data(), 1, data->size());
        file.Close();
    } catch (...) {
        try {
            file.Close();
        } catch (...) {
        }
        try {
            file.Delete();
        } catch (...) {
        }
        ThrowOrxError(kWhiteBalanceOrigin, kWhiteBalanceNotWritten, "ProImage");
    }
}

bool ProImage::GetWhiteBalanceSource(int32_t& source) {
    source = kWhiteBalanceData;
    return true;
}

// --- JPEG tables ---------------------------------------------------------------------------

bool ProImage::GetJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t qualityKind, QuantTable& table,
                                 int32_t& quality) {
    if (PrepareJPEGQuantTable(chrominance, selector, qualityKind, table, quality)) return true;
    return JPEGQuantTables::Choose(chrominance, selector, qualityKind, table, quality);
}

bool ProImage::PrepareJPEGQuantTable(int32_t /*chrominance*/, int32_t /*selector*/, int32_t /*qualityKind*/,
                                     QuantTable& /*table*/, int32_t& /*quality*/) {
    return false;
}

}  // namespace PictavelCore
