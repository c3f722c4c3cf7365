#include "camera_images/export/ScratchFiles.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

namespace PictavelCore {

namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A slot is free, being filled, or holding a path the handler may remove.
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the states");

std::array<Slot, ScratchFiles::kSlots>& Slots() {
    static std::array<Slot, ScratchFiles::kSlots> slots;
    return slots;
}

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminationSignals) sigaddset(&set, signal);
    return set;
}

void OnTerminationSignal(int signal) {
    ScratchFiles::UnlinkAll();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

}  // namespace

ScratchFiles::SignalsHeld::SignalsHeld() {
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

ScratchFiles::SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

int ScratchFiles::Claim() {
    auto& slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kFilling)) return int(i);
    }
    return -1;
}

bool ScratchFiles::Hold(int slot, const char* path) {
    if (slot < 0 || size_t(slot) >= kSlots) return false;
    Slot& s = Slots()[size_t(slot)];
    const size_t length = std::strlen(path);
    if (length >= sizeof s.path) {
        s.state.store(kFree);
        return false;
    }
    std::memcpy(s.path, path, length + 1);
    s.state.store(kHeld);
    return true;
}

void ScratchFiles::Release(int slot) {
    if (slot < 0 || size_t(slot) >= kSlots) return;
    Slots()[size_t(slot)].state.store(kFree);
}

void ScratchFiles::UnlinkAll() {
    for (Slot& slot : Slots()) {
        // A slot is filled only with the signals held on its thread, so the filling thread is
        // another one and finishes soon; the bound keeps a dying program from hanging.
        for (long spins = 0; slot.state.load() == kFilling && spins < 100000000L; ++spins) {
        }
        if (slot.state.load() == kHeld) unlink(slot.path);
    }
}

void ScratchFiles::RemoveOnTerminationSignals() {
    Slots();  // made now, never first inside the handler
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    action.sa_mask = TerminationSet();
    for (int signal : kTerminationSignals) {
        // A signal ignored from the start (a job started in the background) stays ignored.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace PictavelCore
