#include "camera_core/CameraFactories.h"

#include <utility>

#include "camera_core/LumoDCCamera.h"
#include "camera_core/TLXCamera.h"

namespace TethrixCore {

namespace {

// The built-in makers. The camera classes of the two families plug in here.
OrxRef<Camera> BuiltInPlugInCamera(const PlugInCameraArgs& args) {
    return OrxRef<Camera>(new LumoDCCamera(args.plugin, args.session, args.name, args.camera, args.kind));
}
OrxRef<Camera> BuiltInSdkCamera(const SdkSourceDescriptor& descriptor) {
    return OrxRef<Camera>(new TLXCamera(descriptor));
}

PlugInCameraMaker& PlugInMaker() {
    static PlugInCameraMaker maker = BuiltInPlugInCamera;
    return maker;
}

SdkCameraMaker& SdkMaker() {
    static SdkCameraMaker maker = BuiltInSdkCamera;
    return maker;
}

}  // namespace

OrxRef<Camera> MakePlugInCamera(const PlugInCameraArgs& args) { return PlugInMaker()(args); }

OrxRef<Camera> MakeSdkCamera(const SdkSourceDescriptor& descriptor) { return SdkMaker()(descriptor); }

PlugInCameraMaker SetPlugInCameraMaker(PlugInCameraMaker maker) {
    if (!maker) maker = BuiltInPlugInCamera;
    return std::exchange(PlugInMaker(), std::move(maker));
}

SdkCameraMaker SetSdkCameraMaker(SdkCameraMaker maker) {
    if (!maker) maker = BuiltInSdkCamera;
    return std::exchange(SdkMaker(), std::move(maker));
}

}  // namespace TethrixCore
