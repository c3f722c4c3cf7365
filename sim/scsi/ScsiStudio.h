#pragma once
// The simulated SCSI bus of the studio as the SDK sees it: with TETHRIX_SIMULATE set, a bus
// with the scene's SCSI cameras goes in before the SDK first looks for a SCSI camera
// ("default": a bus without adapters). Without the variable no simulated device exists.
namespace ScsiStudio {

// Installs the bus the variable names, the first time only; later calls do nothing.
void InstallOnce();

}  // namespace ScsiStudio
