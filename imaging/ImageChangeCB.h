#pragma once
// A listener of one image. The image never owns its listeners; every call runs on the thread
// that made the change.
#include "foundation/FilePathSpec.h"

namespace PictavelCore {

class ImageChangeCB {
public:
    virtual ~ImageChangeCB() = default;
    virtual void OnImageChanged(const FilePathSpec& /*path*/) {}
    virtual void OnProcessParamChanged(const FilePathSpec& /*path*/) {}
    virtual void OnSoundsChanged(const FilePathSpec& /*path*/) {}
    virtual void OnMetaDataWritten(const FilePathSpec& /*path*/) {}
    virtual void OnFlagChanged(const FilePathSpec& /*path*/) {}
    virtual void OnPathChanged(const FilePathSpec& /*previous*/, const FilePathSpec& /*path*/) {}
};

}  // namespace PictavelCore
