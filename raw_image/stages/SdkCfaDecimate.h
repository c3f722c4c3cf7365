#pragma once
// The reduced-size stage of single-plane data: with step 0 the band itself is the output; with
// a step s it keeps every (2s)-th sample of every (2s)-th row, packed into plane 1, which is then
// all three outputs.
#include <cstdint>

#include "raw_image/stages/SdkCfaQuadSplit.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCfaDecimate : public SdkCfaQuadSplit {
public:
    using SdkCfaQuadSplit::SdkCfaQuadSplit;

    SdkStatus Process(int16_t*& out1, int16_t*& out2, int16_t*& out3) override;
};

}  // namespace TethrixSdk
