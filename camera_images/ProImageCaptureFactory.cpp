#include "camera_images/ProImageCaptureFactory.h"

#include "camera_images/proimage/ProImage.h"

namespace PictavelCore {

OrxRef<Image> ProImageCaptureFactory::OpenOnIORef(const OrxRef<BBPlugIn>& plugin, QLNXRef session, QLNXRef io) {
    try {
        return OrxRef<Image>(new ProImage(FilePathSpec(), plugin, session, io));
    } catch (...) {
        if (plugin && plugin->QLNXFreeRef && io) plugin->QLNXFreeRef(io);
        throw;
    }
}

OrxRef<Image> ProImageCaptureFactory::OpenForWriteBack(const FilePathSpec& path, int32_t driverKind) {
    return OrxRef<Image>(new ProImage(path, driverKind));
}

}  // namespace PictavelCore
