#pragma once
// The simulated SCSI bus of the studio: a bus with the SCSI cameras of the scene that
// TETHRIX_SIMULATE names ("default": a bus without adapters). The SDK's studio
// (sim/studio/SdkStudio.h) installs it together with the IEEE-1394 bus, before the SDK first
// looks for a camera of either kind.
namespace simscsi {
class SimScsiBus;
}

namespace ScsiStudio {

// The bus of the scene `simulate` names (the variable's value), made to live as long as the
// process; null without a scene.
simscsi::SimScsiBus* BusFor(const char* simulate);

}  // namespace ScsiStudio
