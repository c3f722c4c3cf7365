/*
 * tethrix_sdk.h - the C interface of libtethrixsdk.so.
 *
 * Every function returns a 32-bit status: 0 is success (DCOpenDriver also
 * answers DC_STATUS_OPENED_WITH_DEFAULTS and DC_STATUS_OPENED_WITH_PROFILE on
 * success). Descriptors and records are owned by the caller; the SDK keeps
 * 32-bit handles in them. Compiles as C99 and as C++; needs only <stdint.h>.
 *
 * A callback (a progress report, a strip of pixels, a camera's event) may call
 * the SDK again, closes included: DCCloseImage, DCCloseSource and DCCloseDriver
 * answer at once there, and what they closed names nothing from then on, but
 * the objects go only when the call that made the callback returns, which
 * still uses them and finishes. A camera whose folders are open stays open
 * (DC_STATUS_FOLDERS_OPEN) there as anywhere. A client may end with objects
 * open: they stay with the process to its end.
 */
#ifndef TETHRIX_SDK_H
#define TETHRIX_SDK_H

#include <stdint.h>

#ifdef __cplusplus
#define TETHRIX_SDK_EXTERN_C extern "C"
#else
#define TETHRIX_SDK_EXTERN_C
#endif

/* Marks a function of the C interface: exported from the library. */
#define TETHRIX_SDK_API TETHRIX_SDK_EXTERN_C __attribute__((visibility("default")))

/* Layout checks: static_assert in C++, _Static_assert from C11 on, and an
 * array-size check for C99. */
#define TETHRIX_SDK_CAT_(a, b) a##b
#define TETHRIX_SDK_CAT(a, b) TETHRIX_SDK_CAT_(a, b)
#if defined(__cplusplus)
#define TETHRIX_SDK_ASSERT(cond) static_assert(cond, #cond)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define TETHRIX_SDK_ASSERT(cond) _Static_assert(cond, #cond)
#else
#define TETHRIX_SDK_ASSERT(cond) \
    typedef char TETHRIX_SDK_CAT(tethrix_sdk_layout_check_, __LINE__)[(cond) ? 1 : -1]
#endif
#define TETHRIX_SDK_PIN(type, member, offset) \
    TETHRIX_SDK_ASSERT(__builtin_offsetof(type, member) == (offset))
#define TETHRIX_SDK_SIZE(type, size) TETHRIX_SDK_ASSERT(sizeof(type) == (size))

/* ------------------------------------------------------------------------ */
/* Status codes                                                             */
/* ------------------------------------------------------------------------ */

#define DC_STATUS_OK                         0x0000
#define DC_STATUS_NULL_IMAGE_DESCRIPTOR      0x4103 /* null image descriptor */
#define DC_STATUS_NULL_OUTPUT                0x4104 /* null output pointer or record */
#define DC_STATUS_NULL_OPEN_DESCRIPTOR       0x4106 /* DCOpenImage: null image descriptor */
#define DC_STATUS_NO_MEMORY                  0x410C /* memory could not be allocated */
#define DC_STATUS_INVALID                    0x410D /* SDK not open, null argument or unknown handle */
#define DC_STATUS_BAD_CAMERA_KIND            0x410F /* camera kind not 3 or 4, or no probe object */
#define DC_STATUS_SOURCE_NOT_OPEN            0x4110
#define DC_STATUS_BAD_CAMERA_KIND_NEXT       0x4111 /* DCFindNextCamera: kind not 3 or 4 */
#define DC_STATUS_IMAGE_NOT_OPEN             0x4112
#define DC_STATUS_BAD_OUTPUT_TYPE            0x4113
#define DC_STATUS_SDK_ALREADY_OPEN           0x4114 /* DCOpenDriver: the SDK is open already */
#define DC_STATUS_SDK_NOT_OPEN               0x4117
#define DC_STATUS_NO_HANDLE                  0x4119 /* the descriptor holds no handle */
#define DC_STATUS_BAD_FLAGS                  0x411B /* invalid flags or a reserved argument not 0 */
#define DC_STATUS_WRONG_DESCRIPTOR           0x4204 /* wrong descriptor type or camera kind */
#define DC_STATUS_STOPPED_BY_CLIENT          0x4205 /* the progress callback answered 0 */
#define DC_STATUS_NO_IMAGE_SELECTED          0x4302 /* neither number nor name */
#define DC_STATUS_AMBIGUOUS_IMAGE            0x4303 /* both number and name, or number below -1 */
#define DC_STATUS_BAD_ROTATION               0x4308
#define DC_STATUS_NO_WHITE_BALANCE           0x4309
#define DC_STATUS_BAD_IMAGE_PATH             0x4406 /* DCOpenImageFile: empty path or no folder */
#define DC_STATUS_NOT_SUPPORTED              0x5305 /* the source does not offer the operation */
#define DC_STATUS_NO_FIRE_MANAGER            0x5401 /* no IEEE-1394 manager */
#define DC_STATUS_NO_MORE                    0x5E0F /* end of an enumeration or list walk */
#define DC_STATUS_FOLDERS_OPEN               0x5E10 /* folders of the camera are still open */
#define DC_STATUS_CAMERA_NOT_REGISTERED      0x5E1B
#define DC_STATUS_NO_IMAGE_HANDLE            0x5F0A
#define DC_STATUS_END_OF_LIST                0x5F0C /* empty folder, or the end of a folder or property list */
#define DC_STATUS_DELETE_UNPROVEN            0x5F12 /* DCDeleteImage asked again: nothing shows the file to be the one asked for; it stays */
#define DC_STATUS_COLOR_NOT_OPEN             0x6202
#define DC_STATUS_COLOR_ALREADY_OPEN         0x6203
#define DC_STATUS_COLOR_INIT_FAILED          0x6204
#define DC_STATUS_COLOR_BAD_MODE             0x6205
#define DC_STATUS_COLOR_WRONG_CONTEXT        0x6206
#define DC_STATUS_COLOR_BAD_SLOT             0x6210
#define DC_STATUS_COLOR_NO_ERROR_TEXT        0x6252
#define DC_STATUS_IMAGE_IS_OPEN              0x6902 /* DCRenameImage: the image is open */
#define DC_STATUS_OPENED_WITH_DEFAULTS       0x6F02 /* success of DCOpenDriver */
#define DC_STATUS_OPENED_WITH_PROFILE        0x6F03 /* success of DCOpenDriver */
#define DC_STATUS_IPTC_TOO_LONG              0x6F1E /* DCConvertToJPEG: longer than a JPEG file's IPTC segment holds */
#define DC_STATUS_CARD_WARNING               0x7110 /* success with warning of DCOpenSource */
/* IEEE-1394 manager codes that DCOpenDriver passes on with the SDK open. */
#define DC_STATUS_FIRE_OS_NOT_SUPPORTED      0x11B003
#define DC_STATUS_FIRE_SETUP_LIBRARY_MISSING 0x1100000
#define DC_STATUS_FIRE_SETUP_REFUSED         0x11B0002

/* Flags of DCOpenDriver. */
#define DC_OPEN_WITH_FIRE_MANAGER    0
#define DC_OPEN_WITHOUT_FIRE_MANAGER 1

/* Camera kinds and descriptor types of SdkSourceDescriptor. */
#define DC_CAMERA_KIND_SCSI 3
#define DC_CAMERA_KIND_FIRE 4
#define DC_DESCRIPTOR_FOLDER        0
#define DC_DESCRIPTOR_CAMERA        1
#define DC_DESCRIPTOR_CAMERA_FOLDER 2
#define DC_DESCRIPTOR_IMAGE_FILE    3

/* Device events delivered to a camera's event callback. */
#define DC_EVENT_CAMERA_REMOVED 256
#define DC_EVENT_CAMERA_ADDED   257

/* Progress states of DCProgressCallback. */
#define DC_PROGRESS_START   0
#define DC_PROGRESS_RUNNING 1
#define DC_PROGRESS_DONE    2

#define DC_PATH_SIZE 260
#define DC_IMAGE_NAME_BUFFER_SIZE 256

/* ------------------------------------------------------------------------ */
/* Caller-owned records                                                     */
/* ------------------------------------------------------------------------ */

/* The caller's SDK version; the SDK does not read it. */
typedef struct SdkVersionRecord {
    uint16_t major;
    uint16_t minor;
    uint16_t revision;
    uint16_t padding;
    uint32_t build;
} SdkVersionRecord;

/* Event callback of an IEEE-1394 camera: (event type, user data). */
typedef int32_t (*SdkEventCallback)(int32_t event, void *user);

/* A source: a folder on the computer, a camera, a camera folder or one image file. */
typedef struct SdkSourceDescriptor {
    uint32_t kind;             /* DC_CAMERA_KIND_SCSI or DC_CAMERA_KIND_FIRE */
    int32_t family;            /* model family, 4 = unknown */
    int32_t modelId;
    char modelName[16];
    uint8_t reserved28[34];
    char identification[50];   /* second identification text */
    char firmware[16];
    uint8_t reserved128[36];
    int32_t type;              /* DC_DESCRIPTOR_* */
    union {
        char path[DC_PATH_SIZE];      /* types 0 and 2: folder path */
        struct {
            uint8_t adapter;          /* type 1, SCSI: host adapter */
            uint8_t target;           /* type 1, SCSI: target id 0..6 */
        } scsi;
        struct {
            uint16_t count;           /* type 1, IEEE-1394: cameras on the bus */
            uint16_t index;           /* type 1, IEEE-1394: 1-based camera index */
        } fire;
    } location;
    uint32_t reserved428;
    SdkEventCallback eventCallback;
    void *eventUser;
    uint8_t reserved448[28];
    uint32_t handle;           /* 0 = no source opened through this descriptor */
} SdkSourceDescriptor;

/* The output geometry of an image as it will be delivered. */
typedef struct SdkOutputGeometry {
    uint32_t channels;
    uint32_t bytesPerSample;
    uint32_t width;
    uint32_t height;
    uint32_t thumbnailWidth;
    uint32_t thumbnailHeight;
    uint32_t thumbnailBytes;
    uint32_t outputWidth;
    uint32_t outputHeight;
    uint32_t stripBytes;
    uint32_t outputBytes;
    uint32_t rawEnd;
    uint32_t calibration;
    uint32_t bandBytes;
    uint32_t frameBytes;
} SdkOutputGeometry;

/* An image. The SDK rewrites the whole record after every successful image call. */
typedef struct SdkImageDescriptor {
    int32_t outputType;
    int32_t number;
    uint32_t reserved8;          /* former name address, stays 0 */
    uint16_t zero12;
    uint16_t padding14;
    uint32_t rawByteCount;
    int32_t colorFlag;           /* nonzero: colour image with white-balance data */
    uint16_t soundFlag;
    uint16_t padding26;
    uint32_t descriptionLength;
    uint32_t reserved32;
    uint32_t modelLength;
    uint32_t reserved40;
    uint32_t model2Length;
    uint32_t reserved48;
    uint32_t calibrationLength;
    uint32_t reserved56;
    uint32_t softwareLength;
    uint32_t reserved64;
    uint32_t textALength;
    uint32_t reserved72;
    uint32_t dateGpsLength;
    uint32_t reserved80;
    uint32_t textBLength;
    uint32_t reserved88;
    uint16_t dateTime[9];        /* s, min, h, day, month-1, year-1900, -1, -1, -1 */
    uint16_t padding110;
    SdkOutputGeometry geometry;
    int32_t handle;              /* 0 = no image opened through this descriptor */
    int32_t family;
    int32_t modelId;
    int32_t entryKind;
    char colorSpace[4];          /* four-letter tag in reading order, e.g. "sRGB" */
    uint32_t capabilities;
    int32_t whiteBalanceFileStatus;
    const char *name;
    const char *description;
    const char *model;
    const char *model2;
    const char *calibrationText;
    const char *software;
    const char *textA;
    const char *dateGps;
    const char *textB;
} SdkImageDescriptor;

/* Progress: (state, percent, reserved 0, user data); answer 0 while running to stop.
 * The same definitions as tethrix_sdk_progress.h, which may be included before or after. */
#ifndef TETHRIX_SDK_PROGRESS_H
#define TETHRIX_SDK_PROGRESS_H
typedef int32_t (*DCProgressCallback)(int32_t state, int32_t percent, int32_t reserved, void *user);

typedef struct DCProgressRecord {
    DCProgressCallback callback;
    void *user;
} DCProgressRecord;
#endif

/* Filled by DCPollImages: word 0 images in the source, word 6 nonzero when the list changed. */
typedef struct SdkPollRecord {
    int32_t words[10];
} SdkPollRecord;

/* Status of a camera (DCGetStatus). */
typedef struct SdkCameraStatus {
    uint16_t thumbnailWidth;
    uint16_t thumbnailHeight;
    uint16_t readyLevel;
    uint16_t zero6;
    uint32_t imageWidth;
    uint32_t imageHeight;
    uint32_t statusWord;
    SdkPollRecord poll;
} SdkCameraStatus;

/* Configuration of a SCSI camera (DCGetConfig, DCSetConfig). */
typedef struct SdkScsiConfig {
    uint16_t second;
    uint16_t minute;
    uint16_t hour;
    uint16_t day;
    uint16_t month;              /* from 0 */
    uint16_t year;
    uint8_t unused12[8];         /* 0xFF */
    uint32_t options;
} SdkScsiConfig;

/* A property of an IEEE-1394 camera. */
typedef struct SdkPropertyRecord {
    char key[32];
    char label[32];
    int32_t id;
    int32_t type;
    uint16_t tipOffset;
    uint8_t access;              /* bit 0 writable, bit 1 visible */
    uint8_t reserved75;
    int32_t minimum;
    int32_t maximum;
} SdkPropertyRecord;

/* An entry of a folder of an IEEE-1394 camera. */
typedef struct SdkFolderRecord {
    char name[16];
    uint32_t time;               /* seconds since 1970 */
    uint32_t size;
    uint32_t flags;
    uint32_t extra;
} SdkFolderRecord;

/* One sound annotation of an image (DCGetSoundInfo, DCGetSound). */
typedef struct SdkSoundInfo {
    uint32_t reserved;
    int32_t index;
    uint32_t size;
    char name[256];
} SdkSoundInfo;

/* A rectangle in output orientation: x, y, width, height. */
typedef struct SdkRect16 {
    uint16_t x;
    uint16_t y;
    uint16_t width;
    uint16_t height;
} SdkRect16;

/* Called after each strip of DCGetImage; answers where the next strip goes. */
typedef void *(*SdkStripCallback)(void *buffer, uint32_t bytes, void *user);

/* Destination of DCGetImage and DCConvertToJPEG. */
typedef struct SdkImageBuffer {
    void *buffer;
    uint32_t size;
    uint32_t reserved;           /* 0 */
    void *user;
    SdkStripCallback strip;
} SdkImageBuffer;

/* Profile record of the colour functions: 0, 1, kind, space A, space B, output channels, variant. */
typedef struct SdkProfileRecord {
    uint32_t zero;
    uint32_t one;
    uint32_t kind;
    uint32_t spaceA;
    uint32_t spaceB;
    uint32_t outputChannels;
    uint32_t variant;
} SdkProfileRecord;

/* Profile header block: word 0 = 1 after a load, then ICC header bytes 4..123. */
typedef struct SdkProfileHeader {
    uint32_t words[31];
} SdkProfileHeader;

typedef struct SdkColorCacheControl {
    uint16_t total;
    uint16_t perKind[5];
    uint16_t spare[2];
} SdkColorCacheControl;

typedef struct SdkColorCacheStats {
    uint16_t total;
    uint16_t perKind[5];
} SdkColorCacheStats;

/* ------------------------------------------------------------------------ */
/* Layouts                                                                  */
/* ------------------------------------------------------------------------ */

TETHRIX_SDK_SIZE(SdkVersionRecord, 12);
TETHRIX_SDK_PIN(SdkVersionRecord, build, 8);

TETHRIX_SDK_SIZE(SdkSourceDescriptor, 480);
TETHRIX_SDK_ASSERT(__alignof__(SdkSourceDescriptor) == 8);
TETHRIX_SDK_PIN(SdkSourceDescriptor, kind, 0);
TETHRIX_SDK_PIN(SdkSourceDescriptor, family, 4);
TETHRIX_SDK_PIN(SdkSourceDescriptor, modelId, 8);
TETHRIX_SDK_PIN(SdkSourceDescriptor, modelName, 12);
TETHRIX_SDK_PIN(SdkSourceDescriptor, reserved28, 28);
TETHRIX_SDK_PIN(SdkSourceDescriptor, identification, 62);
TETHRIX_SDK_PIN(SdkSourceDescriptor, firmware, 112);
TETHRIX_SDK_PIN(SdkSourceDescriptor, reserved128, 128);
TETHRIX_SDK_PIN(SdkSourceDescriptor, type, 164);
TETHRIX_SDK_PIN(SdkSourceDescriptor, location, 168);
TETHRIX_SDK_PIN(SdkSourceDescriptor, location.scsi.target, 169);
TETHRIX_SDK_PIN(SdkSourceDescriptor, location.fire.index, 170);
TETHRIX_SDK_PIN(SdkSourceDescriptor, reserved428, 428);
TETHRIX_SDK_PIN(SdkSourceDescriptor, eventCallback, 432);
TETHRIX_SDK_PIN(SdkSourceDescriptor, eventUser, 440);
TETHRIX_SDK_PIN(SdkSourceDescriptor, reserved448, 448);
TETHRIX_SDK_PIN(SdkSourceDescriptor, handle, 476);

TETHRIX_SDK_SIZE(SdkOutputGeometry, 60);
TETHRIX_SDK_SIZE(SdkImageDescriptor, 272);
TETHRIX_SDK_PIN(SdkImageDescriptor, number, 4);
TETHRIX_SDK_PIN(SdkImageDescriptor, reserved8, 8);
TETHRIX_SDK_PIN(SdkImageDescriptor, zero12, 12);
TETHRIX_SDK_PIN(SdkImageDescriptor, rawByteCount, 16);
TETHRIX_SDK_PIN(SdkImageDescriptor, colorFlag, 20);
TETHRIX_SDK_PIN(SdkImageDescriptor, soundFlag, 24);
TETHRIX_SDK_PIN(SdkImageDescriptor, descriptionLength, 28);
TETHRIX_SDK_PIN(SdkImageDescriptor, reserved32, 32);
TETHRIX_SDK_PIN(SdkImageDescriptor, textBLength, 84);
TETHRIX_SDK_PIN(SdkImageDescriptor, reserved88, 88);
TETHRIX_SDK_PIN(SdkImageDescriptor, dateTime, 92);
TETHRIX_SDK_PIN(SdkImageDescriptor, geometry, 112);
TETHRIX_SDK_PIN(SdkImageDescriptor, geometry.frameBytes, 168);
TETHRIX_SDK_PIN(SdkImageDescriptor, handle, 172);
TETHRIX_SDK_PIN(SdkImageDescriptor, family, 176);
TETHRIX_SDK_PIN(SdkImageDescriptor, modelId, 180);
TETHRIX_SDK_PIN(SdkImageDescriptor, entryKind, 184);
TETHRIX_SDK_PIN(SdkImageDescriptor, colorSpace, 188);
TETHRIX_SDK_PIN(SdkImageDescriptor, capabilities, 192);
TETHRIX_SDK_PIN(SdkImageDescriptor, whiteBalanceFileStatus, 196);
TETHRIX_SDK_PIN(SdkImageDescriptor, name, 200);
TETHRIX_SDK_PIN(SdkImageDescriptor, description, 208);
TETHRIX_SDK_PIN(SdkImageDescriptor, model, 216);
TETHRIX_SDK_PIN(SdkImageDescriptor, model2, 224);
TETHRIX_SDK_PIN(SdkImageDescriptor, calibrationText, 232);
TETHRIX_SDK_PIN(SdkImageDescriptor, software, 240);
TETHRIX_SDK_PIN(SdkImageDescriptor, textA, 248);
TETHRIX_SDK_PIN(SdkImageDescriptor, dateGps, 256);
TETHRIX_SDK_PIN(SdkImageDescriptor, textB, 264);

TETHRIX_SDK_SIZE(DCProgressRecord, 16);
TETHRIX_SDK_PIN(DCProgressRecord, user, 8);
TETHRIX_SDK_SIZE(SdkPollRecord, 40);
TETHRIX_SDK_SIZE(SdkCameraStatus, 60);
TETHRIX_SDK_PIN(SdkCameraStatus, imageWidth, 8);
TETHRIX_SDK_PIN(SdkCameraStatus, statusWord, 16);
TETHRIX_SDK_PIN(SdkCameraStatus, poll, 20);
TETHRIX_SDK_SIZE(SdkScsiConfig, 24);
TETHRIX_SDK_PIN(SdkScsiConfig, unused12, 12);
TETHRIX_SDK_PIN(SdkScsiConfig, options, 20);
TETHRIX_SDK_SIZE(SdkPropertyRecord, 84);
TETHRIX_SDK_PIN(SdkPropertyRecord, id, 64);
TETHRIX_SDK_PIN(SdkPropertyRecord, tipOffset, 72);
TETHRIX_SDK_PIN(SdkPropertyRecord, access, 74);
TETHRIX_SDK_PIN(SdkPropertyRecord, minimum, 76);
TETHRIX_SDK_PIN(SdkPropertyRecord, maximum, 80);
TETHRIX_SDK_SIZE(SdkFolderRecord, 32);
TETHRIX_SDK_PIN(SdkFolderRecord, time, 16);
TETHRIX_SDK_SIZE(SdkSoundInfo, 268);
TETHRIX_SDK_PIN(SdkSoundInfo, name, 12);
TETHRIX_SDK_SIZE(SdkRect16, 8);
TETHRIX_SDK_SIZE(SdkImageBuffer, 32);
TETHRIX_SDK_PIN(SdkImageBuffer, size, 8);
TETHRIX_SDK_PIN(SdkImageBuffer, reserved, 12);
TETHRIX_SDK_PIN(SdkImageBuffer, user, 16);
TETHRIX_SDK_PIN(SdkImageBuffer, strip, 24);
TETHRIX_SDK_SIZE(SdkProfileRecord, 28);
TETHRIX_SDK_SIZE(SdkProfileHeader, 124);
TETHRIX_SDK_SIZE(SdkColorCacheControl, 16);
TETHRIX_SDK_SIZE(SdkColorCacheStats, 12);

/* ------------------------------------------------------------------------ */
/* Opening and closing the SDK                                              */
/* ------------------------------------------------------------------------ */

TETHRIX_SDK_API int32_t DCOpenDriver(const SdkVersionRecord *version, uint32_t flags);
TETHRIX_SDK_API int32_t DCCloseDriver(void);
TETHRIX_SDK_API int32_t DCGetMemoryUsage(int32_t *bytes);
TETHRIX_SDK_API int32_t DCPollImages(SdkSourceDescriptor *source, SdkPollRecord *record);

/* ------------------------------------------------------------------------ */
/* Cameras, sources, folders and properties                                 */
/* ------------------------------------------------------------------------ */

TETHRIX_SDK_API int32_t DCFindFirstCamera(SdkSourceDescriptor *camera);
TETHRIX_SDK_API int32_t DCFindNextCamera(SdkSourceDescriptor *camera);
TETHRIX_SDK_API int32_t DCOpenSource(SdkSourceDescriptor *source);
TETHRIX_SDK_API int32_t DCOpenCameraFolder(SdkSourceDescriptor *camera, SdkSourceDescriptor *folder);
TETHRIX_SDK_API int32_t DCCloseSource(SdkSourceDescriptor *source);

TETHRIX_SDK_API int32_t DCFormatCameraDisk(SdkSourceDescriptor *source);
TETHRIX_SDK_API int32_t DCFormatCameraDiskWithProgressCB(SdkSourceDescriptor *source,
                                                         const DCProgressRecord *progress);
TETHRIX_SDK_API int32_t DCRecoverCameraDisk(SdkSourceDescriptor *source);
TETHRIX_SDK_API int32_t DCCaptureImage(SdkSourceDescriptor *source);
TETHRIX_SDK_API int32_t DCDeleteImage(SdkSourceDescriptor *source, int32_t number, const char *name);
TETHRIX_SDK_API int32_t DCCopyImageToFolder(SdkSourceDescriptor *source, int32_t number,
                                            const char *destination, const char *name,
                                            int32_t withSound);
TETHRIX_SDK_API int32_t DCCopyImageToFolderWithProgressCB(SdkSourceDescriptor *source, int32_t number,
                                                          const char *destination, const char *name,
                                                          int32_t withSound,
                                                          const DCProgressRecord *progress);
/* Kept for old clients: the arguments are not used. */
TETHRIX_SDK_API int32_t DCGetDirEntries(SdkSourceDescriptor *source, void *unused);
TETHRIX_SDK_API int32_t DCGetWorkingDir(SdkSourceDescriptor *source, void *unused);
TETHRIX_SDK_API int32_t DCSetWorkingDir(SdkSourceDescriptor *source, void *unused);
TETHRIX_SDK_API int32_t DCLoadFirmware(SdkSourceDescriptor *source, const char *path,
                                       const DCProgressRecord *progress);
TETHRIX_SDK_API int32_t DCLoadImageFile(SdkSourceDescriptor *source, const char *path,
                                        const DCProgressRecord *progress);
TETHRIX_SDK_API int32_t DCGetPropertyList(SdkSourceDescriptor *camera, uint32_t *byteCount,
                                          void **firstRecord);
TETHRIX_SDK_API int32_t DCGetProperty(SdkSourceDescriptor *camera, int32_t id, uint32_t size, void *value);
TETHRIX_SDK_API int32_t DCSetProperty(SdkSourceDescriptor *camera, int32_t id, uint32_t size,
                                      const void *value);
TETHRIX_SDK_API int32_t DCFindFirstProperty(SdkSourceDescriptor *camera, SdkPropertyRecord *record);
TETHRIX_SDK_API int32_t DCFindNextProperty(SdkSourceDescriptor *camera, SdkPropertyRecord *record);
TETHRIX_SDK_API int32_t DCGetPropertyStructByName(SdkSourceDescriptor *camera, SdkPropertyRecord *record);
TETHRIX_SDK_API int32_t DCGetFolderList(SdkSourceDescriptor *camera, const char *path, uint32_t *byteCount,
                                        void **list);
TETHRIX_SDK_API int32_t DCFindFirstFolder(SdkSourceDescriptor *camera, const char *path,
                                          SdkFolderRecord *record);
TETHRIX_SDK_API int32_t DCFindNextFolder(SdkSourceDescriptor *camera, SdkFolderRecord *record);
/* mode 0 create, 1 rename, 2 delete */
TETHRIX_SDK_API int32_t DCModifyFolder(SdkSourceDescriptor *camera, const char *path, const char *newName,
                                       int32_t mode, int32_t value1, int32_t value2, int32_t value3);
TETHRIX_SDK_API int32_t DCBackUpFileToFolder(SdkSourceDescriptor *camera, int32_t mode, const char *path);
TETHRIX_SDK_API int32_t DCGetStatus(SdkSourceDescriptor *camera, SdkCameraStatus *status);
TETHRIX_SDK_API int32_t DCGetConfig(SdkSourceDescriptor *camera, SdkScsiConfig *config);
TETHRIX_SDK_API int32_t DCSetConfig(SdkSourceDescriptor *camera, const SdkScsiConfig *config);
TETHRIX_SDK_API int32_t DCResetCamera(SdkSourceDescriptor *camera);
TETHRIX_SDK_API int32_t DCTestCamera(SdkSourceDescriptor *camera);
/* buffer: DC_IMAGE_NAME_BUFFER_SIZE bytes */
TETHRIX_SDK_API int32_t DCGetImageName(SdkSourceDescriptor *source, int32_t number, char *buffer);
TETHRIX_SDK_API int32_t DCRenameImage(SdkSourceDescriptor *folder, SdkImageDescriptor *image, int32_t number,
                                      const char *name, const char *newName, const void *reserved);

/* ------------------------------------------------------------------------ */
/* Images                                                                   */
/* ------------------------------------------------------------------------ */

TETHRIX_SDK_API int32_t DCOpenImage(SdkSourceDescriptor *source, int32_t number, const char *name,
                                    SdkImageDescriptor *image);
TETHRIX_SDK_API int32_t DCOpenImageFile(const char *path, SdkImageDescriptor *image);
TETHRIX_SDK_API int32_t DCCloseImage(SdkImageDescriptor *image);

/* folder / buffer: DC_PATH_SIZE bytes */
TETHRIX_SDK_API int32_t DCSetProcessingDirectory(SdkImageDescriptor *image, const char *folder);
TETHRIX_SDK_API int32_t DCGetProcessingDirectory(SdkImageDescriptor *image, char *buffer);
TETHRIX_SDK_API int32_t DCGetThumbnail(SdkImageDescriptor *image, void *buffer);
TETHRIX_SDK_API int32_t DCGetImage(SdkImageDescriptor *image, SdkImageBuffer *buffer, void *userData);
TETHRIX_SDK_API int32_t DCLoadCache(SdkImageDescriptor *image, void *buffer, int32_t chunkCount, int32_t *done);
TETHRIX_SDK_API int32_t DCDecompressCache(SdkImageDescriptor *image, int32_t value);
TETHRIX_SDK_API int32_t DCCleanupCache(SdkImageDescriptor *image);
TETHRIX_SDK_API int32_t DCSaveProcessParameters(SdkImageDescriptor *image);
TETHRIX_SDK_API int32_t DCGetSoundInfo(SdkImageDescriptor *image, int32_t index, SdkSoundInfo *info);
TETHRIX_SDK_API int32_t DCGetSound(SdkImageDescriptor *image, SdkSoundInfo *info, void *buffer);
TETHRIX_SDK_API int32_t DCSetImageType(SdkImageDescriptor *image, int32_t type);
TETHRIX_SDK_API int32_t DCGetImageType(SdkImageDescriptor *image, int32_t *type);
TETHRIX_SDK_API int32_t DCSetRotateType(SdkImageDescriptor *image, float degrees);
TETHRIX_SDK_API int32_t DCGetRotateType(SdkImageDescriptor *image, float *degrees);
/* values: three 16-bit neutral values */
TETHRIX_SDK_API int32_t DCSetWhiteBalance(SdkImageDescriptor *image, int32_t type, const uint16_t *values);
TETHRIX_SDK_API int32_t DCGetWhiteBalance(SdkImageDescriptor *image, int32_t *type, uint16_t *values);
TETHRIX_SDK_API int32_t DCCalculateWhiteBalance(SdkImageDescriptor *image, const SdkRect16 *rect,
                                                uint16_t *values);
TETHRIX_SDK_API int32_t DCSetOutputWindow(SdkImageDescriptor *image, const SdkRect16 *rect);
TETHRIX_SDK_API int32_t DCGetOutputWindow(SdkImageDescriptor *image, SdkRect16 *rect);
TETHRIX_SDK_API int32_t DCSetSubSample(SdkImageDescriptor *image, uint16_t factor);
TETHRIX_SDK_API int32_t DCGetSubSample(SdkImageDescriptor *image, uint16_t *factor);
TETHRIX_SDK_API int32_t DCSetImagePadBytes(SdkImageDescriptor *image, uint8_t bytes);
TETHRIX_SDK_API int32_t DCGetImagePadBytes(SdkImageDescriptor *image, uint8_t *bytes);
TETHRIX_SDK_API int32_t DCSetImageDescription(SdkImageDescriptor *image, int32_t length, void *text);
TETHRIX_SDK_API int32_t DCGetHidden(SdkImageDescriptor *image, int32_t id, void *value);
TETHRIX_SDK_API int32_t DCSetHidden(SdkImageDescriptor *image, int32_t id, void *value);
TETHRIX_SDK_API int32_t DCGetExtension(SdkImageDescriptor *image, int32_t id, void *record);
TETHRIX_SDK_API int32_t DCSetExtension(SdkImageDescriptor *image, int32_t id, uintptr_t value1,
                                       uintptr_t value2, uintptr_t value3, uintptr_t value4,
                                       uintptr_t value5);
TETHRIX_SDK_API int32_t DCWriteWhiteBalanceFile(SdkImageDescriptor *image, const char *path,
                                                const char *description);
/* options: five 32-bit values */
TETHRIX_SDK_API int32_t DCConvertToJPEG(SdkImageDescriptor *image, const char *outputPath,
                                        SdkImageBuffer *buffer, void *userData, const uint32_t *options);

/* ------------------------------------------------------------------------ */
/* Colour management                                                        */
/* ------------------------------------------------------------------------ */

TETHRIX_SDK_API int32_t DCTCMSOpen(uint32_t *context, int32_t *libraryStatus);
TETHRIX_SDK_API int32_t DCTCMSClose(uint32_t context, int32_t *libraryStatus);
TETHRIX_SDK_API int32_t DCTCMSSetMode(SdkImageDescriptor *image, int32_t mode);
/* Answers the mode itself, not a status. */
TETHRIX_SDK_API int32_t DCTCMSGetMode(SdkImageDescriptor *image);
TETHRIX_SDK_API int32_t DCTCMSSetProfile(SdkImageDescriptor *image, int32_t slot, const char *path,
                                         int32_t variant, SdkProfileRecord *record,
                                         SdkProfileHeader *header);
/* path: DC_PATH_SIZE bytes; header may be null */
TETHRIX_SDK_API int32_t DCTCMSGetProfileInfo(SdkImageDescriptor *image, int32_t slot, char *path,
                                             SdkProfileRecord *record, SdkProfileHeader *header);
TETHRIX_SDK_API int32_t DCTCMSGetLastStatus(SdkImageDescriptor *image, int32_t *status);
TETHRIX_SDK_API int32_t DCTCMSGetErrorText(int32_t code, char *buffer, uint32_t size);
TETHRIX_SDK_API int32_t DCTCMSSetCacheControl(const SdkColorCacheControl *control);
TETHRIX_SDK_API int32_t DCTCMSGetCacheControl(SdkColorCacheControl *control);
TETHRIX_SDK_API int32_t DCTCMSSenseCache(SdkColorCacheStats *stats);

#endif /* TETHRIX_SDK_H */
