// Feeds arbitrary bytes to the profile parser: it must neither read outside the text nor
// leave the borrowed text pointer behind, and a text it accepts never leaves a real that is
// infinite, NaN or negative among the settings.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "camera_sdk/frame/SdkDriverState.h"

using namespace TethrixSdk;

namespace {

bool UsableReals(const double (&gammas)[4][2]) {
    for (const auto& pair : gammas) {
        for (double value : pair) {
            if (!std::isfinite(value) || std::signbit(value)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SdkDriverState state;
    state.LoadDefaults();
    const SdkStatus result = state.ParseProfileText(reinterpret_cast<const char*>(data), size);
    if (result != sdk_status::kOk && result != SdkDriverState::kTruncatedValueLine &&
        result != SdkDriverState::kUnsupportedVersion && result != SdkDriverState::kUnusableReal)
        std::abort();
    const SdkDriverSettings& settings = *state.GetSettings();
    if (settings.profileText != nullptr) std::abort();
    if (result == sdk_status::kOk &&
        !(UsableReals(settings.m3Gammas) && UsableReals(settings.m5Gammas) && UsableReals(settings.m6Gammas)))
        std::abort();
    return 0;
}
