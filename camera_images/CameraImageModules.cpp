#include "camera_images/CameraImageModules.h"

#include "camera_images/looks/TLXImage.h"
#include "camera_images/proimage/ProImage.h"
#include "imaging/Image.h"
#include "imaging/ImagingModules.h"

namespace PictavelCore {

void RegisterCameraImageModules() {
    ImagingModules modules;
    modules.openLookDescriptors = &TLXImage::OpenDriver;
    modules.openGen3Body = &ProImage::OpenGen3BodyDriver;
    modules.openGen4Body = &ProImage::OpenGen4BodyDriver;
    modules.openOmniBack = &ProImage::OpenOmniBackDriver;
    modules.openSharpening = &Image::OpenSharpenLibrary;
    modules.openScaling = &Image::OpenScaleModule;
    modules.loadPlugInsFolder = &ProImage::LoadPlugInsFolder;
    modules.closeLookDescriptors = &TLXImage::CloseDriver;
    modules.closeGen3Body = &ProImage::CloseGen3BodyDriver;
    modules.closeOmniBack = &ProImage::CloseOmniBackDriver;
    modules.closeGen4Body = &ProImage::CloseGen4BodyDriver;
    modules.closeSharpening = &Image::CloseSharpenLibrary;
    modules.closeScaling = &Image::CloseScaleModule;
    ImagingModules::Register(modules);
}

}  // namespace PictavelCore
