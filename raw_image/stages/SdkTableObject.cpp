#include "raw_image/stages/SdkTableObject.h"

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkStatus SdkTableObject::SetTable(uint16_t* table, int32_t length, int32_t maximum)
{
    if (length <= 0 || (length & 1) != 0 || table == nullptr) return sdk_status::kBadTable;
    table_ = table;
    length_ = length;
    maximum_ = maximum;
    tableSet_ = true;
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
