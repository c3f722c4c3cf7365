#pragma once
// The calls of the colour layer, as a script of failures names them (platform/colour/StandIns.h).
#include <cstdint>

namespace Platform::cms {

enum class Call : int32_t {
    kInitialize,
    kTerminate,
    kGetDefaultDatabase,
    kSearchProfiles,
    kLoadProfile,
    kLoadProfileFromBuffer,
    kLoadHeaderBlock,
    kFreeProfile,
    kGetProfileSize,
    kSaveProfileToBuffer,
    kGetProfileHeader,
    kTagExists,
    kGetTag,
    kFreeTag,
    kGetTransform,
    kCombineTransforms,
    kGetTransformChannels,
    kEvaluate,
    kFreeTransform,
    kGetErrorText,
    kCount
};

}  // namespace Platform::cms
