#pragma once
// Scripted failures of the layer's calls (see TcmsTesting.h).
#include <cstdint>

#include "platform/colour/TcmsTesting.h"

namespace Platform::cms {

// 0, or the status this call must fail with; `failIndex` receives the scripted index.
int32_t InjectedFailure(testing::Call call, int32_t* failIndex = nullptr);

}  // namespace Platform::cms
