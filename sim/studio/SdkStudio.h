#pragma once
// The simulated studio as the SDK sees it: with TETHRIX_SIMULATE set, the SDK's IEEE-1394
// bus with the cameras of the scene ("default": one "TLXB2C" with root "TLX00042" and three
// test charts and a WAV on its card) goes in before the SDK first looks for cameras.
// Without the variable no simulated device exists.
namespace SdkStudio {

// Installs the studio the variable names, the first time only; later calls do nothing.
void InstallOnce();

}  // namespace SdkStudio
