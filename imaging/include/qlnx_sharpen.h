/*
 * The sharpening module's interface: eleven entry points over opaque library and filter
 * handles. Shared by the image model's strip renderer, the module binding and the module.
 * Plain C; depends on <stdint.h> and the plug-in interface (for QLNXRect and
 * QLNXPlaneLayout) only.
 *
 * Rectangles are QLNXRect: top, left, bottom, right, with bottom and right exclusive.
 * Pixels arrive as QLNXPlaneLayout records: kind 3, 16 bits, column step 6, row step
 * width x 6, planes at the buffer, buffer + 2 and buffer + 4 (interleaved 16-bit samples).
 *
 * The arguments follow the renderer's data flow: the image fills the input buffer with the
 * rectangle to render (the strip with the margins the filter needs), the module reads it and
 * writes the strip into the output buffer, through a work buffer of its own.
 */
#ifndef TETHRIX_QLNX_SHARPEN_H
#define TETHRIX_QLNX_SHARPEN_H

#include <stdint.h>

#include "foundation/include/qlnx_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QLNX_SHARPEN_API
#define QLNX_SHARPEN_API
#endif

typedef struct QLNXSharpenLibrary QLNXSharpenLibrary;
typedef struct QLNXSharpenFilter QLNXSharpenFilter;

/* Answers 1 to go on; any other answer asks the module to stop. */
typedef int32_t (*QLNXSharpenProgressFn)(int32_t percent, void* context);

enum {
    QLNX_SHARPEN_OK = 0,
    QLNX_SHARPEN_STRIP_OUTSIDE = 2, /* a strip outside the image rectangle */
    QLNX_SHARPEN_NULL_ARGUMENT = 105,
    QLNX_SHARPEN_NO_ATTRIBUTE = 400,
    QLNX_SHARPEN_STOPPED = 735,        /* the progress function asked to stop */
    QLNX_SHARPEN_PROGRESS_STOP = 2041, /* what a progress function answers to stop */
    QLNX_SHARPEN_FILTER_KIND = 2       /* the kind of filter the renderer creates */
};

/* Attributes of a filter. */
enum { QLNX_SHARPEN_ATTR_AMOUNT = 1, QLNX_SHARPEN_ATTR_RADIUS = 2, QLNX_SHARPEN_ATTR_THRESHOLD = 3 };

#define QLNX_SHARPEN_ENTRY(ret, name, args) \
    typedef ret(*name##Fn) args;            \
    QLNX_SHARPEN_API ret name args;

/* `reserved` is null. */
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenInitializeLibrary, (void* reserved, QLNXSharpenLibrary** library))
/* Clears *library. */
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenTerminateLibrary, (QLNXSharpenLibrary * *library))
/* A filter for the image rectangle; a, b and c are the rendering's three sharpening values;
 * with `limitToNeighbours` each result stays within its 3 x 3 input neighbourhood. */
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenCreateSharpenFilter,
                   (QLNXSharpenLibrary * library, QLNXSharpenFilter** filter, const QLNXRect* image, int32_t kind,
                    int32_t a, int32_t b, int32_t c, int32_t limitToNeighbours))
/* Clears *filter. */
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenReleaseFilter, (QLNXSharpenFilter * *filter))
/* Bytes of the input, work and output buffers that any strip of this size needs, wherever
 * it lies in the image. */
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenGetBufferSizes,
                   (QLNXSharpenFilter * filter, const QLNXRect* strip, uint64_t* inputSize, uint64_t* workSize,
                    uint64_t* outputSize))
/* The rectangle the input buffer must hold for this strip. */
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenSetStripRects,
                   (QLNXSharpenFilter * filter, const QLNXRect* strip, QLNXRect* renderRect))
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenStrip,
                   (QLNXSharpenFilter * filter, void* work, const QLNXRect* strip, const QLNXPlaneLayout* output,
                    const QLNXPlaneLayout* input))
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenGetAttributeInfo,
                   (QLNXSharpenFilter * filter, int32_t attribute, int32_t* minimum, int32_t* maximum))
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenGetAttributeValue,
                   (QLNXSharpenFilter * filter, int32_t attribute, int32_t* value))
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenSetAttributeValue,
                   (QLNXSharpenFilter * filter, int32_t attribute, int32_t value))
/* As QLNXSharpenStrip, reporting to `progress`; 735 when it asked to stop. */
QLNX_SHARPEN_ENTRY(int32_t, QLNXSharpenStripWithProgress,
                   (QLNXSharpenFilter * filter, void* work, const QLNXRect* strip, const QLNXPlaneLayout* output,
                    const QLNXPlaneLayout* input, QLNXSharpenProgressFn progress, void* context))

#undef QLNX_SHARPEN_ENTRY

#ifdef __cplusplus
}
#endif

#endif /* TETHRIX_QLNX_SHARPEN_H */
