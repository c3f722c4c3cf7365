#pragma once
// Which image class serves a file, by model family, entry kind and file version, and the
// creators of the classes this build provides. A class registers by filling its row of the
// creator table in SdkImageClassTable.cpp; the factory refuses a class without one (0x5305).
#include <cstdint>
#include <memory>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkImageBase;
struct SdkDriverSettings;

enum class SdkImageClass { Base, V21, V23, V30, Jpeg, Mode3 };

// The entry kinds besides the plain TIFF (kind 0) that choose a class.
inline constexpr int32_t kKindJpeg = 1;
inline constexpr int32_t kKindWideTiff = 3;

struct SdkImageClassChoice {
    SdkStatus status;  // 0, 0x6002 for an unknown family, 0x411A between a family's older class and 3.0
    SdkImageClass imageClass;
};

// kind: the entry kind after the factory's corrections (1 JPEG, 3 a wide TIFF of a known
// model); version: the maker IFD's tag 3502, compared as a signed number.
SdkImageClassChoice ChooseImageClass(int32_t family, int32_t kind, uint32_t fileVersion);

using SdkImageCreator = std::unique_ptr<SdkImageBase> (*)(const SdkSourceDescriptor* source,
                                                          const SdkDriverSettings* settings);

// Null while the class is not part of the build.
SdkImageCreator FindImageCreator(SdkImageClass imageClass);

}  // namespace TethrixSdk
