#pragma once
// The process-wide imaging modules that the image pool opens at its first use and closes when
// it ends: the SDK look descriptors, the three camera-driver plug-ins, the sharpening and the
// scaling module, and the reader plug-ins of the program's folder. The image model links no
// camera-image code, so the program registers the real steps (RegisterCameraImageModules of
// camera_images) before the first ImagePool::Get. A step that is not registered is skipped.
//
// Openers and closers report failure by throwing an OrxErrp, an int32_t status or a
// PTErrorCodes value.
namespace PictavelCore {

struct ImagingModules {
    using Step = void (*)();

    // Opened in this order, each in its own guard; the pool keeps each failure's code.
    Step openLookDescriptors = nullptr;
    Step openGen3Body = nullptr;
    Step openGen4Body = nullptr;
    Step openOmniBack = nullptr;
    Step openSharpening = nullptr;
    Step openScaling = nullptr;
    // Then this one, whose failure reaches the caller of ImagePool::Get.
    Step loadPlugInsFolder = nullptr;

    // Closed in this order when the pool ends.
    Step closeLookDescriptors = nullptr;
    Step closeGen3Body = nullptr;
    Step closeOmniBack = nullptr;
    Step closeGen4Body = nullptr;
    Step closeSharpening = nullptr;
    Step closeScaling = nullptr;

    // Replaces every step; returns what was registered before.
    static ImagingModules Register(const ImagingModules& modules);
    static ImagingModules Registered();
};

}  // namespace PictavelCore
