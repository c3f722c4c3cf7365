// What the image reads from the plug-in at its first open.
#include <cctype>
#include <ctime>

#include "camera_images/proimage/ProImage.h"
#include "camera_images/proimage/ProImageShared.h"
#include "foundation/OrxErrp.h"
#include "platform/Clock.h"

namespace PictavelCore {
namespace {

constexpr const char* kOrigin = "ProImage::LoadAttributes";
constexpr const char* kIptcWarning = "WARNING: original IPTC data format was invalid.";
constexpr int32_t kIptcWarningDataSet = 1;

[[noreturn]] void Missing() { ThrowOrxError(kOrigin, kProImageMissing, "ProImage"); }

template <class T>
T Required(const std::optional<T>& value) {
    if (!value) Missing();
    return *value;
}

// A size of a level: the low 16 bits of the value, never 0.
int32_t RequiredSize(const PlugInAttributes& a, int32_t id) {
    const int32_t size = Required(a.ReadInt32(id)) & 0xFFFF;
    if (size == 0) Missing();
    return size;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool Digits(const std::string& text, size_t at, size_t count, int& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "YYYY:MM:DD HH:MM:SS" with every field in its range and a year of 1990 to 2099. The image's
// own date text writes a colon between date and time; it is read the same way.
bool ParseDate(const std::string& text, std::tm& tm) {
    if (text.size() < 19) return false;
    if (text[4] != ':' || text[7] != ':' || (text[10] != ' ' && text[10] != ':') || text[13] != ':' || text[16] != ':')
        return false;
    int year, month, day, hour, minute, second;
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
        !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second))
        return false;
    if (year < 1990 || year >= 2100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return false;
    tm = std::tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = 0;  // daylight saving time is taken as not in effect
    return true;
}

}  // namespace

void ProImage::LoadAttributes() {
    ReadDate();
    ReadGeometry();
    ReadIdentity();
    ReadTemperatureAndLastValues();
    ReloadAttributes();
    if (temperatureBody_) {
        uint16_t low = 0, value = 0, high = 0;
        GetWhitePointRange(cameraTemperature_[0][0], low, value, high);
        for (Triple16& triple : cameraTemperature_) {
            int32_t temperature = static_cast<uint16_t>(triple[1]);
            if (temperature > high) temperature = high;
            if (temperature < low) temperature = low;
            triple[1] = static_cast<int16_t>(temperature);
        }
    }
    ReadTextMetadata();
    ReadFileValue();
    ReadLevels();
    Attributes().WriteInt32(1952, QLNX_IMAGE_FLAG, 1);
    SetCameraSettings();
    openTime_ = static_cast<int32_t>(Platform::WallSeconds());
}

// The capture time from 525. A date that is not a valid date of 1990 to 2099 gives way to the
// image's own date text; an empty one leaves the capture time at 1.
void ProImage::ReadDate() {
    int32_t delivered = 0;
    const std::string text = Required(Attributes().ReadText(525, &delivered));
    if (delivered == 0) {
        captureTime_ = 1;
        return;
    }
    std::tm tm{};
    if (ParseDate(text, tm)) {
        dateText_ = text;
    } else if (!ParseDate(dateText_, tm)) {
        captureTime_ = 1;
        return;
    }
    captureTime_ = static_cast<int32_t>(std::mktime(&tm));
}

// Sizes of 0 would make empty rectangles and divide the resolutions by zero: they are refused.
void ProImage::ReadGeometry() {
    const PlugInAttributes a = Attributes();
    const int32_t width = RequiredSize(a, 401);
    const int32_t height = RequiredSize(a, 402);
    imageRect_ = PTRect(0, 0, width - 1, height - 1);
    reducedImagePresent_ = false;
    for (int32_t level : Required(a.ReadList(530)))
        if (level == 1) reducedImagePresent_ = true;
    reducedRect_ = PTRect();
    if (reducedImagePresent_) {
        const int32_t reducedWidth = RequiredSize(a, 403);
        const int32_t reducedHeight = RequiredSize(a, 404);
        reducedRect_ = PTRect(0, 0, reducedWidth - 1, reducedHeight - 1);
    }
    const int32_t thumbnailWidth = RequiredSize(a, 405);
    const int32_t thumbnailHeight = RequiredSize(a, 406);
    thumbnailRect_ = PTRect(0, 0, thumbnailWidth - 1, thumbnailHeight - 1);
    ComputeScale(thumbnailWidth, thumbnailHeight);
}

void ProImage::ReadIdentity() {
    const PlugInAttributes a = Attributes();
    cameraFileName_ = Required(a.ReadText(526));
    int32_t delivered = 0;
    const std::string serial = Required(a.ReadText(501, &delivered));
    if (delivered != 0) serialNumber_ = serial;
    param_.profileText = serialNumber_;
    markFlag_ = Required(a.ReadInt32(1921)) != 0;
}

void ProImage::ReadTemperatureAndLastValues() {
    const PlugInAttributes a = Attributes();
    const auto temperature = a.ReadTriple16(321);
    temperatureBody_ = temperature.has_value();
    cameraTemperature_[0] = cameraTemperature_[1] = temperature.value_or(Triple16{});

    hasLastValue_ = a.ReadInt32(1970).has_value();
    atCaptureLastValue_ = autoLastValue_ = hasLastValue_ ? 0 : -1;
    if (!hasLastValue_) return;
    if (const auto atCapture = a.ReadInt32(1971))
        atCaptureLastValue_ = *atCapture;
    else
        hasLastValue_ = false;
    if (const auto automatic = a.ReadInt32(1972))
        autoLastValue_ = *automatic;
    else
        hasLastValue_ = false;
}

void ProImage::ReadTextMetadata() {
    const PlugInAttributes a = Attributes();
    const auto iptc = a.GetInfo(1900);
    if (iptc && iptc->count > 0) {
        // A block beyond the 16-bit length of a record is refused like a malformed one, and
        // is not read at all: a record can hold no more.
        const bool fits = iptc->count <= int32_t(IPTCNAARecord2::kMaxCapacity);
        const auto block = fits ? Required(a.ReadBytes(1900, iptc->count)) : std::vector<uint8_t>();
        const bool taken = fits && iptcRecord_.SetBlock(block.data(), static_cast<uint16_t>(block.size()));
        if (!taken) {
            iptcRecord_.Init();
            iptcRecord_.AddDataSet(kIptcWarningDataSet, kIptcWarning,
                                   uint32_t(std::char_traits<char>::length(kIptcWarning)));
        }
    }
    comment_ = Required(a.ReadOptionalText(1905));
    imprintText_ = Required(a.ReadOptionalText(531));
    rightsText_ = Required(a.ReadOptionalText(524));
}

// 1953 steers the colour transform of renders: the value is kept and reset to 0 in the plug-in.
// Only a one-word value is read; any other is taken as 0 and left alone.
void ProImage::ReadFileValue() {
    const PlugInAttributes a = Attributes();
    fileValue_ = 0;
    const auto info = a.GetInfo(1953);
    if (!info || info->count <= 0) return;
    if (info->type != QLNX_IMAGE_FLAG && info->type != QLNX_IMAGE_INT32 && info->type != QLNX_IMAGE_ROTATION) return;
    fileValue_ = a.ReadInt32(1953).value_or(0);
    if (fileValue_ != 0) a.WriteInt32(1953, info->type, 0);
}

void ProImage::ReadLevels() {
    const PlugInAttributes a = Attributes();
    levelsOffered_ = false;
    const auto value = a.ReadInt32(1959);
    if (value) levelValue_ = *value;
    const auto limits = a.ReadInt32s(1958, 3);
    if (limits) levelLimits_ = {(*limits)[0], (*limits)[1], (*limits)[2]};
    const auto gap = a.ReadFloat(1961);
    levelGap_ = gap.value_or(0.01f);
    const auto on = a.ReadInt32(1960);
    const auto levels = a.ReadFloats(1957, 3);
    levelsOffered_ = value && limits && gap && on && levels;
}

}  // namespace PictavelCore
