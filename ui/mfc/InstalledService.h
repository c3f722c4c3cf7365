#pragma once
// The slot behind a replaceable process-wide service (timers, message boxes, dialogs, sounds...):
// production leaves it empty and uses its default, tests install a fake for their lifetime.
#include <utility>

namespace TethrixUi {

template <class Service>
Service*& InstalledService() {
    static Service* installed = nullptr;
    return installed;
}

// Puts `service` in the slot (nullptr empties it) and returns the one it replaces.
template <class Service>
Service* InstallService(Service* service) {
    return std::exchange(InstalledService<Service>(), service);
}

}  // namespace TethrixUi
