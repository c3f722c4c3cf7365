#pragma once
#include "platform/Fw1394.h"
#include "sim/fire/SimFireBus.h"

namespace simfire {

// Installs a fresh bus for the life of the scope.
class ScopedSimFireBus {
public:
    ScopedSimFireBus() : installed_(bus_) {}
    SimFireBus& Bus() { return bus_; }
    SimFireBus* operator->() { return &bus_; }

private:
    SimFireBus bus_;
    Platform::fw1394::ScopedFireBus installed_;
};

}  // namespace simfire
