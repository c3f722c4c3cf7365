#include "camera_images/CameraImageModules.h"

#include "camera_images/proimage/ProImage.h"
#include "imaging/ImagingModules.h"

namespace PictavelCore {

void RegisterCameraImageModules() {
    ImagingModules modules;
    modules.openGen3Body = &ProImage::OpenGen3BodyDriver;
    modules.openGen4Body = &ProImage::OpenGen4BodyDriver;
    modules.openOmniBack = &ProImage::OpenOmniBackDriver;
    modules.loadPlugInsFolder = &ProImage::LoadPlugInsFolder;
    modules.closeGen3Body = &ProImage::CloseGen3BodyDriver;
    modules.closeOmniBack = &ProImage::CloseOmniBackDriver;
    modules.closeGen4Body = &ProImage::CloseGen4BodyDriver;
    ImagingModules::Register(modules);
}

}  // namespace PictavelCore
