#pragma once
// Creates the image object that fits one file of a source. A source's OpenImage hands it the
// entry; the factory reads the start of the file through the source (ReadImageData), may
// correct the entry's kind (SetImageKind) and opens the image. Until the image classes are
// built in, no factory is installed and images cannot be opened.

#include <cstdint>

#include "camera_sdk/include/tethrix_sdk.h"

struct SdkDriverSettings;
struct SdkImageEntry;
class SdkImage;
class SdkSource;

class SdkImageFactory {
public:
    virtual ~SdkImageFactory() = default;

    // On success `image` receives the new image, which the source's entry owns from then on;
    // on failure it stays null and the status is returned.
    virtual int32_t CreateForFile(SdkSource& source, int32_t index, int32_t kind, SdkImageDescriptor* imageDescriptor,
                                  uint32_t sourceKind, const SdkDriverSettings* settings,
                                  SdkSourceDescriptor* sourceDescriptor, SdkImage*& image,
                                  const SdkImageEntry& entry) = 0;

    // The installed factory, or null.
    static SdkImageFactory* Current();
    // Installs a factory (null removes it); returns the previous one. The caller keeps ownership.
    static SdkImageFactory* Install(SdkImageFactory* factory);
};
