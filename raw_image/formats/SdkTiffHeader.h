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
    // The maker IFD's fields. Those named by their tag hold values that the SDK passes on or checks
    // without giving them a meaning of its own.
    // Tag 1001, the descriptor's text A: its offset from the start of the TIFF structure (the
    // entry's own value field when the text fits in it), 0 when absent, and its count.
    uint32_t TextAOffset;
    uint32_t TextACount;
    uint32_t ActiveLeft;  // 1003 and 1004: the margins of the active area
    uint32_t ActiveTop;
    uint32_t UnusedCaptureValues[2];  // 1022 and 1023: capture values that nothing of the SDK reads
    uint32_t ActiveWidth;             // 1005 and 1006: the size of the active area
    uint32_t ActiveHeight;
    uint32_t Value1007;
    uint32_t Value1008;
    uint32_t SettingsRecordCount;  // 1021: the saved settings record
    uint32_t SettingsRecordOffset;
    int32_t Matrix2020[6][18];  // 2020 to 2025
    int32_t Matrix2010[5][18];  // 2010 to 2014
    int32_t Matrix2000[4][18];  // 2000/3620, 2001/3630, 2002/3640, 2003/3650
    int32_t Matrix2004[18];
    int32_t Matrix3621[4][18];  // 3621, 3631, 3641, 3651
    int32_t Matrix2300[18];
    int32_t Matrix2340[18];
    int32_t PresetTriples[6][6];  // 2120 to 2125: the white-balance presets
    float Float2306;
    float Float2318;
    int16_t CaptureSetting;  // 1018: a setting of the capture, 0 to 2, that the pipeline keeps unread
    int16_t CaptureBalanceMode;
    uint32_t HasSharpenLevel;  // 2350 met, whatever its type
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
    // The capture values the caller reads as extension values 3 (tag 1002, with the position of
    // its value field for its rewrite) and 10 to 13 (tags 1010 to 1013), and the descriptor's
    // text B (tag 1009).
    int32_t Extension3Value;
    uint32_t Extension3ValuePos;
    uint32_t TextBCount;
    int32_t TextBOffset;
    int16_t Extension10Value;
    float Extension11Value;
    int16_t Extension12Value;
    int16_t Extension13Value;
    uint32_t Data1026Count;
    int32_t Data1026Offset;
    float Floats1033[8];
    int16_t BalanceValues[3];  // 1036: the capture's white-balance values
    float Floats2200[6];
    uint32_t GrayResponseCurveOffset;
    uint32_t GrayResponseCurveCount;
    uint32_t Data3100Offset, Data3100Count;
    uint32_t CameraToneTableOffset, CameraToneTableCount;
    uint32_t DefaultToneTableOffset, DefaultToneTableCount;
    uint32_t CameraToneLookOffset, CameraToneLookCount;  // 3611: the camera tone table, stored as look 1
    int16_t ToneChoice;
    uint32_t ToneEncodeTableOffset, ToneEncodeTableCount;  // 3107 or 3608: the tone encode table
    uint32_t ToneDecodeTableOffset, ToneDecodeTableCount;  // 3108 or 3609: the tone decode table
    uint32_t Data3607Offset, Data3607Count;
    uint32_t ToneTableCount, ToneTableOffset;
    uint32_t DarkRowsCount, DarkRowsValue;
    uint32_t DarkColumnsCount, DarkColumnsValue;
    uint32_t GainBlocksCount, GainBlocksOffset;
    uint32_t GainBlockWidth, GainBlockHeight;
    uint32_t UnusedGainValues[2];  // 2400 and 2401, beside the gain blocks' size: nothing of the SDK reads them
    int16_t Short2330;
    int32_t Rational2331[2];
    uint32_t ThumbnailTableSelect;
    uint32_t ResponseTableCount, ResponseTableValue;
    uint32_t CurveTableCount, CurveTableValue;
    uint32_t NextIfdOffset;
    uint32_t MosaicThresholdH, MosaicThresholdV;  // 3131 and 3132: the mosaic thresholds across and down
    uint32_t FlatThreshold;
    uint32_t Value2352, Value2353, Value2354, Value2356, Value2357, SharpenLevel;
    int16_t Shorts2355[3];
    int16_t Shorts2351[25];
    uint32_t BigEndian;
    uint32_t NoiseKnotsCount, NoiseKnotsOffset;
    uint32_t NoiseProfileCount, NoiseProfileOffset;
    uint32_t NoiseRevision;
    uint32_t FileVersion;
    uint32_t CalibrationRevision;
    uint32_t Data3606Offset, Data3606Count;
    uint32_t Data3605Offset, Data3605Count;
    uint32_t ReferenceOverride, ChromaOffset1, ChromaOffset2;
    int16_t BlackPoint, ReferenceLevel, WhitePoint;
    int16_t FurtherToneScale[4];  // 3142, 3143, 3145 and 3146: the tone scale's further values
    uint32_t AdjustmentUsable;
    float SensitivityPairs[4][2];  // 2320 to 2323
    uint32_t IptcOffset;
    // count x field size, saturated at 0xFFFFFFFF; the IPTC loader drops data outside the file.
    uint32_t IptcLength;
    uint32_t IptcEntryPos;
    uint32_t SensingMethodEntryPos;
    uint8_t TagsUnordered;
    uint32_t Value3680, Value3681;
    int32_t CFAPattern;
    int16_t DefectCount;
    uint32_t DefectEntriesCount, DefectEntriesOffset;
    uint32_t DefectLimitsValue, DefectLimitsCount;
    int16_t DefectLevelLimit;
    uint32_t PresetTriplesOffset;
    uint16_t EntryCount;
    uint32_t ChromaWeightScale;
    int32_t ChromaTransform;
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
