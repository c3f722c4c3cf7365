#pragma once
// Where the root gets its camera objects: one replaceable maker per camera family. A maker
// answers null when its family cannot make the camera; the root then lets go of what it was
// given for it.
#include <cstdint>
#include <functional>
#include <string>

#include <tethrix_sdk.h>
#include "camera_core/Camera.h"
#include "foundation/BBPlugIn.h"
#include "foundation/OrxRef.h"

namespace TethrixCore {

// A camera served by a driver plug-in, as the family's camera iterator delivered it.
struct PlugInCameraArgs {
    OrxRef<PictavelCore::BBPlugIn> plugin;
    QLNXRef session = 0;
    std::string name;
    // Owned by the camera once it is made.
    QLNXRef camera = 0;
    // 0 third-generation bodies, 1 digital back, 2 fourth-generation bodies.
    int32_t kind = 0;
};

using PlugInCameraMaker = std::function<OrxRef<Camera>(const PlugInCameraArgs&)>;
// A camera that the SDK drives, from the descriptor its enumeration filled.
using SdkCameraMaker = std::function<OrxRef<Camera>(const SdkSourceDescriptor&)>;

OrxRef<Camera> MakePlugInCamera(const PlugInCameraArgs& args);
OrxRef<Camera> MakeSdkCamera(const SdkSourceDescriptor& descriptor);

// Replace a family's maker (an empty one restores the built-in maker); each answers the previous.
PlugInCameraMaker SetPlugInCameraMaker(PlugInCameraMaker maker);
SdkCameraMaker SetSdkCameraMaker(SdkCameraMaker maker);

}  // namespace TethrixCore
