#pragma once

namespace PictavelCore {

// Registers the camera images' module steps with the image pool (ImagingModules): the SDK look
// descriptors, the three camera-driver plug-ins, the sharpening and the scaling module, and the
// reader plug-ins of the PlugIns folder. The program calls it once, before the first
// ImagePool::Get.
void RegisterCameraImageModules();

}  // namespace PictavelCore
