#pragma once
// The files that exports have made but not yet committed, known to a signal handler: when the
// program is ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT it removes them before it dies, so an
// interrupted export leaves nothing beside its target or in the temporary folder. The handler
// does only what is safe inside a signal handler (unlink, then the default action).
#include <signal.h>

#include <cstddef>

namespace PictavelCore {

class ScratchFiles {
public:
    static constexpr size_t kSlots = 16;

    // Keeps the signals the handler takes from arriving while it lives, so a file is never
    // made or committed without the registry knowing (the handler runs after, if one came).
    class SignalsHeld {
    public:
        SignalsHeld();
        ~SignalsHeld();
        SignalsHeld(const SignalsHeld&) = delete;
        SignalsHeld& operator=(const SignalsHeld&) = delete;

    private:
        sigset_t saved_;  // the thread's previous signal mask
    };

    // While it lives, a handler on another thread waits (within its bound) for the slot, as
    // for one being filled: for work on a held file that must not be cut off half-way. Hold
    // the signals on this thread too, or a handler here would wait for itself.
    class InUse {
    public:
        explicit InUse(int slot);
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        int slot_;  // -1 when the slot was not held
    };

    // Takes a slot before the file is made, so a handler running on another thread meanwhile
    // waits for it; -1 when every slot is taken (the file is then removed only on the
    // ordinary ways out). Once the handler has begun, the calling thread waits here for the
    // end of the program instead.
    static int Claim();
    // The made file's path goes into the claimed slot; false (and the slot freed) for a path
    // too long for it, or no slot.
    static bool Hold(int slot, const char* path);
    // The file is gone or committed: the slot is free again. -1 does nothing.
    static void Release(int slot);
    // For a program about to end: unlinks every remembered file, first waiting for slots
    // being filled, and lets no slot be claimed after. Async-signal-safe.
    static void UnlinkAll();
    // Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT (those not ignored from
    // the start): the files go, then the signal's default action ends the program as the
    // signal would have.
    static void RemoveOnTerminationSignals();
};

}  // namespace PictavelCore
