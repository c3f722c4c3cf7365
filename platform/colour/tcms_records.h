#pragma once
// Records exchanged with the colour-management layer: the layer itself, its two front ends,
// the colour engine and the SDK's colour front all use these exact layouts.
#include <stddef.h>
#include <stdint.h>

// Pixel buffers handed to SpEvaluate and to the grayscale conversion.
// Sample types: 1 = 8-bit, 4 = 12 significant bits in 16-bit samples, 5 = 16-bit.
struct ColorPixelLayout {
    int32_t sampleType;
    int32_t columns;
    int32_t rows;
    int32_t pixelStep;  // bytes, may be negative
    int32_t rowStep;    // bytes, may be negative
    int32_t channels;
    uint8_t* channel[10];
};
static_assert(sizeof(ColorPixelLayout) == 104, "ColorPixelLayout layout");
static_assert(offsetof(ColorPixelLayout, pixelStep) == 12, "ColorPixelLayout layout");
static_assert(offsetof(ColorPixelLayout, channels) == 20, "ColorPixelLayout layout");
static_assert(offsetof(ColorPixelLayout, channel) == 24, "ColorPixelLayout layout");

enum ColorSampleType : int32_t {
    kColorSample8 = 1,
    kColorSample12In16 = 4,
    kColorSample16 = 5,
};

// One folder of the profile database: the library part, then the folder name buffer.
struct SpDirectoryRecord {
    uint8_t library[136];
    char* folder;  // 255 bytes, zero-terminated
};
static_assert(sizeof(SpDirectoryRecord) == 144, "SpDirectoryRecord layout");
static_assert(offsetof(SpDirectoryRecord, folder) == 136, "SpDirectoryRecord layout");

enum : int32_t { kSpFolderBufferSize = 255 };

struct SpDatabaseList {
    int32_t count;
    SpDirectoryRecord* records;
};
static_assert(sizeof(SpDatabaseList) == 16, "SpDatabaseList layout");
static_assert(offsetof(SpDatabaseList, records) == 8, "SpDatabaseList layout");

struct SpSearchCriterion {
    uint32_t code;
    uint32_t signature;
    uint8_t reserved[12];
};
static_assert(sizeof(SpSearchCriterion) == 20, "SpSearchCriterion layout");

enum SpSearchCode : uint32_t {
    kSpSearchDeviceClass = 1,
    kSpSearchDataSpace = 2,
    kSpSearchConnectionSpace = 3,
    kSpSearchPreferredCmm = 4,
    kSpSearchManufacturer = 7,
};

struct SpSearchArgument {
    int32_t count;
    const SpSearchCriterion* criteria;
    int32_t criterionSize;  // always 20
};
static_assert(sizeof(SpSearchArgument) == 24, "SpSearchArgument layout");
static_assert(offsetof(SpSearchArgument, criteria) == 8, "SpSearchArgument layout");
static_assert(offsetof(SpSearchArgument, criterionSize) == 16, "SpSearchArgument layout");

enum : int32_t { kSpSearchResultCapacity = 400 };

// A tag read by SpTagGetById: a text (owned by the record until SpTagFree) or a number.
struct SpTagRecord {
    uint32_t signature;
    uint32_t type;
    union {
        const char* text;
        uint32_t number;
    } value;
    uint8_t reserved[80];
};
static_assert(sizeof(SpTagRecord) == 96, "SpTagRecord layout");
static_assert(offsetof(SpTagRecord, value) == 8, "SpTagRecord layout");

// The ICC header from byte 4, in host order (TALVOCMS).
struct SpHeaderRecord {
    uint32_t cmm;
    uint32_t version;
    uint32_t deviceClass;
    uint32_t dataSpace;
    uint32_t connectionSpace;
    uint16_t date[6];
    uint32_t magic;
    uint32_t platform;
    uint32_t flags;
    uint32_t manufacturer;
    uint32_t model;
    uint32_t attributes[2];  // high word first
    uint32_t intent;
    int32_t illuminant[3];  // s15.16
    uint32_t creator;
    uint8_t id[16];
    uint8_t reserved[28];
};
static_assert(sizeof(SpHeaderRecord) == 124, "SpHeaderRecord layout");
static_assert(offsetof(SpHeaderRecord, deviceClass) == 8, "SpHeaderRecord layout");
static_assert(offsetof(SpHeaderRecord, dataSpace) == 12, "SpHeaderRecord layout");
static_assert(offsetof(SpHeaderRecord, date) == 20, "SpHeaderRecord layout");
static_assert(offsetof(SpHeaderRecord, magic) == 32, "SpHeaderRecord layout");
static_assert(offsetof(SpHeaderRecord, attributes) == 52, "SpHeaderRecord layout");
static_assert(offsetof(SpHeaderRecord, intent) == 60, "SpHeaderRecord layout");
static_assert(offsetof(SpHeaderRecord, creator) == 76, "SpHeaderRecord layout");
static_assert(offsetof(SpHeaderRecord, id) == 80, "SpHeaderRecord layout");

// The header block of SpProfileLoadHeader (TalvoCMSC): word 0 is 1, then ICC bytes 4..123
// in host order, so the block's offsets equal the ICC header's.
struct SpHeaderBlock {
    uint32_t one;
    uint32_t cmm;
    uint32_t version;
    uint32_t deviceClass;      // 12
    uint32_t dataSpace;        // 16
    uint32_t connectionSpace;  // 20
    uint16_t date[6];
    uint32_t magic;
    uint32_t platform;
    uint32_t flags;
    uint32_t manufacturer;
    uint32_t model;
    uint32_t attributes[2];
    uint32_t intent;
    int32_t illuminant[3];
    uint32_t creator;
    uint8_t id[16];
    uint8_t reserved[24];
};
static_assert(sizeof(SpHeaderBlock) == 124, "SpHeaderBlock layout");
static_assert(offsetof(SpHeaderBlock, deviceClass) == 12, "SpHeaderBlock layout");
static_assert(offsetof(SpHeaderBlock, dataSpace) == 16, "SpHeaderBlock layout");
static_assert(offsetof(SpHeaderBlock, connectionSpace) == 20, "SpHeaderBlock layout");
static_assert(offsetof(SpHeaderBlock, id) == 84, "SpHeaderBlock layout");

// The load record the library may fill; no pointers, zero-filled.
struct SpLoadRecord {
    uint8_t bytes[136];
};
static_assert(sizeof(SpLoadRecord) == 136, "SpLoadRecord layout");

// Statuses of the colour-management layer.
enum TcmsStatus : int32_t {
    kTcmsOk = 0,
    kTcmsNoDefaultDatabase = 511,
    kTcmsBadArgument = 3001,
    kTcmsUnknownHandle = 3002,
    kTcmsUnreadableFile = 3003,
    kTcmsNotAProfile = 3004,
    kTcmsProfileRefused = 3005,
    kTcmsTagAbsent = 3006,
    kTcmsTagTypeUnsupported = 3007,
    kTcmsCannotServe = 3008,
    kTcmsChainDisconnected = 3009,
    kTcmsTransformRefused = 3010,
    kTcmsLayoutRefused = 3011,
    kTcmsBufferTooSmall = 3012,
    kTcmsOutOfMemory = 3013,
    kTcmsFolderTooLong = 3014,
    kTcmsUnknownCriterion = 3015,
};
