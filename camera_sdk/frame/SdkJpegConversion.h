#pragma once
// The JPEG writer behind DCConvertToJPEG, supplied by the raw image layer.

#include <cstdint>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace SdkJpegConversion {

using Convert = SdkStatus (*)(SdkImageDescriptor* image, const char* outputPath, SdkImageBuffer* buffer, void* userData,
                              const uint32_t* options);

// Null while no converter can be created.
Convert Current();

// Replaces the converter (null restores the built-in one); returns the previous one.
Convert Replace(Convert convert);

}  // namespace SdkJpegConversion

}  // namespace TethrixSdk
