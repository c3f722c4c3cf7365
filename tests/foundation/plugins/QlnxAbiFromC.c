/* The plug-in interface and the simulator's scripting interface compiled as plain C (a plug-in
 * written in C includes them), with the layouts a C compiler gives them. */
#include <stddef.h>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/qlnx_sim.h"

#include "tests/foundation/plugins/QlnxAbiFromC.h"

/* Every entry point type is usable from C. */
static const QLNXInitializeProc kInitialize = 0;
static const QLNXGetImageRectangleProc kGetImageRectangle = 0;
static const QLNXSampleBalanceProc kSampleBalance = 0;
static const QLNXAllocIORefFromFileHandleRefProc kFromFileHandle = 0;
static const QLNXSim_EmitProc kEmit = 0;

QlnxAbiLayout QlnxAbiLayoutFromC(void) {
    QlnxAbiLayout layout;
    layout.refSize = (int32_t)sizeof(QLNXRef);
    layout.statusSize = (int32_t)sizeof(QLNXStatus);
    layout.rectSize = (int32_t)sizeof(QLNXRect);
    layout.rectRight = (int32_t)offsetof(QLNXRect, right);
    layout.planeLayoutSize = (int32_t)sizeof(QLNXPlaneLayout);
    layout.planeLayoutColumns = (int32_t)offsetof(QLNXPlaneLayout, columns);
    layout.planeLayoutPlanes = (int32_t)offsetof(QLNXPlaneLayout, plane);
    layout.planeLayoutReserved = (int32_t)offsetof(QLNXPlaneLayout, reserved);
    layout.entryPointerSize = (int32_t)sizeof(kInitialize);
    layout.unusedEntries =
        (kInitialize == 0) + (kGetImageRectangle == 0) + (kSampleBalance == 0) + (kFromFileHandle == 0) + (kEmit == 0);
    layout.cardFull = QLNX_CARD_FULL;
    layout.deferredApply = QLNX_DEFERRED_APPLY;
    return layout;
}
