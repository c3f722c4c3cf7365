#include "camera_sdk/fire/SdkCindraManager.h"

#include <mutex>

#include "platform/Devices.h"
#include "platform/StudioModule.h"

namespace TethrixSdk {

std::unique_ptr<SdkFireManager> SdkCindraManager::Create() {
    static std::once_flag systemModules;
    std::call_once(systemModules, [] { Platform::devices::RegisterSetupApiModule(); });
    // With TETHRIX_SIMULATE set, the simulated studio's cameras are on the bus before the
    // manager first looks for them.
    Platform::studio::InstallOnce();
    return std::make_unique<SdkCindraManager>();
}

}  // namespace TethrixSdk
