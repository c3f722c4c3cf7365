#pragma once
// The simulated SCSI bus of the studio: a bus with the SCSI cameras of the scene that
// TETHRIX_SIMULATE names ("default": a bus without adapters). The SDK's studio
// (sim/studio/SdkStudio.h) installs it together with the IEEE-1394 bus, before the SDK first
// looks for a camera of either kind.
#include "sim/studio/cache/PictureCache.h"

namespace simscsi {
class SimScsiBus;
}

namespace ScsiStudio {

// The bus of the scene `simulate` names (the variable's value), made to live as long as the
// process; null without a scene. The charts the cameras hold from the start are read from
// `cache` when it keeps them, the others are made side by side and kept there.
simscsi::SimScsiBus* BusFor(const char* simulate, simcache::PictureCache& cache = simcache::PictureCache::User());

}  // namespace ScsiStudio
