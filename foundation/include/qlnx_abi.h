/*
 * The camera-driver plug-in interface: the QLNX entry points, their pointer types,
 * value type codes, attribute numbers, event codes and status values.
 *
 * Shared by the binding (BBPlugIn), the camera core, the camera raw image and the
 * simulated plug-ins. Plain C; depends on <stdint.h> only. The entry points are the rows of
 * qlnx_entries.def beside it.
 */
#ifndef TETHRIX_QLNX_ABI_H
#define TETHRIX_QLNX_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A module that implements the interface defines QLNX_API to export its entry points. */
#ifndef QLNX_API
#define QLNX_API
#endif

/* ---- basic types ---------------------------------------------------------------- */

typedef uint32_t QLNXRef;   /* every reference and session; 0 = none */
typedef int32_t QLNXStatus; /* 0 = success */

/* bottom and right are exclusive */
typedef struct QLNXRect {
    int32_t top, left, bottom, right;
} QLNXRect;

/* The image model's plane layout: where a strip of 16-bit samples goes.
 * kind 1: one plane (plane[0] only); kind 3: three planes; kind 4: three planes in
 * four-sample pixels. Plane addresses move by the steps, which count bytes. */
typedef struct QLNXPlaneLayout {
    int32_t kind;
    int32_t bitsPerSample;
    int32_t columnStep; /* in bytes, either sign */
    int32_t rowStep;    /* in bytes, either sign */
    int32_t rows;
    int32_t columns;
    void* plane[3]; /* a null plane is skipped */
    int32_t reserved[4];
} QLNXPlaneLayout;

typedef void (*QLNXCameraAddedFn)(void* user);
/* path: pointer and length, no NUL, valid only during the call */
typedef void (*QLNXCameraEventFn)(int32_t event, int32_t word, const char* path, int32_t length, void* user);
typedef void (*QLNXDirectoryUpdateFn)(void* user, int32_t code);
/* A nonzero answer asks the plug-in to stop. */
typedef int32_t (*QLNXProgressFn)(void* user, int32_t total, int32_t done);

/* ---- status values ---------------------------------------------------------------- */

enum {
    QLNX_OK = 0,
    QLNX_INIT_REFUSED = 101,
    QLNX_NO_MEMORY = 102,
    QLNX_BAD_REF = 103,
    QLNX_READ_ONLY = 104,
    QLNX_NOT_SUPPORTED = 105,
    QLNX_CAMERA_GONE = 106,
    QLNX_READ_PAST_END = 107,
    QLNX_ALREADY_INITIALIZED = 108, /* usable */
    QLNX_DRIVER_TOO_OLD = 109,
    QLNX_NOT_FOUND = 110,
    QLNX_BUSY = 111,
    QLNX_TRANSFER_ERROR = 113,
    QLNX_INVALID_VALUE = 114,
    QLNX_END_OF_ITERATION = 200,
    QLNX_DEFERRED_APPLY = 308,
    QLNX_ATTRIBUTE_NOT_SUPPORTED = 400,
    QLNX_BOX_OUTSIDE_IMAGE = 514,
    QLNX_BOX_NOT_SAMPLEABLE = 515,
    QLNX_STOPPED = 527,
    /* answers of QLNX_COMMAND_TAKE_PICTURE */
    QLNX_CARD_FULL = 0x120000,
    QLNX_CAMERA_MEMORY_FULL = 0xD0000,
    QLNX_NO_CARD = 0x220000
};

/* ---- modes and commands ------------------------------------------------------------ */

enum {
    QLNX_MODE_IMAGES = 0,  /* BBPlugIn::Initialize, the camera raw image */
    QLNX_MODE_CAMERAS = 1, /* the camera core */
    QLNX_COMMAND_TAKE_PICTURE = 8
};

/* ---- value type codes of session, camera, property and directory-item references ---- */

enum {
    QLNX_TYPE_ON_OFF = 1,
    QLNX_TYPE_INTEGER = 2,
    QLNX_TYPE_TEXT = 3,
    QLNX_TYPE_LIST = 4,
    QLNX_TYPE_NO_VALUE = 5,
    QLNX_TYPE_RANGE2 = 6,
    QLNX_TYPE_GROUP = 7,
    QLNX_TYPE_RANGE2B = 20
};

/* ---- data type codes of image references ------------------------------------------- */

enum {
    QLNX_IMAGE_FLAG = 1, /* a byte-sized value in 32 bits */
    QLNX_IMAGE_INT32 = 2,
    QLNX_IMAGE_BYTES = 5, /* texts counted with their NUL */
    QLNX_IMAGE_INT32X3 = 8,
    QLNX_IMAGE_LIGHTING = 9, /* three int16 */
    QLNX_IMAGE_FLOAT = 10,
    QLNX_IMAGE_ROTATION = 15, /* int32 */
    QLNX_IMAGE_INT16X3 = 17,  /* balance or temperature triple */
    QLNX_IMAGE_RECT = 18,     /* one QLNXRect */
    QLNX_IMAGE_FLOATX3 = 19   /* levels */
};

/* ---- attribute numbers --------------------------------------------------------------- */

enum {
    /* session */
    QLNX_ATTR_RAW_EXTENSION = 112, /* text, ".DCR" */
    /* camera */
    QLNX_ATTR_CAMERA_NAME = 501,
    QLNX_ATTR_CAMERA_MODEL = 502,
    QLNX_ATTR_CAMERA_FIRMWARE = 503,
    /* directory item */
    QLNX_ATTR_ITEM_NAME = 601,   /* text; a rename writes type 3 with the NUL counted */
    QLNX_ATTR_ITEM_SIZE = 602,   /* uint32_t, count 1 */
    QLNX_ATTR_ITEM_FOLDER = 604, /* int32_t, count 1 */
    /* property; ids 0 up to the highest index are the list texts */
    QLNX_ATTR_PROP_KEY = 1001,
    QLNX_ATTR_PROP_LABEL = 1002,
    QLNX_ATTR_PROP_TYPE = 1003,
    QLNX_ATTR_PROP_VALUE = 1004,
    QLNX_ATTR_PROP_ACCESS = 1006, /* bit 0 writable, bit 1 second flag */
    QLNX_ATTR_PROP_MINIMUM = 1007,
    QLNX_ATTR_PROP_MAXIMUM = 1008, /* or the highest list index */
    QLNX_ATTR_PROP_TIP = 1009,
    QLNX_ATTR_PROP_MAX_LENGTH = 1010
};

enum { QLNX_ACCESS_WRITABLE = 1, QLNX_ACCESS_SECOND = 2 };

/* ---- camera events and directory updates --------------------------------------------- */

enum {
    QLNX_EVENT_PROPERTY_CHANGED = 1, /* no path */
    QLNX_EVENT_2 = 2,                /* no path */
    QLNX_EVENT_STATUS_CHANGED = 3,   /* no path; card inserted or removed */
    QLNX_EVENT_FOLDER_CHANGED = 4,   /* card and folders, no leading "/": "CARD0/DCIM/100TLX" */
    QLNX_EVENT_SHUTTER = 5,          /* no path */
    QLNX_EVENT_NEW_FILE = 9,         /* "/MEMORY/NAME.DCR", "/CARD0/DCIM/100TLX/NAME.DCR" */
    QLNX_EVENT_FILE_REMOVED = 10,    /* a file path */
    QLNX_EVENT_CAMERA_GONE = 100     /* no path */
};

enum { QLNX_DIR_CHILD_ADDED = 9, QLNX_DIR_CHILD_REMOVED = 10 };

/* ---- entry points ----------------------------------------------------------------------- */

/* Each entry point and its pointer type, from the table of entry points. */
#define QLNX_ENTRY(slot, name, rule, parameters, arguments) \
    typedef QLNXStatus(*QLNX##name##Proc) parameters;       \
    QLNX_API QLNXStatus QLNX##name parameters;
#define QLNX_RESERVED(slot)
#include "qlnx_entries.def"
#undef QLNX_ENTRY
#undef QLNX_RESERVED

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TETHRIX_QLNX_ABI_H */
