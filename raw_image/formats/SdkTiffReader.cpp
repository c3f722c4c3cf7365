#include "raw_image/formats/SdkTiffReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "camera_sdk/status/SdkStatus.h"
#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"
#include "raw_image/formats/SdkLookTable.h"
#include "raw_image/formats/SdkTiffHeader.h"

namespace {

constexpr uint32_t kMinEntries = 9;
constexpr uint32_t kMaxEntries = 512;
constexpr uint32_t kLinkLimit = 1000000;
constexpr int32_t kMaxVisitedIfds = 16;
constexpr uint32_t kMaxSubIfds = 5;

int16_t Low16(uint32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

}  // namespace

void SdkTiffReader::Reset()
{
    bigEndian_ = 0;
    tag_ = 0;
    type_ = 0;
    count_ = 0;
    value_ = 0;
}

void SdkTiffReader::ResetHeader(SdkTiffHeader& header)
{
    std::memset(&header, 0, sizeof header);
    header.ExposureBiasValue = -9999.0f;
    header.MeteringMode = -9999;
    header.Flash = -9999;
    header.ExposureProgram = -9999;
    header.FNumber = -9999.0f;
    header.ExposureTimeNum = -9999;
    header.ExposureTimeDen = 1;
    header.ExposureIndex = -9999.0f;
    header.FocalLength = -9999.0f;
    header.SubjectDistance = -9999.0f;
    header.Value1002 = -9999;
    header.Text1009Offset = -9999;
    header.Short1010 = -9999;
    header.Float1011 = -9999.0f;
    header.Short1012 = -9999;
    header.Short1013 = -9999;
    header.Data1026Offset = -9999;
    header.CFAPattern = -9999;
    header.Value3693 = -9999;
}

void SdkTiffReader::SetWindow(const uint8_t* base, size_t length)
{
    base_ = base;
    length_ = base ? length : 0;
}

bool SdkTiffReader::Fits(uint64_t position, uint64_t bytes) const
{
    return position <= length_ && bytes <= length_ - position;
}

uint16_t SdkTiffReader::ReadShort(uint64_t position)
{
    if (!Fits(position, 2)) {
        status_ = sdk_status::kBeyondHeader;
        return 0;
    }
    return platform::Load16(base_ + position, Order());
}

uint32_t SdkTiffReader::ReadLong(uint64_t position)
{
    if (!Fits(position, 4)) {
        status_ = sdk_status::kBeyondHeader;
        return 0;
    }
    return platform::Load32(base_ + position, Order());
}

void SdkTiffReader::WriteLong(uint8_t* destination, uint32_t value) const
{
    if (!destination)
        return;
    platform::Store32(destination, value, Order());
}

void SdkTiffReader::ReadEntryAt(uint64_t position)
{
    tag_ = ReadShort(position);
    type_ = ReadShort(position + 2);
    count_ = ReadLong(position + 4);
    if ((type_ == kShort || type_ == kSShort) && count_ == 1)
        value_ = ReadShort(position + 8);
    else
        value_ = ReadLong(position + 8);
}

SdkStatus SdkTiffReader::CheckHeader(const uint8_t* base, size_t length, uint32_t& firstIfd)
{
    SetWindow(base, length);
    if (!base || length < 8)
        return sdk_status::kBeyondHeader;
    if (std::memcmp(base, "MM\0*", 4) == 0)
        bigEndian_ = 1;
    else if (std::memcmp(base, "II*\0", 4) == 0)
        bigEndian_ = 0;
    else
        return sdk_status::kNotTiff;
    firstIfd = ReadLong(4);
    return firstIfd == 0 ? sdk_status::kNotTiff : sdk_status::kOk;
}

// ---- value readers -----------------------------------------------------------------

SdkStatus SdkTiffReader::ReadAscii(char* destination, uint32_t& count, uint32_t maximum, uint64_t entryPosition)
{
    const uint32_t original = count;
    if (original == 0) {
        destination[0] = '\0';
        count = 1;
        return sdk_status::kOk;
    }
    count = std::min(count, maximum);
    const uint64_t from = original <= 4 ? entryPosition + 8 : value_;
    if (!Fits(from, count)) {
        status_ = sdk_status::kBeyondHeader;
        return status_;
    }
    std::memcpy(destination, base_ + from, count);
    return sdk_status::kOk;
}

SdkStatus SdkTiffReader::ReadShorts(uint16_t* destination, uint32_t& count, uint32_t maximum)
{
    if (count < 2) {
        destination[0] = static_cast<uint16_t>(value_);
        return sdk_status::kOk;
    }
    count = std::min(count, maximum);
    for (uint32_t i = 0; i < count && status_ == 0; ++i)
        destination[i] = ReadShort(uint64_t{value_} + 2 * uint64_t{i});
    return status_;
}

SdkStatus SdkTiffReader::ReadLongs(uint32_t* destination, uint32_t& count, uint32_t maximum)
{
    if (count < 2) {
        destination[0] = value_;
        return sdk_status::kOk;
    }
    count = std::min(count, maximum);
    for (uint32_t i = 0; i < count && status_ == 0; ++i)
        destination[i] = ReadLong(uint64_t{value_} + 4 * uint64_t{i});
    return status_;
}

SdkStatus SdkTiffReader::ReadRationalPairs(int32_t* destination, uint32_t& count, uint32_t maximum)
{
    count = std::min(count, maximum);
    SdkStatus result = sdk_status::kOk;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t{value_} + 8 * uint64_t{i};
        const auto numerator = static_cast<int32_t>(ReadLong(at));
        const auto denominator = static_cast<int32_t>(ReadLong(at + 4));
        if (status_ != 0)
            return status_;
        if (denominator == 0) {
            destination[2 * i] = 0;
            destination[2 * i + 1] = 1;
            result = sdk_status::kZeroDenominator;
        } else {
            destination[2 * i] = numerator;
            destination[2 * i + 1] = denominator;
        }
    }
    return result;
}

SdkStatus SdkTiffReader::ReadRationalFloats(float* destination, uint32_t& count, uint32_t maximum)
{
    count = std::min(count, maximum);
    SdkStatus result = sdk_status::kOk;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t{value_} + 8 * uint64_t{i};
        const auto numerator = static_cast<int32_t>(ReadLong(at));
        const auto denominator = static_cast<int32_t>(ReadLong(at + 4));
        if (status_ != 0)
            return status_;
        if (denominator == 0) {
            destination[i] = 0.0f;
            result = sdk_status::kZeroDenominator;
        } else {
            destination[i] = static_cast<float>(numerator) / static_cast<float>(denominator);
        }
    }
    return result;
}

SdkStatus SdkTiffReader::ReadRationalBlock(int32_t* destination, uint32_t rationals)
{
    if (!Fits(value_, 8 * uint64_t{rationals})) {
        status_ = sdk_status::kBeyondHeader;
        return status_;
    }
    for (uint32_t i = 0; i < 2 * rationals; ++i) {
        destination[i] = static_cast<int32_t>(ReadLong(uint64_t{value_} + 4 * uint64_t{i}));
        if (i % 2 == 1 && destination[i] == 0) {
            destination[i] = 1;
            return sdk_status::kZeroDenominator;
        }
    }
    return sdk_status::kOk;
}

float SdkTiffReader::FirstRationalAsFloat(SdkStatus& result)
{
    float value = 0.0f;
    uint32_t count = std::min<uint32_t>(count_, 1);
    result = ReadRationalFloats(&value, count, 1);
    return value;
}

// ---- IFD walk ------------------------------------------------------------------------

SdkStatus SdkTiffReader::CheckFileVersion(uint32_t modelOffset)
{
    const uint64_t trailer = uint64_t{modelOffset} + 16;
    if (!Fits(trailer, 16))
        return sdk_status::kOk;
    char copy[16];
    for (int i = 0; i < 16; ++i)
        copy[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(base_[trailer + i])));
    if (std::memcmp(copy, "FILE VERSION", 12) != 0)
        return sdk_status::kOk;
    uint16_t version = 0;
    for (int i = 13; i < 16 && copy[i] >= '0' && copy[i] <= '9'; ++i)
        version = static_cast<uint16_t>(version * 10 + (copy[i] - '0'));
    return version > 3 ? sdk_status::kNewerFileVersion : sdk_status::kOk;
}

SdkStatus SdkTiffReader::ParseIfd(const uint8_t* base, size_t length, uint32_t ifdOffset, SdkTiffHeader& header,
                                  SdkResolutionInfo* resolution, SdkLookTable* looks, bool limitLink)
{
    status_ = 0;
    SetWindow(base, length);
    if (uint64_t{ifdOffset} >= length_)
        return sdk_status::kBeyondHeader;
    ResetHeader(header);
    header.BigEndian = bigEndian_;
    const uint32_t entries = ReadShort(ifdOffset);
    header.EntryCount = static_cast<uint16_t>(entries);
    if (status_ != 0 || !Fits(uint64_t{ifdOffset} + 2, uint64_t{kTiffEntryBytes} * entries))
        return sdk_status::kBeyondHeader;
    if (entries > kMaxEntries || entries < kMinEntries)
        return sdk_status::kFileCorrupt;
    header.NextIfdOffset = ReadLong(uint64_t{ifdOffset} + 2 + uint64_t{kTiffEntryBytes} * entries);
    if (limitLink && header.NextIfdOffset > kLinkLimit)
        return sdk_status::kFileCorrupt;

    uint32_t code = sdk_status::kOk;
    uint32_t previousTag = 0;
    for (uint32_t k = 0; k < entries && code == 0 && status_ == 0; ++k) {
        const uint64_t position = uint64_t{ifdOffset} + 2 + uint64_t{kTiffEntryBytes} * k;
        ReadEntryAt(position);
        if (status_ != 0)
            break;
        if (tag_ <= previousTag)
            header.TagsUnordered = 1;
        previousTag = tag_;
        code = HandleEntry(position, header, resolution, looks);
    }
    return code != 0 ? code : status_;
}

SdkStatus SdkTiffReader::HandleEntry(uint64_t entryPosition, SdkTiffHeader& h, SdkResolutionInfo* resolution,
                                     SdkLookTable* looks)
{
    const auto position = static_cast<uint32_t>(entryPosition);
    uint32_t count = count_;
    SdkStatus result = sdk_status::kOk;
    switch (tag_) {
    case 254:
        if (type_ == kLong)
            h.NewSubfileType = value_;
        return 0;
    case 256: h.ImageWidth = value_; return 0;
    case 257: h.ImageLength = value_; return 0;
    case 258:
        return type_ == kShort ? ReadShorts(h.BitsPerSample, count, 5) : 0;
    case 259:
        if (type_ == kShort)
            h.Compression = static_cast<uint16_t>(value_);
        return 0;
    case 262:
        if (type_ == kShort)
            h.PhotometricInterpretation = static_cast<uint16_t>(value_);
        return 0;
    case 270:
        if (type_ != kAscii)
            return 0;
        result = ReadAscii(h.ImageDescription, count, 512, entryPosition);
        h.ImageDescriptionCount = count;
        h.ImageDescriptionOffset = value_;
        return result;
    case 271:
        return type_ == kAscii ? ReadAscii(h.Make, count, 16, entryPosition) : 0;
    case 272:
        if (type_ != kAscii)
            return 0;
        result = ReadAscii(h.Model, count, 16, entryPosition);
        h.ModelCount = count;
        if (result == 0 && count_ > 4)
            result = CheckFileVersion(value_);
        return result;
    case 273:
        return type_ == kLong ? ReadLongs(h.StripOffsets, count, 5) : 0;
    case 277:
        if (type_ == kShort)
            h.SamplesPerPixel = static_cast<uint16_t>(value_);
        return 0;
    case 278:
        if (type_ == kLong)
            h.RowsPerStrip = value_;
        return 0;
    case 279:
        return type_ == kLong ? ReadLongs(h.StripByteCounts, count, 5) : 0;
    case 280:
        if (type_ == kShort)
            h.MinSampleValue = static_cast<uint16_t>(value_);
        return 0;
    case 281:
        if (type_ == kShort)
            h.MaxSampleValue = static_cast<uint16_t>(value_);
        return 0;
    case 282:
    case 283:
        if (!resolution)
            return 0;
        count = std::min<uint32_t>(count, 1);
        if (tag_ == 282) {
            resolution->XResolutionOffset = value_;
            return ReadRationalPairs(resolution->XResolution, count, 1);
        }
        resolution->YResolutionOffset = value_;
        return ReadRationalPairs(resolution->YResolution, count, 1);
    case 284:
        if (type_ == kShort)
            h.PlanarConfiguration = static_cast<uint16_t>(value_);
        return 0;
    case 290:
        if (type_ == kShort)
            h.GrayResponseUnit = static_cast<uint16_t>(value_);
        return 0;
    case 291:
        if (type_ == kShort) {
            h.GrayResponseCurveOffset = value_;
            h.GrayResponseCurveCount = count_;
        }
        return 0;
    case 296:
        if (resolution) {
            resolution->ResolutionUnit = value_;
            resolution->ResolutionUnitPos = position + 8;
        }
        return 0;
    case 305:
        if (type_ != kAscii)
            return 0;
        result = ReadAscii(h.Software, count, 20, entryPosition);
        h.SoftwareCount = count;
        return result;
    case 306:
        return type_ == kAscii ? ReadAscii(h.DateTime, count, 20, entryPosition) : 0;
    case 315:
        return type_ == kAscii ? ReadAscii(h.Artist, count, 32, entryPosition) : 0;
    case 330:
        return type_ == kLong ? ReadLongs(h.SubIFDs, count, kMaxSubIfds) : 0;
    case 33405:
        if (type_ != kAscii)
            return 0;
        result = ReadAscii(h.Model2, count, 20, entryPosition);
        h.Model2Count = count;
        return result;
    case 33422: {
        if (Fits(entryPosition + 8, 4))
            std::memcpy(&h.CFAPattern, base_ + entryPosition + 8, 4);
        return 0;
    }
    case 33424: h.MakerIfdOffset = value_; return 0;
    case 33434: {
        int32_t pair[2] = {h.ExposureTimeNum, h.ExposureTimeDen};
        count = std::min<uint32_t>(count, 1);
        result = ReadRationalPairs(pair, count, 1);
        h.ExposureTimeNum = pair[0];
        h.ExposureTimeDen = pair[1];
        return result;
    }
    case 33437: h.FNumber = FirstRationalAsFloat(result); return result;
    case 33723: {
        h.IptcOffset = value_;
        const uint64_t bytes = uint64_t{count_} * TiffTypeSize(type_);
        h.IptcLength = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
        h.IptcEntryPos = position;
        return 0;
    }
    case 34850: h.ExposureProgram = Low16(value_); return 0;
    case 37380: h.ExposureBiasValue = FirstRationalAsFloat(result); return result;
    case 37382: h.SubjectDistance = FirstRationalAsFloat(result); return result;
    case 37383: h.MeteringMode = Low16(value_); return 0;
    case 37385: h.Flash = Low16(value_); return 0;
    case 37386: h.FocalLength = FirstRationalAsFloat(result); return result;
    case 37393: h.ImageNumber = value_; return 0;
    case 37397: h.ExposureIndex = FirstRationalAsFloat(result); return result;
    case 37399: h.SensingMethodEntryPos = position; return 0;
    case 65535: {
        if (type_ != kUndefined)
            return 0;
        char block[64] = {};
        result = ReadAscii(block, count, 64, entryPosition);
        if (result == 0)
            std::memcpy(h.Block65535, block, sizeof block);
        h.Block1021Offset = value_ + 40;
        h.Block1021Count = 0;
        return result;
    }
    default:
        break;
    }
    return HandleMakerEntry(entryPosition, h, looks);
}

SdkStatus SdkTiffReader::HandleMakerEntry(uint64_t entryPosition, SdkTiffHeader& h, SdkLookTable* looks)
{
    uint32_t count = count_;
    SdkStatus result = sdk_status::kOk;
    const uint32_t tag = tag_;
    if (tag >= 2020 && tag <= 2025)
        return ReadNineRationals(h.Matrix2020[tag - 2020]);
    if (tag >= 2010 && tag <= 2014)
        return ReadNineRationals(h.Matrix2010[tag - 2010]);
    if (tag >= 2000 && tag <= 2003)
        return ReadNineRationals(h.Matrix2000[tag - 2000]);
    if (tag == 3620 || tag == 3630 || tag == 3640 || tag == 3650)
        return ReadNineRationals(h.Matrix2000[(tag - 3620) / 10]);
    if (tag == 3621 || tag == 3631 || tag == 3641 || tag == 3651)
        return ReadNineRationals(h.Matrix3621[(tag - 3621) / 10]);
    if (tag >= 2120 && tag <= 2125) {
        if (tag == 2120)
            h.Triple2120Offset = value_;
        return ReadThreeRationals(h.Triple2120[tag - 2120]);
    }
    if (tag >= 1005 && tag <= 1008) {
        h.Value1005[tag - 1005] = value_;
        return 0;
    }
    if (tag >= 2200 && tag <= 2204) {
        h.Floats2200[tag - 2200] = FirstRationalAsFloat(result);
        return result;
    }
    if (tag >= 2320 && tag <= 2323)
        return ReadRationalFloats(h.Floats2320[tag - 2320], count, 2);
    if (tag == 3610) {
        h.Data2341Offset = value_;
        h.Data2341Count = count_;
    } else if (tag == 3611) {
        h.Data3611Offset = value_;
        h.Data3611Count = count_;
    }
    if ((tag >= 3610 && tag <= 3619) || tag == 3660 || (tag >= 3670 && tag <= 3679))
        return HandleLookEntry(looks);

    switch (tag) {
    case 1001:
        if (type_ == kAscii) {
            h.Text1001 = count_ <= 4 ? static_cast<uint32_t>(entryPosition + 8) : value_;
            h.Text1001Count = count_;
        }
        return 0;
    case 1002:
        h.Value1002 = static_cast<int32_t>(value_);
        h.Value1002Pos = static_cast<uint32_t>(entryPosition + 8);
        return 0;
    case 1003: h.Value1003 = value_; return 0;
    case 1004: h.Value1004 = value_; return 0;
    case 1009:
        h.Text1009Count = count_;
        h.Text1009Offset = static_cast<int32_t>(value_);
        return 0;
    case 1010: h.Short1010 = Low16(value_); return 0;
    case 1011: h.Float1011 = FirstRationalAsFloat(result); return result;
    case 1012: h.Short1012 = Low16(value_); return 0;
    case 1013: h.Short1013 = Low16(value_); return 0;
    case 1018: h.Short1018 = Low16(value_); return 0;
    case 1020:
        if (type_ == kShort)
            h.Short1020 = Low16(value_);
        return 0;
    case 1021:
        h.Block1021Count = count_;
        h.Block1021Offset = value_;
        return 0;
    case 1022: h.Value1022 = value_; return 0;
    case 1023: h.Value1023 = value_; return 0;
    case 1026:
        h.Data1026Count = count_;
        h.Data1026Offset = static_cast<int32_t>(value_);
        return 0;
    case 1033:
        return ReadRationalFloats(h.Floats1033, count, 8);
    case 1036: {
        uint16_t values[3] = {};
        count = 3;
        result = ReadShorts(values, count, 3);
        for (int i = 0; i < 3; ++i)
            h.Shorts1036[i] = static_cast<int16_t>(values[i]);
        return result;
    }
    case 1039:
        if (type_ == kSShort) {
            h.Data1039Count = count_;
            h.Data1039Value = value_;
        }
        return 0;
    case 1040:
        if (type_ == kSShort) {
            h.Data1040Count = count_;
            h.Data1040Value = value_;
        }
        return 0;
    case 2004: return ReadNineRationals(h.Matrix2004);
    case 2300: return ReadNineRationals(h.Matrix2300);
    case 2340: return ReadNineRationals(h.Matrix2340);
    case 2301:
        if (type_ == kShort) {
            h.Data2301Offset = value_;
            h.Data2301Count = count_;
        }
        return 0;
    case 2305:
        h.Data2305Count = count_;
        h.Data2305Offset = value_;
        return 0;
    case 2306: h.Float2306 = FirstRationalAsFloat(result); return result;
    case 2310:
        if (type_ == kShort)
            h.Short2310 = Low16(value_);
        return 0;
    case 2311:
        h.Data2311Count = count_;
        h.Data2311Offset = value_;
        return 0;
    case 2313: h.Value2313 = value_; return 0;
    case 2315:
        if (type_ == kShort) {
            h.Data2315Count = count_;
            h.Data2315Value = value_;
        }
        return 0;
    case 2317:
        if (type_ == kShort) {
            h.Data2317Count = count_;
            h.Data2317Value = value_;
        }
        return 0;
    case 2318: h.Float2318 = FirstRationalAsFloat(result); return result;
    case 2319:
        if (type_ == kShort)
            h.Short2319 = Low16(value_);
        return 0;
    case 2330:
        if (type_ == kSShort)
            h.Short2330 = Low16(value_);
        return 0;
    case 2331: {
        if (type_ != kRational)
            return 0;
        uint32_t values[2] = {};
        count = std::min<uint32_t>(count_, 1) * 2;
        result = ReadLongs(values, count, 2);
        h.Rational2331[0] = static_cast<int32_t>(values[0]);
        h.Rational2331[1] = static_cast<int32_t>(values[1]);
        return result;
    }
    case 2341:
        h.Data2341Offset = value_;
        h.Data2341Count = count_;
        return 0;
    case 2350:
        h.Has2350 = 1;
        if (type_ == kShort)
            h.Value2350 = value_;
        return 0;
    case 2351: {
        if (type_ != kSShort)
            return 0;
        uint16_t values[25] = {};
        result = ReadShorts(values, count, 25);
        for (uint32_t i = 0; i < 25; ++i)
            h.Shorts2351[i] = static_cast<int16_t>(values[i]);
        return result;
    }
    case 2352: case 2353: case 2354: case 2356: case 2357: {
        if (type_ != kShort)
            return 0;
        uint32_t* fields[] = {&h.Value2352, &h.Value2353, &h.Value2354, nullptr, &h.Value2356, &h.Value2357};
        *fields[tag - 2352] = value_;
        return 0;
    }
    case 2355: {
        if (type_ != kShort)
            return 0;
        uint16_t values[3] = {};
        result = ReadShorts(values, count, 3);
        for (int i = 0; i < 3; ++i)
            h.Shorts2355[i] = static_cast<int16_t>(values[i]);
        return result;
    }
    case 2400: h.Value2400 = value_; return 0;
    case 2401: h.Value2401 = value_; return 0;
    case 2402: h.Value2402 = value_; return 0;
    case 2403: h.Value2403 = value_; return 0;
    case 2404: case 2408:
        h.Data2404Count = count_;
        h.Data2404Offset = value_;
        return 0;
    case 2570:
        if (type_ == kShort) {
            h.Data2570Value = value_;
            h.Data2570Count = count_;
        }
        return 0;
    case 3100:
        h.Data3100Offset = value_;
        h.Data3100Count = count_;
        return 0;
    case 3107: case 3608:
        h.Data3107Offset = value_;
        h.Data3107Count = count_;
        return 0;
    case 3108: case 3609:
        h.Data3108Offset = value_;
        h.Data3108Count = count_;
        return 0;
    case 3109: h.Short3109 = Low16(value_); return 0;
    case 3110: h.Short3110 = Low16(value_); return 0;
    case 3111: h.Short3111 = Low16(value_); return 0;
    case 3122: h.Value3122 = value_; return 0;
    case 3123: h.Value3123 = value_; return 0;
    case 3124: h.Value3124 = value_; return 0;
    case 3125: h.Flag3125 = value_ != 0 ? 1 : 0; return 0;
    case 3131:
        if (type_ == kShort)
            h.Value3131 = value_;
        return 0;
    case 3132:
        if (type_ == kShort)
            h.Value3132 = value_;
        return 0;
    case 3142: h.Short3142 = Low16(value_); return 0;
    case 3143: h.Short3143 = Low16(value_); return 0;
    case 3144: h.Short3144 = Low16(value_); return 0;
    case 3145: h.Short3145 = Low16(value_); return 0;
    case 3146: h.Short3146 = Low16(value_); return 0;
    case 3200: h.Value3200 = value_; return 0;
    case 3502: h.FileVersion = value_; return 0;
    case 3601:
        if (type_ == kUndefined) {
            h.Data3601Count = count_;
            h.Data3601Offset = value_;
        }
        return 0;
    case 3602:
        if (type_ == kUndefined) {
            h.Data3602Count = count_;
            h.Data3602Offset = value_;
        }
        return 0;
    case 3604:
        if (type_ == kLong)
            h.Value3604 = value_;
        return 0;
    case 3605:
        h.Data3605Offset = value_;
        h.Data3605Count = count_;
        return 0;
    case 3606:
        if (type_ == kShort) {
            h.Data3606Offset = value_;
            h.Data3606Count = count_;
        }
        return 0;
    case 3607:
        h.Data3607Offset = value_;
        h.Data3607Count = count_;
        return 0;
    case 3662:
        if (type_ == kShort)
            h.Value3662 = value_;
        return 0;
    case 3680: h.Value3680 = value_; return 0;
    case 3681: h.Value3681 = value_; return 0;
    case 3692:
        if (type_ == kLong)
            h.Value3692 = value_;
        return 0;
    case 3693:
        if (type_ == kLong)
            h.Value3693 = static_cast<int32_t>(value_);
        return 0;
    default:
        return 0;
    }
}

SdkStatus SdkTiffReader::HandleLookEntry(SdkLookTable* looks)
{
    const uint32_t tag = tag_;
    if (!looks)
        return 0;
    if (tag >= 3610 && tag <= 3619) {
        // The curve must lie in the valid bytes before anything is allocated.
        if (count_ >= 2 && !Fits(value_, 2 * uint64_t{count_})) {
            status_ = sdk_status::kBeyondHeader;
            return status_;
        }
        std::vector<uint16_t> curve;
        try {
            curve.resize(std::max<uint32_t>(count_, 1));
        } catch (const std::bad_alloc&) {
            return sdk_status::kFileNoMemory;
        }
        uint32_t count = count_;
        const SdkStatus result = ReadShorts(curve.data(), count, count_);
        if (result != 0)
            return result;
        if (count_ == 0)
            curve.clear();
        looks->SetLookData(tag - 3610, std::move(curve));
        return 0;
    }
    if (tag == 3660) {
        // Up to four bytes of names sit in the entry itself, in file order.
        if (count_ <= 4) {
            uint8_t inlineBytes[4];
            platform::Store32(inlineBytes, value_, Order());
            looks->SetLookBlock(inlineBytes, count_);
            return 0;
        }
        if (!Fits(value_, count_)) {
            status_ = sdk_status::kBeyondHeader;
            return status_;
        }
        looks->SetLookBlock(base_ + value_, count_);
        return 0;
    }
    std::unique_ptr<RationalMatrix> transform(new (std::nothrow) RationalMatrix{});
    if (!transform)
        return sdk_status::kFileNoMemory;
    const SdkStatus result = ReadNineRationals(transform->data());
    if (result != 0)
        return result;
    looks->SetLookTransform(tag - 3670, std::move(transform));
    return 0;
}

// ---- search and rewrite -------------------------------------------------------------

SdkStatus SdkTiffReader::FindTag(const uint8_t* base, size_t length, uint32_t firstIfd, uint16_t tag,
                                 int32_t firstIfdNumber, int32_t lastIfdNumber, SdkTiffEntry& entry,
                                 uint32_t& position)
{
    status_ = 0;
    SetWindow(base, length);
    position = 0;
    std::vector<uint32_t> makers, subIfds, chained, visited;
    uint32_t next = firstIfd;
    for (int32_t number = 0; number <= lastIfdNumber && number < kMaxVisitedIfds; ++number) {
        if (uint64_t{next} >= length_)
            return sdk_status::kFileNoMemory;
        visited.push_back(next);
        const uint32_t entries = ReadShort(next);
        uint32_t k = 0;
        for (; k < entries; ++k) {
            const uint64_t at = uint64_t{next} + 2 + uint64_t{kTiffEntryBytes} * k;
            if (!Fits(at, kTiffEntryBytes))
                break;
            ReadEntryAt(at);
            if (tag_ == tag && number >= firstIfdNumber) {
                entry = {tag_, type_, count_, value_};
                position = static_cast<uint32_t>(at);
                return sdk_status::kOk;
            }
            if (tag_ == 33424 && value_ != 0) {
                makers.push_back(value_);
            } else if (tag_ == 330 && type_ == kLong) {
                uint32_t offsets[kMaxSubIfds] = {};
                uint32_t count = count_;
                status_ = 0;
                if (ReadLongs(offsets, count, kMaxSubIfds) == 0) {
                    for (uint32_t i = 0; i < std::max<uint32_t>(std::min<uint32_t>(count, kMaxSubIfds), 1); ++i)
                        subIfds.push_back(offsets[i]);
                }
                status_ = 0;
            }
        }
        const uint64_t linkAt = uint64_t{next} + 2 + uint64_t{kTiffEntryBytes} * entries;
        if (k == entries && Fits(linkAt, 4)) {
            const uint32_t link = ReadLong(linkAt);
            if (link != 0)
                chained.push_back(link);
        }
        status_ = 0;
        // The maker IFD first, then the sub-IFDs, then the chain; each IFD once.
        next = 0;
        for (std::vector<uint32_t>* queue : {&makers, &subIfds, &chained}) {
            while (!queue->empty() && next == 0) {
                const uint32_t candidate = queue->front();
                queue->erase(queue->begin());
                if (candidate != 0 && std::find(visited.begin(), visited.end(), candidate) == visited.end())
                    next = candidate;
            }
            if (next != 0)
                break;
        }
        if (next == 0)
            break;
    }
    return sdk_status::kTagNotFound;
}

SdkStatus SdkTiffReader::ReplaceDescription(uint8_t* buffer, size_t length, uint32_t& offset, uint32_t& textLength,
                                            const char* text)
{
    status_ = 0;
    SetWindow(buffer, length);
    const uint32_t ifd = offset;
    const uint32_t newLength = textLength;
    if (!buffer || (!text && newLength > 0))
        return sdk_status::kInvalid;
    const uint32_t entries = ReadShort(ifd);
    for (uint32_t k = 0; k < entries && status_ == 0; ++k) {
        const uint64_t at = uint64_t{ifd} + 2 + uint64_t{kTiffEntryBytes} * k;
        if (!Fits(at, kTiffEntryBytes))
            break;
        ReadEntryAt(at);
        if (tag_ != 270)
            continue;
        const uint64_t textAt = count_ <= 4 ? at + 8 : value_;
        offset = static_cast<uint32_t>(textAt);
        textLength = count_;
        // The new text must fit inside the old one, and the old one inside the buffer.
        if (newLength > count_ || !Fits(textAt, count_))
            return sdk_status::kNoDescription;
        // The new text takes the field from its start; nothing of the old text stays behind it.
        std::memcpy(buffer + textAt, text, newLength);
        std::memset(buffer + textAt + newLength, 0, count_ - newLength);
        return sdk_status::kOk;
    }
    return sdk_status::kNoDescription;
}

SdkStatus SdkTiffReader::SortIfdEntries(uint8_t* block, size_t length, bool& changed, uint16_t& count,
                                        uint16_t wantedTag, uint32_t& position)
{
    if (!block)
        return sdk_status::kInvalid;
    status_ = 0;
    SetWindow(block, length);
    position = 0;
    changed = false;
    const uint32_t entries = count;
    const uint64_t blockBytes = 2 + uint64_t{kTiffEntryBytes} * entries + 4;
    if (!Fits(0, blockBytes)) {
        status_ = sdk_status::kBeyondHeader;
        return status_;
    }
    struct Entry {
        uint16_t tag;
        std::array<uint8_t, kTiffEntryBytes> bytes;
    };
    std::vector<Entry> list(entries);
    bool outOfOrder = false;
    uint32_t previous = 0;
    for (uint32_t k = 0; k < entries; ++k) {
        const uint64_t at = 2 + uint64_t{kTiffEntryBytes} * k;
        list[k].tag = ReadShort(at);
        std::memcpy(list[k].bytes.data(), block + at, kTiffEntryBytes);
        if (k > 0 && list[k].tag <= previous)
            outOfOrder = true;
        if (wantedTag != 0 && list[k].tag == wantedTag && position == 0)
            position = static_cast<uint32_t>(at);
        previous = list[k].tag;
    }
    if (!outOfOrder)
        return sdk_status::kOk;

    changed = true;
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    std::vector<Entry> kept;
    kept.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // Of repeated tags the later entry wins, as in the IFD walk.
        if (i + 1 < list.size() && list[i + 1].tag == list[i].tag)
            continue;
        kept.push_back(list[i]);
    }
    uint8_t link[4];
    std::memcpy(link, block + 2 + uint64_t{kTiffEntryBytes} * entries, 4);
    std::memset(block + 2, 0, static_cast<size_t>(blockBytes - 2));
    position = 0;
    for (size_t k = 0; k < kept.size(); ++k) {
        const uint64_t at = 2 + uint64_t{kTiffEntryBytes} * k;
        std::memcpy(block + at, kept[k].bytes.data(), kTiffEntryBytes);
        if (wantedTag != 0 && kept[k].tag == wantedTag)
            position = static_cast<uint32_t>(at);
    }
    std::memcpy(block + 2 + uint64_t{kTiffEntryBytes} * kept.size(), link, 4);
    count = static_cast<uint16_t>(kept.size());
    platform::Store16(block, count, Order());
    return sdk_status::kOk;
}
