// The one entry of the studio module (libTethrixStudio.so): the SDK's loader calls it once,
// with its own layer's entries (platform/StudioModule.h).
#include <cstdint>
#include <type_traits>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/StudioModule.h"
#include "sim/studio/SdkStudio.h"
#include "sim/studio/module/HostClock.h"

extern "C" __attribute__((visibility("default"))) uint32_t TethrixStudio_Install(
    const Platform::studio::HostLayer* host, const char* simulate) {
    static_assert(std::is_same_v<decltype(&TethrixStudio_Install), Platform::studio::InstallEntry>);
    if (!SdkStudio::Accepts(host)) return Platform::kErrorInvalidParameter;
    // Never destroyed: the simulators' threads read the clock to the end of the process.
    static auto* const clock = new simstudio::HostClock(host->clock);
    Platform::Clock::Install(clock);
    return SdkStudio::Install(host, simulate);
}
