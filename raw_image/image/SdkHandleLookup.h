#pragma once
// How the raw image layer finds the objects behind the C interface's handles. The handle tables
// belong to the interface above this layer: it installs its two lookups when the SDK opens, and
// until then every handle is unknown.

#include <cstdint>

namespace TethrixSdk {

class SdkImage;
class SdkSource;

namespace SdkHandleLookup {

using FindSource = SdkSource* (*)(int32_t handle);
using FindImage = SdkImage* (*)(int32_t handle);

void Install(FindSource findSource, FindImage findImage);

// Null for an unknown handle, and while no lookup is installed.
SdkSource* Source(int32_t handle);
SdkImage* Image(int32_t handle);

}  // namespace SdkHandleLookup

}  // namespace TethrixSdk
