#pragma once
// detachdrv: given the guard token on its command line, deletes the camera driver's old INF
// files (with their .pnf) from the INF store, removes the camera's devices of four setup
// classes, and starts attachdrv to install the driver again. It reports nothing to the user
// and always ends with 0.
#include <cstdint>
#include <string>

#include "install_helpers/support/txString.h"
#include "platform/Devices.h"

namespace TethrixInstall::Detachdrv {

constexpr uint32_t kTraceId = 256;
constexpr uint32_t kLibraryObjectTraceId = 16;
constexpr const char* kGuardToken = "DetachTlxNowOk";
constexpr int32_t kNotStarted = -22;
constexpr int32_t kEFail = int32_t(0x80004005u);
constexpr uint32_t kLaunchWaitMs = 30000;

// The scan: oem0.inf to oem200.inf, their first 5000 bytes, the two 7-byte markers.
constexpr int kLastOemNumber = 200;
constexpr uint32_t kScanBytes = 5000;
constexpr uint32_t kLastMarkerOffset = 4992;
constexpr const char* kMarkers[2] = {"E026&3D", "E026&3E"};

// The setup classes whose camera devices are removed, by index.
extern const Platform::devices::Guid kRemovedDeviceClasses[4];

int WinMain(const std::string& commandLine);
int UnInstallSoftware(const txString& commandLine);
void PerformInstallActions();
void RemoveOldInfFiles();
int DeleteInfPnfFiles(const std::string& infPath);
void RemoveTalvoCamera(int classIndex);
// Starts folder + fileName with `arguments` in `folder` and waits up to 30 s: 0 when it ended,
// 258 when it still runs (it is left running), -22 when it did not start.
int32_t LaunchExe(const txString& folder, const char* fileName, const char* arguments);

// True when `instanceId` names one of the camera's devices.
bool IsCameraInstance(const std::string& instanceId);
// The .pnf beside an INF file: the extension of the last path component replaced.
std::string PnfPathFor(const std::string& infPath);

// Set by UnInstallSoftware.
txString& ProgramFolder();

}  // namespace TethrixInstall::Detachdrv
