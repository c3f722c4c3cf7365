#include "camera_sdk/fire/SdkCindraManager.h"

#include <mutex>

#include "platform/Devices.h"

std::unique_ptr<SdkFireManager> SdkCindraManager::Create() {
    static std::once_flag systemModules;
    std::call_once(systemModules, [] { platform::devices::RegisterSetupApiModule(); });
    return std::make_unique<SdkCindraManager>();
}
