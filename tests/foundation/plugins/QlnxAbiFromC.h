/* Layouts of the plug-in interface as the C compiler sees them. */
#ifndef TETHRIX_TESTS_QLNX_ABI_FROM_C_H
#define TETHRIX_TESTS_QLNX_ABI_FROM_C_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QlnxAbiLayout {
    int32_t refSize, statusSize;
    int32_t rectSize, rectRight;
    int32_t planeLayoutSize, planeLayoutColumns, planeLayoutPlanes, planeLayoutReserved;
    int32_t entryPointerSize;
    int32_t unusedEntries;
    int32_t cardFull, deferredApply;
} QlnxAbiLayout;

QlnxAbiLayout QlnxAbiLayoutFromC(void);

#ifdef __cplusplus
}
#endif

#endif
