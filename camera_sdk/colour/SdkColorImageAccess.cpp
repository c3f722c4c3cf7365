#include "camera_sdk/colour/SdkColorImageAccess.h"

#include <atomic>

namespace {
std::atomic<SdkColorImageAccess*> g_access{nullptr};
}

SdkColorImageAccess* SdkColorImageAccess::Install(SdkColorImageAccess* access) { return g_access.exchange(access); }

SdkColorImageAccess* SdkColorImageAccess::Current() { return g_access.load(); }
