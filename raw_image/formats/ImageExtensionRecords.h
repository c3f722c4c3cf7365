#pragma once
// Records that the image's extension and hidden values exchange with callers of the C
// interface (DCGetExtension, DCSetExtension, DCGetHidden). Addresses are 8-byte pointers at
// the end of each record; every layout is pinned.
#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

// Extension 26: the IPTC block.
struct SdkIptcExtension {
    uint32_t length;
    uint32_t zero;
    uint32_t flags;
    uint32_t padding;
    const uint8_t* data;
};
static_assert(sizeof(SdkIptcExtension) == 24 && offsetof(SdkIptcExtension, data) == 16);

// Extension 29: the resolution setting. The value is 16-bit in a 32-bit field; unit 1 per
// inch, 2 per centimetre; origin 0 default, 1 or 2 from the file, 2 set by the caller.
struct SdkResolutionExtension {
    uint32_t value;
    uint32_t unit;
    uint32_t origin;
};
static_assert(sizeof(SdkResolutionExtension) == 12);

// Extension 20: the white-balance mode.
struct SdkWhiteBalanceModeExtension {
    int32_t presetFlag;
    int32_t presetIndex;
    int32_t customFlag;
    uint16_t values[3];
    uint16_t padding;
};
static_assert(sizeof(SdkWhiteBalanceModeExtension) == 20 && offsetof(SdkWhiteBalanceModeExtension, values) == 12);

// Extension 22: the sharpening state.
struct SdkSharpeningExtension {
    int32_t mode;
    int32_t selection;
    int32_t tablePresent;
    int32_t levelCount;
};
static_assert(sizeof(SdkSharpeningExtension) == 16);

// Extensions 23 and 25: a value, whether the image offers it, 0.
struct SdkFeatureExtension {
    int32_t value;
    int32_t available;
    int32_t zero;
};
struct SdkExposureExtension {
    float value;
    int32_t supported;
    int32_t zero;
};
static_assert(sizeof(SdkFeatureExtension) == 12 && sizeof(SdkExposureExtension) == 12);

// Extension 28: the name of one look (look in; the rest out).
struct SdkLookNameExtension {
    uint32_t look;
    uint32_t length;
    uint32_t zero;
    uint32_t valid;
    const char* name;
};
static_assert(sizeof(SdkLookNameExtension) == 24 && offsetof(SdkLookNameExtension, name) == 16);

// Hidden value 10: tag in; type, count, value (or file position), type size, byte count out.
struct SdkTagLookupHidden {
    uint32_t tag;
    uint32_t type;
    uint32_t count;
    uint32_t value;
    uint32_t typeSize;
    uint32_t byteCount;
};
static_assert(sizeof(SdkTagLookupHidden) == 24);

// Hidden value 16: the raw data. Words 1 and 6 stay 0; the raster and thumbnail addresses
// follow the ten words.
struct SdkRawDataHidden {
    uint32_t rawOffset;
    uint32_t zero1;
    uint32_t bytesPerSample;
    uint32_t rawWidth;
    uint32_t rawHeight;
    uint32_t secondPlaneOffset;
    uint32_t zero6;
    uint32_t renderWords[2];
    uint32_t entryWord;
    const uint8_t* raster;
    const uint8_t* thumbnail;
};
static_assert(sizeof(SdkRawDataHidden) == 56 && offsetof(SdkRawDataHidden, raster) == 40 &&
              offsetof(SdkRawDataHidden, thumbnail) == 48);

}  // namespace TethrixSdk
