#include "camera_sdk/frame/SdkFireManagerFactory.h"

namespace {

// The IEEE-1394 stack plugs its manager in here; without it the SDK runs without one.
std::unique_ptr<SdkFireManager> CreateBuiltInManager() { return nullptr; }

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
