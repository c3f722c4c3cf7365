#pragma once
// The images of the captures of plug-in cameras, as the program installs them for the camera
// core (CaptureImageFactory::Install): camera raw images over the capture's IO reference, and
// on the saved raw file for writing changed parameters back.
#include "camera_core/CaptureImageFactory.h"

namespace PictavelCore {

class ProImageCaptureFactory : public TethrixCore::CaptureImageFactory {
public:
    // A ProImage on an empty path that owns `io` from this call on; the reference is freed
    // here when the image cannot be made.
    OrxRef<Image> OpenOnIORef(const OrxRef<BBPlugIn>& plugin, QLNXRef session, QLNXRef io) override;
    // A ProImage of the file through the shared driver of `driverKind`.
    OrxRef<Image> OpenForWriteBack(const FilePathSpec& path, int32_t driverKind) override;
};

}  // namespace PictavelCore
