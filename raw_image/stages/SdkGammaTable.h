#pragma once
// A gamma curve into a caller's table: entry i = floor(maximum x (i / (length - 1))^(1 / gamma)
// + 0.5), so that a 4096-entry table runs from 0 at index 0 to the maximum at index 4095.
#include <cstdint>

#include "raw_image/stages/SdkTableObject.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkGammaTable : public SdkTableObject {
public:
    void SetGamma(double gamma) { gamma_ = gamma; }
    double Gamma() const { return gamma_; }
    // 0x6404 without a table, or for a gamma that is not a positive finite number.
    SdkStatus Build() override;

private:
    double gamma_ = 1.0;
};

}  // namespace TethrixSdk
