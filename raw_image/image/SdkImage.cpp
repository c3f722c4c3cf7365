#include "raw_image/image/SdkImage.h"

#include "raw_image/image/SdkHandleLookup.h"

namespace TethrixSdk {

SdkImage::SdkImage(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
    : settings_(settings), source_(nullptr)
{
    if (source != nullptr) {
        source_ = SdkHandleLookup::Source(static_cast<int32_t>(source->handle));
    }
}

SdkImage::~SdkImage() = default;

bool SdkImage::IsValid() { return source_ != nullptr; }

SdkStatus SdkImage::UpdateColorSpace(int32_t, char*, int32_t*) { return sdk_status::kOk; }

}  // namespace TethrixSdk
