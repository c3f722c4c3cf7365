#include "raw_image/stages/SdkGammaTable.h"

#include <cmath>

#include "raw_image/stages/TableMath.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkStatus SdkGammaTable::Build()
{
    if (table_ == nullptr || length_ <= 0) return sdk_status::kNoCurveTable;
    if (!(gamma_ > 0.0) || !std::isfinite(gamma_)) return sdk_status::kNoCurveTable;
    const double exponent = 1.0 / gamma_;
    const double last = length_ > 1 ? static_cast<double>(length_ - 1) : 1.0;
    for (int32_t i = 0; i < length_; ++i) {
        const double value = std::floor(maximum_ * std::pow(i / last, exponent) + 0.5);
        table_[i] = ClampToUint16(ClampDouble(value, 0.0, maximum_));
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
