#include "raw_image/image/SdkImage.h"

#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkSourceTable.h"

SdkImage::SdkImage(const SdkSourceDescriptor* source, const SdkDriverSettings* settings)
    : settings_(settings), source_(nullptr)
{
    SdkSourceTable* sources = SdkFrame::Sources();
    if (source != nullptr && sources != nullptr) {
        source_ = sources->Find(static_cast<int32_t>(source->handle));
    }
}

SdkImage::~SdkImage() = default;

bool SdkImage::IsValid() { return source_ != nullptr; }

SdkStatus SdkImage::UpdateColorSpace(int32_t, char*, int32_t*) { return 0; }
