// Feeds arbitrary bytes to the profile parser: it must neither read outside the text nor
// leave the borrowed text pointer behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "camera_sdk/frame/SdkDriverState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SdkDriverState state;
    state.LoadDefaults();
    const int32_t result = state.ParseProfileText(reinterpret_cast<const char*>(data), size);
    if (result != 0 && result != SdkDriverState::kTruncatedValueLine && result != SdkDriverState::kUnsupportedVersion)
        std::abort();
    if (state.GetSettings()->profileText != nullptr) std::abort();
    return 0;
}
