#pragma once
// The imaging library's own error codes. Inner operations of the image model, the modules and
// the exporters throw them by value (`throw kPTNotSupported;`), never inside an OrxErrp.
// A module's integer status travels as a PTErrorCodes value of the same number.
#include <cstdint>

namespace PictavelCore {

enum PTErrorCodes : int32_t {
    kPTNotSupported = 1303,  // the image class cannot perform the operation
    kPTThumbnailsNotReady = 2106,
    kPTShortTransfer = 2110,
    kPTThumbnailLoad = 2201,
    kPTThumbnailResampling = 2202,
    kPTSharpenModule = 2600,
    kPTSharpenEntryMissing = 2601,
    kPTScaleModuleMissing = 2800,
    kPTScaleModuleLoad = 2801,  // the scale filter's own statuses follow from 2802
};

}  // namespace PictavelCore
