#pragma once
// The simulated studio as the SDK sees it: with TETHRIX_SIMULATE set, the SDK's IEEE-1394
// bus with the scene's cameras ("default": one "TLXB2C" with root "TLX00042" and three test
// charts and a WAV on its card) and its SCSI bus with the scene's SCSI cameras ("default":
// none) go in before the SDK first looks for a camera of either kind, every camera with its
// charts: those kept in the user's cache folder from an earlier start are read back, the others
// are made first (and kept). Without the variable no simulated device exists.
namespace SdkStudio {

// Installs the studio the variable names, the first time only; later calls do nothing.
// Both the IEEE-1394 manager and the SCSI camera source call it before they touch a bus.
void InstallOnce();

}  // namespace SdkStudio
