#pragma once
// What changed in an image, as Image::NotifyImageChange tells its listeners.
#include <cstdint>

namespace PictavelCore {

enum ImageChangeKind : int32_t {
    kImageChanged = 0,  // a general change (not sent by this system)
    kProcessParamChanged = 1,
    kSoundsChanged = 2,
    kMetaDataWritten = 3,
    kMarkFlagChanged = 4,
    kImageRenamed = 5,
};

}  // namespace PictavelCore
