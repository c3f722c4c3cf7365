#include "camera_sdk/frame/SdkFireManagerFactory.h"

#include "camera_sdk/fire/SdkCindraManager.h"

namespace TethrixSdk {

namespace {

std::unique_ptr<SdkFireManager> CreateBuiltInManager() { return SdkCindraManager::Create(); }

SdkFireManagerFactory::Create& Creator() {
    static SdkFireManagerFactory::Create creator = &CreateBuiltInManager;
    return creator;
}

}  // namespace

namespace SdkFireManagerFactory {

std::unique_ptr<SdkFireManager> CreateManager() { return Creator()(); }

Create SetCreator(Create creator) {
    const Create previous = Creator();
    Creator() = creator != nullptr ? creator : &CreateBuiltInManager;
    return previous;
}

}  // namespace SdkFireManagerFactory

}  // namespace TethrixSdk
