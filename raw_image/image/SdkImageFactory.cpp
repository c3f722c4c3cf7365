#include "raw_image/image/SdkImageFactory.h"

#include <memory>

#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// The library's own factory: SdkImageBase::CreateForFile and the image classes it knows.
class BuiltInImageFactory : public SdkImageFactory {
public:
    SdkStatus CreateForFile(SdkSource& source, int32_t index, int32_t kind, SdkImageDescriptor* imageDescriptor,
                            uint32_t, const SdkDriverSettings* settings, SdkSourceDescriptor* sourceDescriptor,
                            SdkImage*& image, const SdkImageEntry& entry) override
    {
        std::unique_ptr<SdkImageBase> created;
        const SdkStatus status = SdkImageBase::CreateForFile(source, index, kind, imageDescriptor, settings,
                                                             sourceDescriptor, created, entry);
        image = created.release();
        return status;
    }
};

SdkImageFactory*& InstalledFactory()
{
    static BuiltInImageFactory builtIn;
    static SdkImageFactory* factory = &builtIn;
    return factory;
}

}  // namespace

SdkImageFactory* SdkImageFactory::Current() { return InstalledFactory(); }

SdkImageFactory* SdkImageFactory::Install(SdkImageFactory* factory)
{
    SdkImageFactory* previous = InstalledFactory();
    InstalledFactory() = factory;
    return previous;
}

}  // namespace TethrixSdk
