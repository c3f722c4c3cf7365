#include "camera_images/export/ScratchFiles.h"

#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

namespace PictavelCore {

namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A slot is free, busy (its file being made, or worked on where it must not be cut off: the
// handler waits), or holding a path the handler may remove.
enum SlotState : int { kFree = 0, kBusy = 1, kHeld = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the states");

// Set by the handler before it sweeps the slots: a file made after the sweep would outlive
// the program, so no slot is claimed any more.
std::atomic<bool> dying{false};

// How long a dying program waits for busy slots. Their threads run with the signals held and
// need a few system calls, but on a busy machine they may wait for a processor for a long
// while; the bound keeps a program whose file system hangs from hanging at its end too.
constexpr long kBusyWaitMs = 10000;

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

ScratchFiles::InUse::InUse(int slot) : slot_(-1) {
    if (slot < 0 || size_t(slot) >= kSlots) return;
    int expected = kHeld;
    if (Slots()[size_t(slot)].state.compare_exchange_strong(expected, kBusy)) slot_ = slot;
}

ScratchFiles::InUse::~InUse() {
    if (slot_ >= 0) Slots()[size_t(slot_)].state.store(kHeld);
}

int ScratchFiles::Claim() {
    auto& slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kBusy)) continue;
        if (!dying.load()) return int(i);
        // The handler has swept, or is sweeping, on another thread and ends the program in a
        // moment: make nothing it would leave behind.
        slots[i].state.store(kFree);
        for (;;) pause();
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

namespace {

long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void ScratchFiles::UnlinkAll() {
    dying.store(true);
    const long giveUpAt = MonotonicMs() + kBusyWaitMs;
    for (Slot& slot : Slots()) {
        // A slot is busy only with the signals held on its thread, so that thread is another
        // one: the handler sleeps a millisecond at a time, leaving it the processor.
        while (slot.state.load() == kBusy && MonotonicMs() < giveUpAt) poll(nullptr, 0, 1);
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
