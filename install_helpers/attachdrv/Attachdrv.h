#pragma once
// attachdrv: installs the IEEE-1394 camera driver's two INF files into the INF store, at once
// or, asked to defer ("/delay" followed by a mode containing "TRUE"), after the next restart
// through a RunonceEx entry. It reports nothing to the user and always ends with 0.
#include <cstdint>
#include <string>

#include "install_helpers/support/txString.h"

namespace TethrixInstall::Attachdrv {

constexpr uint32_t kTraceId = 0;
constexpr const char* kRunonceExPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunonceEx\\";

// The program: the command line is its arguments joined by blanks. Returns the exit code.
int WinMain(const std::string& commandLine);
int InstallSoftware(const txString& commandLine);
// Installs driver folder + subFolder + "/" + infName: first without overwriting, then as a replacement.
int Execute1394Install(const char* subFolder, const char* infName);
// Writes the RunonceEx entry `keyName` that runs folder + fileName with `arguments`; the result
// of the write, or 0 when the key is not present.
int32_t AddToRunonce(const char* keyName, const txString& folder, const char* fileName, const char* arguments);
txString GetCameraDriverPath();

// Set by InstallSoftware.
txString& ProgramFolder();
txString& DriverFolder();

}  // namespace TethrixInstall::Attachdrv
