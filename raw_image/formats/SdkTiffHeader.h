#pragma once
// The header record of one IFD as SdkTiffReader::ParseIfd fills it. Values a file lacks
// keep the markers that SdkTiffReader::ResetHeader sets (-9999, -9999.0, or 1 for the
// exposure-time denominator); every other field starts at zero. Count and offset pairs
// keep the entry's count and value field, so that a later reader can fetch the data.
// Text fields hold the bytes as they stand in the file, unterminated when full.
#include <cstdint>

#include "raw_image/stages/RationalMatrix.h"

namespace TethrixSdk {

// The bytes of one IFD entry: tag, type, count and value field.
inline constexpr uint32_t kTiffEntryBytes = 12;
// The marker of an integer field the file lacks.
inline constexpr int32_t kTiffFieldMissing = -9999;

struct SdkTiffHeader {
    uint32_t NewSubfileType;
    uint32_t ImageWidth;
    uint32_t ImageLength;
    uint16_t BitsPerSample[5];
    uint16_t Compression;
    uint16_t PhotometricInterpretation;
    char ImageDescription[514];
    uint32_t ImageDescriptionCount;
    uint32_t ImageDescriptionOffset;
    char Make[16];
    uint32_t ModelCount;
    char Model[16];
    uint32_t StripOffsets[5];
    uint16_t SamplesPerPixel;
    uint32_t RowsPerStrip;
    uint32_t StripByteCounts[5];
    uint16_t MinSampleValue;
    uint16_t MaxSampleValue;
    uint16_t PlanarConfiguration;
    uint16_t GrayResponseUnit;
    char Software[20];
    uint32_t SoftwareCount;
    char DateTime[20];
    char Artist[32];
    uint32_t SubIFDs[5];
    uint32_t ImageNumber;
    uint32_t Model2Count;
    char Model2[20];
    uint8_t Block65535[64];
    uint32_t MakerIfdOffset;
    // Offset of the 1001 text from the start of the TIFF structure (the entry's own value
    // field when the text fits in it); 0 when absent.
    uint32_t Text1001;
    uint32_t Text1001Count;
    uint32_t Value1003;
    uint32_t Value1004;
    uint32_t Value1022;
    uint32_t Value1023;
    uint32_t Value1005[4];  // tags 1005 to 1008
    uint32_t Block1021Count;
    uint32_t Block1021Offset;
    int32_t Matrix2020[6][18];  // 2020 to 2025
    int32_t Matrix2010[5][18];  // 2010 to 2014
    int32_t Matrix2000[4][18];  // 2000/3620, 2001/3630, 2002/3640, 2003/3650
    int32_t Matrix2004[18];
    int32_t Matrix3621[4][18];  // 3621, 3631, 3641, 3651
    int32_t Matrix2300[18];
    int32_t Matrix2340[18];
    int32_t Triple2120[6][6];  // 2120 to 2125
    float Float2306;
    float Float2318;
    int16_t Short1018;
    int16_t Short1020;
    uint32_t Has2350;
    float ExposureBiasValue;
    int16_t MeteringMode;
    int16_t Flash;
    int16_t ExposureProgram;
    float FNumber;
    int32_t ExposureTimeNum;
    int32_t ExposureTimeDen;
    float ExposureIndex;
    float FocalLength;
    float SubjectDistance;
    int32_t Value1002;
    uint32_t Value1002Pos;
    uint32_t Text1009Count;
    int32_t Text1009Offset;
    int16_t Short1010;
    float Float1011;
    int16_t Short1012;
    int16_t Short1013;
    uint32_t Data1026Count;
    int32_t Data1026Offset;
    float Floats1033[8];
    int16_t Shorts1036[3];
    float Floats2200[6];
    uint32_t GrayResponseCurveOffset;
    uint32_t GrayResponseCurveCount;
    uint32_t Data3100Offset, Data3100Count;
    uint32_t Data2301Offset, Data2301Count;
    uint32_t Data2341Offset, Data2341Count;
    uint32_t Data3611Offset, Data3611Count;
    int16_t Short3144;
    uint32_t Data3107Offset, Data3107Count;
    uint32_t Data3108Offset, Data3108Count;
    uint32_t Data3607Offset, Data3607Count;
    uint32_t Data2305Count, Data2305Offset;
    uint32_t Data1040Count, Data1040Value;
    uint32_t Data1039Count, Data1039Value;
    uint32_t Data2404Count, Data2404Offset;
    uint32_t Value2402, Value2403, Value2400, Value2401;
    int16_t Short2330;
    int32_t Rational2331[2];
    uint32_t Value2313;
    uint32_t Data2315Count, Data2315Value;
    uint32_t Data2317Count, Data2317Value;
    uint32_t NextIfdOffset;
    uint32_t Value3131, Value3132;
    uint32_t Value3662;
    uint32_t Value2352, Value2353, Value2354, Value2356, Value2357, Value2350;
    int16_t Shorts2355[3];
    int16_t Shorts2351[25];
    uint32_t BigEndian;
    uint32_t Data3602Count, Data3602Offset;
    uint32_t Data3601Count, Data3601Offset;
    uint32_t Value3604;
    uint32_t FileVersion;
    uint32_t Value3200;
    uint32_t Data3606Offset, Data3606Count;
    uint32_t Data3605Offset, Data3605Count;
    uint32_t Value3122, Value3123, Value3124;
    int16_t Short3109, Short3110, Short3111, Short3142, Short3143, Short3145, Short3146;
    uint32_t Flag3125;
    float Floats2320[4][2];  // 2320 to 2323
    uint32_t IptcOffset;
    // count x field size, saturated at 0xFFFFFFFF; the IPTC loader drops data outside the file.
    uint32_t IptcLength;
    uint32_t IptcEntryPos;
    uint32_t SensingMethodEntryPos;
    uint8_t TagsUnordered;
    uint32_t Value3680, Value3681;
    int32_t CFAPattern;
    int16_t Short2310;
    uint32_t Data2311Count, Data2311Offset;
    uint32_t Data2570Value, Data2570Count;
    int16_t Short2319;
    uint32_t Triple2120Offset;
    uint16_t EntryCount;
    uint32_t Value3692;
    int32_t Value3693;
};

// The resolution entries of a main IFD (tags 282, 283 and 296).
struct SdkResolutionInfo {
    uint32_t ResolutionUnit = 0;
    uint32_t XResolutionOffset = 0;
    uint32_t YResolutionOffset = 0;
    uint32_t ResolutionUnitPos = 0;
    int32_t XResolution[2] = {};
    int32_t YResolution[2] = {};
};

}  // namespace TethrixSdk
