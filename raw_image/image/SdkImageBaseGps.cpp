// GPS text of the image description: the display text put in place of the receiver's
// sentence, and the dated copy the descriptor reports.
#include <new>

#include "raw_image/image/GpsText.h"
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

std::optional<std::string> SdkImageBase::FormatGpsText(const std::string& text) const
{
    return TethrixSdk::FormatGpsText(text);
}

void SdkImageBase::InsertGpsText(const std::string& display)
{
    if (description_.empty()) return;
    const size_t length = std::min<size_t>(info_.descriptionLength, description_.size());
    TethrixSdk::InsertGpsText(reinterpret_cast<uint8_t*>(description_.data()), length, display);
}

SdkStatus SdkImageBase::FormatGpsDateTime(const std::string& text)
{
    try {
        const std::string dated = TethrixSdk::FormatGpsDateTime(info_.dateTime, text);
        uint32_t length = 0;
        const SdkStatus status =
            StoreText(dated.c_str(), static_cast<uint32_t>(dated.size()), dateGps_, length, info_.dateGps);
        if (status == 0) info_.dateGpsLength = length + 1;  // with its terminating zero
        return status;
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
}

}  // namespace TethrixSdk
