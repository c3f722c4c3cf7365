#pragma once
// The simulated SCSI bus of the studio: with TETHRIX_SIMULATE set, a bus with the scene's SCSI
// cameras ("default": a bus without adapters). Without the variable no simulated device
// exists. The SDK's studio (sim/studio/SdkStudio.h) installs it together with the IEEE-1394
// bus, before the SDK first looks for a camera of either kind.
namespace ScsiStudio {

// Installs the bus the variable names, the first time only; later calls do nothing.
void InstallOnce();

}  // namespace ScsiStudio
