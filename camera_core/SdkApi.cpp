#include "camera_core/SdkApi.h"

#include <atomic>

namespace TethrixCore {

namespace {

const SdkApi& Exports() {
    static const SdkApi exports;
    return exports;
}

std::atomic<const SdkApi*>& Installed() {
    static std::atomic<const SdkApi*> installed{nullptr};
    return installed;
}

}  // namespace

const SdkApi& SdkApi::Current() {
    const SdkApi* api = Installed().load();
    return api != nullptr ? *api : Exports();
}

const SdkApi* SdkApi::Install(const SdkApi* api) {
    const SdkApi* previous = Installed().exchange(api);
    return previous != nullptr ? previous : &Exports();
}

}  // namespace TethrixCore
