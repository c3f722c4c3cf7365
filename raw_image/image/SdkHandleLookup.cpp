#include "raw_image/image/SdkHandleLookup.h"

#include <atomic>

namespace TethrixSdk {

namespace {

// Written when the SDK opens, read by images on any thread.
std::atomic<SdkHandleLookup::FindSource> installedSourceLookup{nullptr};
std::atomic<SdkHandleLookup::FindImage> installedImageLookup{nullptr};

}  // namespace

namespace SdkHandleLookup {

void Install(FindSource findSource, FindImage findImage)
{
    installedSourceLookup.store(findSource, std::memory_order_release);
    installedImageLookup.store(findImage, std::memory_order_release);
}

SdkSource* Source(int32_t handle)
{
    const FindSource find = installedSourceLookup.load(std::memory_order_acquire);
    return find != nullptr ? find(handle) : nullptr;
}

SdkImage* Image(int32_t handle)
{
    const FindImage find = installedImageLookup.load(std::memory_order_acquire);
    return find != nullptr ? find(handle) : nullptr;
}

}  // namespace SdkHandleLookup

}  // namespace TethrixSdk
