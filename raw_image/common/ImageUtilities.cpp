#include "raw_image/common/ImageUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/ByteOrder.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

uint16_t TiffTypeSize(uint16_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 0;
    }
}

SdkStatus CopyToNewBuffer(const uint8_t* source, int32_t length, std::unique_ptr<uint8_t[]>& out, int32_t& outLength)
{
    outLength = 0;
    if (length <= 0) return sdk_status::kOk;
    out.reset(new (std::nothrow) uint8_t[static_cast<size_t>(length)]);
    if (!out) return sdk_status::kNoMemory;
    if (source) std::memcpy(out.get(), source, static_cast<size_t>(length));
    outLength = length;
    return sdk_status::kOk;
}

bool HighestBitIndex(int32_t value, int32_t& index)
{
    index = 0;
    if (value <= 0) return false;
    const auto bits = static_cast<uint32_t>(value);
    int32_t highest = 0;
    for (int32_t bit = 30; bit >= 0; --bit) {
        if (bits & (1u << bit)) {
            highest = bit;
            break;
        }
    }
    index = highest;
    return (bits & (bits - 1)) == 0;
}

SdkStatus RotateRect(SdkRect16& rect, int32_t frameWidth, int32_t frameHeight, float angle)
{
    if (!std::isfinite(angle) || std::fabs(angle) >= 1.0e6f) return sdk_status::kBadRotation;
    const auto degrees = static_cast<int32_t>(angle);
    const int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    const auto field = [](int32_t value) { return static_cast<uint16_t>(value); };
    switch (degrees) {
    case 0:
        return sdk_status::kOk;
    case 90:
    case -270:
        rect = {field(frameHeight - y - h), field(x), field(h), field(w)};
        return sdk_status::kOk;
    case 180:
    case -180:
        rect = {field(frameWidth - x - w), field(frameHeight - y - h), field(w), field(h)};
        return sdk_status::kOk;
    case 270:
    case -90:
        rect = {field(y), field(frameWidth - x - w), field(h), field(w)};
        return sdk_status::kOk;
    default:
        return sdk_status::kBadRotation;
    }
}

void PackNibbles(int32_t high, int32_t low, uint8_t& out)
{
    const unsigned h = std::min<unsigned>(static_cast<uint8_t>(high), 15u);
    const unsigned l = std::min<unsigned>(static_cast<uint8_t>(low), 15u);
    out = static_cast<uint8_t>(h * 16 + l);
}

void UnpackNibbles(uint8_t byte, uint8_t& high, uint8_t& low)
{
    high = static_cast<uint8_t>(byte >> 4);
    low = static_cast<uint8_t>(byte & 0x0F);
}

void SplitRgb8(uint16_t* red, uint16_t* green, uint16_t* blue, const uint8_t* source, size_t count, int32_t shift)
{
    for (size_t i = 0; i < count; ++i) {
        red[i] = static_cast<uint16_t>(source[3 * i] << shift);
        green[i] = static_cast<uint16_t>(source[3 * i + 1] << shift);
        blue[i] = static_cast<uint16_t>(source[3 * i + 2] << shift);
    }
}

void CopyPlaneRegion16(const uint16_t* plane, const SdkRect16& rect, size_t rowStride, uint16_t* destination)
{
    if (rect.height == 0 || rect.width == 0) return;
    const auto width = static_cast<size_t>(rect.width);
    for (int32_t row = 0; row < rect.height; ++row) {
        const uint16_t* from =
            plane + (static_cast<size_t>(rect.y) + static_cast<size_t>(row)) * rowStride + static_cast<size_t>(rect.x);
        std::memcpy(destination, from, width * sizeof(uint16_t));
        destination += width;
    }
}

int64_t DosDateTimeToTime(uint16_t dosDate, uint16_t dosTime, int64_t& out)
{
    std::tm parts{};
    parts.tm_mday = dosDate & 0x1F;
    parts.tm_mon = ((dosDate >> 5) & 0x0F) - 1;
    parts.tm_year = 1980 + (dosDate >> 9) - 1900;
    parts.tm_hour = dosTime >> 11;
    parts.tm_min = (dosTime >> 5) & 0x3F;
    parts.tm_sec = 2 * (dosTime & 0x1F);
    parts.tm_isdst = 0;
    out = static_cast<int64_t>(std::mktime(&parts));
    return out;
}

namespace {

// The decimal number at `offset` of a field of `count` bytes, up to its first non-digit.
int32_t ReadDecimalAt(const char* text, size_t count, size_t offset)
{
    int32_t number = 0;
    for (size_t i = offset; i < count && i < offset + 9; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

void ParseDateTimeText(const char* text, size_t count, SdkTimeFields& out)
{
    if (!text) count = 0;
    const int32_t year = ReadDecimalAt(text, count, 0);
    const int32_t month = ReadDecimalAt(text, count, 5);
    out.fields[0] = static_cast<int16_t>(ReadDecimalAt(text, count, 17));
    out.fields[1] = static_cast<int16_t>(ReadDecimalAt(text, count, 14));
    out.fields[2] = static_cast<int16_t>(ReadDecimalAt(text, count, 11));
    out.fields[3] = static_cast<int16_t>(ReadDecimalAt(text, count, 8));
    out.fields[4] = static_cast<int16_t>(month - 1);
    out.fields[5] = static_cast<int16_t>(year - 1900);
    out.fields[6] = out.fields[7] = out.fields[8] = -1;
}

SdkStatus MapImageError(SdkStatus status)
{
    if (status == sdk_status::kFileCorrupt || status == sdk_status::kNotTiff) return sdk_status::kJpegFileCorrupt;
    // The other file errors keep their low byte in the JPEG range.
    const int32_t code = ToCode(status);
    if (code >= ToCode(sdk_status::kFileNoMemory) && code <= ToCode(sdk_status::kNoSuchExtension))
        return FromCode(ToCode(sdk_status::kJpegFileErrorBase) + (code & 0xFF));
    return status;
}

void PutUInt16LE(uint16_t value, uint8_t* out) { Platform::StoreLittle16(out, value); }

void PutUInt16BE(uint16_t value, uint8_t* out) { Platform::StoreBig16(out, value); }

void ToLittleEndian16(uint16_t value, uint16_t& out)
{
    uint8_t bytes[2];
    Platform::StoreLittle16(bytes, value);
    out = Platform::LoadNative16(bytes);
}

void ToBigEndian16(uint16_t value, uint16_t& out)
{
    uint8_t bytes[2];
    Platform::StoreBig16(bytes, value);
    out = Platform::LoadNative16(bytes);
}

uint32_t ToLittleEndian32(uint32_t value)
{
    uint8_t bytes[4];
    Platform::StoreLittle32(bytes, value);
    return Platform::LoadNative32(bytes);
}

uint32_t ToBigEndian32(uint32_t value)
{
    uint8_t bytes[4];
    Platform::StoreBig32(bytes, value);
    return Platform::LoadNative32(bytes);
}

uint32_t FromBigEndian32(uint32_t word)
{
    uint8_t bytes[4];
    Platform::StoreNative32(bytes, word);
    return Platform::LoadBig32(bytes);
}

}  // namespace TethrixSdk
