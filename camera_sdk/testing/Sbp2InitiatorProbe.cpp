#include "camera_sdk/testing/Sbp2InitiatorProbe.h"

#include <mutex>

#include "camera_sdk/fire/Sbp2Initiator.h"

namespace TethrixSdk {

bool Sbp2InitiatorProbe::StatusThreadsCaughtUp() {
    Sbp2Initiator::LiveInitiators& live = Sbp2Initiator::Live();
    std::lock_guard<std::mutex> hold(live.mutex);
    for (Sbp2Initiator* initiator : live.all) {
        std::lock_guard<std::mutex> lock(initiator->mutex_);
        // A RECONNECT waiting for the camera's answer waits for the clock too.
        const bool awaitingCamera = initiator->reconnectAwaitsCamera_ && initiator->managementRead_.request.IsPending();
        if (!awaitingCamera && !initiator->StatusThreadCaughtUpLocked()) return false;
    }
    return true;
}

}  // namespace TethrixSdk
