#pragma once
// What tests read of the process's IEEE-1394 initiators: compiled into tethrixsdk_testing, never
// into libtethrixsdk.so.

namespace TethrixSdk {

class Sbp2InitiatorProbe {
public:
    // True when the status thread of every initiator of the process waits with nothing that the
    // driver holds left to handle, no reset to follow, no queued read to hand to the camera and
    // none timed out: a test that moves a fake clock from another thread moves it only then, so
    // no status waits unseen while a time-out passes.
    static bool StatusThreadsCaughtUp();
};

}  // namespace TethrixSdk
