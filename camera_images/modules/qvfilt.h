/*
 * The scaling filter module's interface, shared by the module binding (ScaleModule,
 * ScaleFilter) and the module. Plain C; depends on <stdint.h> only.
 *
 * Every call gets the module's handle: the 32-bit id of the buffer in which the binding keeps
 * its module record. The module keeps its state per handle. Calls answer 1 for success.
 * Rectangles are top, left, bottom, right, with bottom and right exclusive.
 */
#ifndef TETHRIX_QVFILT_H
#define TETHRIX_QVFILT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QVFILT_API
#define QVFILT_API
#endif

typedef uint32_t QvFiltHandle;

enum {
    QVFILT_OK = 1,
    QVFILT_REFUSED = 0,
    QVFILT_STOPPED = 2041,     /* what a progress function answers to stop */
    QVFILT_STOPPED_ALT = 2042, /* the second way to stop, passed back as well */
    QVFILT_SAMPLE_8 = 3,       /* sample codes of the image records */
    QVFILT_SAMPLE_16 = 5,
    QVFILT_MAX_CHANNELS = 8,
    QVFILT_INFO_SIZE = 528
};

/* Colour models of the set-up block. */
#define QVFILT_COLOUR_3CLR 0x33434C52u
#define QVFILT_COLOUR_GRAY 0x47524159u

typedef struct QvFiltRect {
    int32_t top, left, bottom, right;
} QvFiltRect;

/* The scale is numerator / denominator. */
typedef struct QvFiltSetupValues {
    int32_t numerator;
    int32_t denominator;
    uint32_t colourSpace; /* QVFILT_COLOUR_3CLR or QVFILT_COLOUR_GRAY */
    int32_t colourFlag;   /* 0 for 3 channels, -1 for gray */
} QvFiltSetupValues;

typedef struct QvFiltSetupArg {
    int32_t version; /* 2 */
    int32_t count;   /* 4: the values in the block */
    const QvFiltSetupValues* values;
} QvFiltSetupArg;

typedef struct QvFiltChannel {
    int32_t width;
    int32_t pixelStride; /* bytes */
    int32_t height;
    int32_t rowStride;  /* bytes */
    int32_t sampleCode; /* QVFILT_SAMPLE_8 or QVFILT_SAMPLE_16 */
    uint32_t unused;    /* 0: the addresses follow the channels */
} QvFiltChannel;

/* One image as the module reads or writes it: the area (exclusive ends) within an image of
 * the given size, and the first `channelCount` channels with their first samples' addresses. */
typedef struct QvFiltImage {
    int32_t left, top, right, bottom;
    int32_t imageWidth;
    int32_t imageHeight;
    int32_t channelCount;
    QvFiltChannel channel[QVFILT_MAX_CHANNELS];
    int32_t padding;
    void* address[QVFILT_MAX_CHANNELS];
} QvFiltImage;

typedef struct QvFiltPair {
    int32_t first, second;
} QvFiltPair;

/* Answers 1 to go on; another answer stops the filter, which passes 2041 and 2042 back. */
typedef int32_t (*QvFiltProgressFn)(int32_t percent, void* context);

#define QVFILT_ENTRY(name, args)     \
    typedef int16_t(*name##Fn) args; \
    QVFILT_API int16_t name args;

/* Fills the 528-byte information block. */
QVFILT_ENTRY(QvFiltGetInfoPriv, (QvFiltHandle handle, void* info))
QVFILT_ENTRY(QvFiltSetup, (QvFiltHandle handle, const QvFiltSetupArg* setup))
/* Fills the rectangles the caller left zero: from the destination strip when the filter is
 * destination-driven (sourceDriven 0). */
QVFILT_ENTRY(QvFiltRectangles,
             (QvFiltHandle handle, QvFiltRect* sourceStrip, QvFiltRect* sourceArea, QvFiltRect* workArea,
              QvFiltRect* destinationStrip, int16_t* option, int16_t stripsUsed, int16_t sourceDriven))
QVFILT_ENTRY(QvFiltClose, (QvFiltHandle handle))
QVFILT_ENTRY(QvFiltStripBegin, (QvFiltHandle handle, const QvFiltRect* sourceImage))
QVFILT_ENTRY(QvFiltStripEnd, (QvFiltHandle handle))
/* `reserved` is null; `pairs` are eight (1, 0) pairs. */
QVFILT_ENTRY(QvFiltProcess,
             (QvFiltHandle handle, const QvFiltImage* source, const void* reserved, const QvFiltImage* work,
              const QvFiltPair* pairs, QvFiltProgressFn progress, void* context, const QvFiltImage* destination))
/* Optional. */
QVFILT_ENTRY(QvFiltUnloadPlugin, (QvFiltHandle handle))

#undef QVFILT_ENTRY

#ifdef __cplusplus
}
#endif

#endif /* TETHRIX_QVFILT_H */
