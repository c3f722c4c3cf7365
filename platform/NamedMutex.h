#pragma once
// A named mutex shared by every process of the user, like a Win32 named mutex: recursive,
// and robust (a holder that dies abandons it; the next locker gets it and the event is
// counted). Storage: the shared-memory object "/<prefix>-<uid>-<name>", where the prefix is
// "tethrix" or $TETHRIX_IPC_PREFIX. The object is never unlinked in normal runs. Whoever opens
// the object and finds it not set up (new, or left half set up by a process killed in the
// middle) sets it up, under a lock on the object that dies with its holder: so no object is
// ever left that nobody can open. An object that is set up is opened without that lock, so a
// process stopped while it holds the lock (a debugger) keeps nobody waiting. Something else at
// the object's name (a named pipe, a folder, a link) is never opened, and is named in the
// diagnostic output.
#include <cstdint>
#include <string>

#include "platform/Clock.h"

namespace Platform {

struct NamedMutexShared;

class NamedMutex {
public:
    // The steps of the set-up, told to the observer that tests install (to stop a process there):
    // the object is open (empty when it is new), its set-up lock is held, it has its size, its
    // mutex is made (the object is marked set up next), it is marked set up (the lock is let go
    // next).
    enum class SetUpStep { kOpened, kLocked, kSized, kMutexMade, kSetUp };
    using SetUpObserver = void (*)(SetUpStep);
    static void SetSetUpObserverForTesting(SetUpObserver observer);

    // Creates or opens the mutex, not owned. Check Error().
    explicit NamedMutex(const std::string& name);
    // Gives up the holds that the destroying thread took through this object.
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // 0 when created or opened, else a Win32 code (5, 8, 31 ...).
    uint32_t Error() const { return error_; }
    bool IsValid() const { return shared_ != nullptr; }

    // 0 when acquired (also when a dead holder abandoned it), 258 after `ms` on the
    // platform clock (the monotonic clock unless a virtual one is in place: a wall clock set
    // back does not lengthen a wait), or a Win32 code (6 for an invalid mutex).
    uint32_t Lock(uint32_t ms = kInfinite);
    // False with last error 288 when the calling thread does not hold it.
    bool Unlock();

    // The shared-memory object's name for `name`.
    static std::string ObjectName(const std::string& name);
    // Locks of this process that found the mutex abandoned.
    static uint64_t AbandonedCount();
    // Unlinks the object (tests only).
    static void RemoveForTesting(const std::string& name);

private:
    uint32_t LockReal(uint32_t ms);
    uint32_t LockVirtual(uint32_t ms);
    uint32_t AfterLock(int rc);
    void ReleaseHoldsOfThisThread();

    // The shared-memory object's name.
    std::string object_;
    // Tells this object's holds apart from those taken through another object of the same name.
    uint64_t id_;
    NamedMutexShared* shared_ = nullptr;
    uint32_t error_ = 0;
};

}  // namespace Platform
