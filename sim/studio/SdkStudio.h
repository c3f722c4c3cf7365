#pragma once
// The simulated studio as the SDK sees it: the SDK's IEEE-1394 bus with the scene's cameras
// ("default": one "TLXB2C" with root "TLX00042" and three test charts and a WAV on its card)
// and its SCSI bus with the scene's SCSI cameras ("default": none), every camera with its
// charts: those kept in the user's cache folder from an earlier start are read back, the others
// are made first (and kept). The SDK has it installed before it first looks for a camera of
// either kind, through the studio module (platform/StudioModule.h).
#include <cstdint>

#include "platform/StudioModule.h"

namespace SdkStudio {

// Whether `host` can take the studio: a record at least as long as ours, every entry set.
bool Accepts(const Platform::studio::HostLayer* host);

// Builds the studio that `simulate` (the value of TETHRIX_SIMULATE) names and installs its
// buses through `host`, nothing without a scene; the buses live as long as the process.
// 0, or 87 for a host it does not accept, 8 without the memory, 1627 when the studio could not
// be built (told on stderr). The shape of the studio module's entry (InstallEntry).
uint32_t Install(const Platform::studio::HostLayer* host, const char* simulate);

}  // namespace SdkStudio
