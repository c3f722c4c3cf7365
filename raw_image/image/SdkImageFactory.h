#pragma once
// Creates the image object that fits one file of a source. A source's OpenImage hands it the
// entry; the factory reads the start of the file through the source (ReadImageData), may
// correct the entry's kind (SetImageKind) and opens the image. The library's own factory
// (SdkImageBase::CreateForFile) is installed from the start; tests may install another, or
// none, in which case images cannot be opened.

#include <cstdint>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct SdkDriverSettings;
struct SdkImageEntry;
class SdkImage;
class SdkSource;

class SdkImageFactory {
public:
    virtual ~SdkImageFactory() = default;

    // On success `image` receives the new image, which the source's entry owns from then on.
    // On failure the status is returned, and an image created before the failure is handed
    // back in `image` for the caller to destroy.
    virtual SdkStatus CreateForFile(SdkSource& source, int32_t index, int32_t kind, SdkImageDescriptor* imageDescriptor,
                                    uint32_t sourceKind, const SdkDriverSettings* settings,
                                    SdkSourceDescriptor* sourceDescriptor, SdkImage*& image,
                                    const SdkImageEntry& entry) = 0;

    // The installed factory (the library's own unless replaced), or null.
    static SdkImageFactory* Current();
    // Installs a factory (null removes it); returns the previous one. The caller keeps ownership.
    static SdkImageFactory* Install(SdkImageFactory* factory);
};

}  // namespace TethrixSdk
