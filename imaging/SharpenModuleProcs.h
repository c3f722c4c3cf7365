#pragma once
// The sharpening module's entry points, in the module's order, and the process-wide table
// through which the strip renderer reaches the module. The module binding fills the table
// when the image pool starts and empties it at the end; tests may put functions of their own
// in its place. A null entry point is one the module lacks.
#include "imaging/include/qlnx_sharpen.h"
#include "platform/Modules.h"

namespace PictavelCore {

struct SharpenModuleProcs {
    Platform::ModuleHandle module = 0;
    QLNXSharpenInitializeLibraryFn initializeLibrary = nullptr;
    QLNXSharpenTerminateLibraryFn terminateLibrary = nullptr;
    QLNXSharpenCreateSharpenFilterFn createSharpenFilter = nullptr;
    QLNXSharpenReleaseFilterFn releaseFilter = nullptr;
    QLNXSharpenGetBufferSizesFn getBufferSizes = nullptr;
    QLNXSharpenSetStripRectsFn setStripRects = nullptr;
    QLNXSharpenStripFn strip = nullptr;
    QLNXSharpenGetAttributeInfoFn getAttributeInfo = nullptr;
    QLNXSharpenGetAttributeValueFn getAttributeValue = nullptr;
    QLNXSharpenSetAttributeValueFn setAttributeValue = nullptr;
    QLNXSharpenStripWithProgressFn stripWithProgress = nullptr;

    // The process-wide table.
    static SharpenModuleProcs& Global();
    // What QLNXSharpenInitializeLibrary gave; null while the module is not initialised, and
    // the renderer then does not sharpen.
    static QLNXSharpenLibrary*& LibraryContext();
};

}  // namespace PictavelCore
