#include "camera_sdk/colour/SdkColorImageAccess.h"

#include <atomic>

#include "camera_sdk/colour/SdkFrameColorAccess.h"

namespace TethrixSdk {

namespace {
std::atomic<SdkColorImageAccess*> g_access{nullptr};
}

SdkColorImageAccess* SdkColorImageAccess::Install(SdkColorImageAccess* access) { return g_access.exchange(access); }

// The frame's access unless another was installed.
SdkColorImageAccess* SdkColorImageAccess::Current() {
    static SdkFrameColorAccess frame;
    SdkColorImageAccess* installed = g_access.load();
    return installed ? installed : &frame;
}

}  // namespace TethrixSdk
