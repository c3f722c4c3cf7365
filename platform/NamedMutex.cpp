#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/StandIns.h"

#if defined(__SANITIZE_THREAD__)
#define TETHRIX_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TETHRIX_THREAD_CHECKER 1
#endif
#endif
#ifdef TETHRIX_THREAD_CHECKER
#include <sanitizer/tsan_interface.h>
#endif

namespace Platform {

constexpr uint32_t kNamedMutexMagic = 0x544D5458;  // "TMTX"
// A fresh page is zero-filled, which reads as "not set up".
constexpr uint32_t kInitRunning = 1, kInitReady = 2;

std::atomic<NamedMutex::SetUpObserver> stand_ins::namedMutexSetUp{nullptr};

// The page shared by every process that opens the mutex.
struct NamedMutexShared {
    std::atomic<uint32_t> magic;
    std::atomic<uint32_t> initState;
    pthread_mutex_t mutex;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

namespace {

constexpr size_t kPageSize = 4096;
// Where shm_open keeps its objects, as files named after them.
constexpr char kSharedMemoryFolder[] = "/dev/shm";
static_assert(sizeof(NamedMutexShared) <= kPageSize);
constexpr uint32_t kErrorNotOwner = 288;
// A set-up takes microseconds, and the lock of a process killed in it goes with the process:
// only a set-up that is stopped (not ended) makes an opener wait this long, and fail.
constexpr auto kSetUpLockWait = std::chrono::seconds(5);
constexpr auto kSetUpLockPoll = std::chrono::microseconds(200);

std::atomic<uint64_t> g_abandoned{0};
std::atomic<uint64_t> g_nextId{1};

// How often the calling thread holds each named mutex, by object name (one object may be opened
// several times): an unlock by a thread that does not hold it is refused before it reaches the
// mutex, which a process-shared mutex cannot always tell, and which no thread checker allows.
thread_local std::map<std::string, uint32_t> t_held;
// The same holds by the NamedMutex they were taken through, so that an object destroyed by a
// thread that holds it gives up its own holds and no others.
thread_local std::map<uint64_t, uint32_t> t_heldThrough;

// Unlocks in this process wake contended waits under a virtual clock.
std::mutex g_localMutex;
std::condition_variable g_localCv;

bool InitialiseMutex(pthread_mutex_t* mutex) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
              pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 && pthread_mutex_init(mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

uint32_t ErrnoToWin32(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return kErrorAccessDenied;
        case ENOMEM:
        case ENOSPC:
            return kErrorNotEnoughMemory;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        default:
            return kErrorGenFailure;
    }
}

NamedMutexShared* MapShared(int fd) {
    void* p = mmap(nullptr, kPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<NamedMutexShared*>(p);
}

// A lock that sleeps in the kernel until the mutex is free or the deadline on the monotonic
// clock has passed, so that a wall clock set back meanwhile does not lengthen the wait. Thread
// checkers know the timed lock on the wall clock only: they are told of this one by hand.
int ClockLock(pthread_mutex_t* mutex, const timespec& deadline) {
#ifdef TETHRIX_THREAD_CHECKER
    __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
    const int rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
    const bool locked = rc == 0 || rc == EOWNERDEAD;
    __tsan_mutex_post_lock(mutex, locked ? __tsan_mutex_try_lock : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed,
                           0);
    return rc;
#else
    return pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
#endif
}

// A timed lock that sleeps until the holder lets go or the time is up, as thread checkers see it.
int LockWithin(pthread_mutex_t* mutex, uint32_t ms) {
    // A free or abandoned mutex is taken at once; thread checkers model an abandoned one taken
    // this way, not by the timed lock.
    const int first = pthread_mutex_trylock(mutex);
    if (first != EBUSY) return first;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += time_t(ms / 1000);
    deadline.tv_nsec += long(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return ClockLock(mutex, deadline);
}

void Tell(NamedMutex::SetUpStep step) {
    if (const NamedMutex::SetUpObserver observer = stand_ins::namedMutexSetUp.load()) observer(step);
}

// Takes the object's set-up lock: a whole-file lock on the object, which goes with the process
// that holds it. 0, or the errno (EWOULDBLOCK when it is not had within kSetUpLockWait).
int LockForSetUp(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kSetUpLockWait;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return err;
        std::this_thread::sleep_for(kSetUpLockPoll);
    }
}

bool IsSetUp(const NamedMutexShared& shared) {
    return shared.initState.load(std::memory_order_acquire) == kInitReady &&
           shared.magic.load(std::memory_order_acquire) == kNamedMutexMagic;
}

// The page of an object that is set up, mapped without the set-up lock: its size, magic and state
// are read first (the state with an acquire load, so that the mutex made before it is seen). Null
// when the object needs a set-up or a repair. A set-up object is never set up again, so the lock
// is needed only to repair: a process stopped while it holds the lock (a debugger) keeps no
// opener of a set-up object waiting.
NamedMutexShared* MapWhenSetUp(int fd, const struct stat& st) {
    if (st.st_size < off_t(kPageSize)) return nullptr;
    NamedMutexShared* shared = MapShared(fd);
    if (!shared) return nullptr;
    if (IsSetUp(*shared)) return shared;
    munmap(shared, kPageSize);
    return nullptr;
}

// Under the set-up lock: gives the object its size and its mutex unless it has them, whatever
// step a process killed in an earlier set-up reached. The mapped page, or null with *error set.
NamedMutexShared* SetUpLocked(int fd, uint32_t* error) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        *error = ErrnoToWin32(errno);
        return nullptr;
    }
    if (st.st_size < off_t(kPageSize) && ftruncate(fd, off_t(kPageSize)) != 0) {
        *error = ErrnoToWin32(errno);
        return nullptr;
    }
    Tell(NamedMutex::SetUpStep::kSized);
    NamedMutexShared* shared = MapShared(fd);
    if (!shared) {
        *error = ErrnoToWin32(errno);
        return nullptr;
    }
    if (IsSetUp(*shared)) return shared;
    // Nobody uses a mutex that was never marked set up: it is made again from scratch.
    shared->magic.store(0, std::memory_order_relaxed);
    shared->initState.store(kInitRunning, std::memory_order_relaxed);
    if (!InitialiseMutex(&shared->mutex)) {
        munmap(shared, kPageSize);
        *error = kErrorGenFailure;
        return nullptr;
    }
    Tell(NamedMutex::SetUpStep::kMutexMade);
    shared->magic.store(kNamedMutexMagic, std::memory_order_release);
    shared->initState.store(kInitReady, std::memory_order_release);
    return shared;
}

// Sets up or repairs the object under its set-up lock. The mapped page, or null with *error set.
NamedMutexShared* SetUpUnderLock(int fd, uint32_t* error) {
    if (const int err = LockForSetUp(fd)) {
        *error = ErrnoToWin32(err);
        return nullptr;
    }
    Tell(NamedMutex::SetUpStep::kLocked);
    NamedMutexShared* shared = SetUpLocked(fd, error);
    if (shared) Tell(NamedMutex::SetUpStep::kSetUp);
    flock(fd, LOCK_UN);
    return shared;
}

// The shared-memory object's file, where the system keeps them.
std::string ObjectPath(const std::string& object) { return std::string(kSharedMemoryFolder) + object; }

// What stands at the object's name when it is no shared-memory object (a named pipe, a folder, a
// link ...), in words; null when it is one, or nothing is there yet. Such a thing is never
// opened: the named mutex cannot be had until someone removes it.
const char* WhatIsInTheWay(const std::string& object) {
    struct stat st {};
    if (lstat(ObjectPath(object).c_str(), &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
    return FileKindInWords(st.st_mode);
}

uint32_t Refuse(const std::string& object, const char* kind) {
    OutputDebugString("NamedMutex: " + ObjectPath(object) + " is " + kind +
                      ", not a shared-memory object; the mutex cannot be opened until it is removed");
    return kErrorGenFailure;
}

}  // namespace

std::string NamedMutex::ObjectName(const std::string& name) {
    const char* env = std::getenv("TETHRIX_IPC_PREFIX");
    const std::string prefix = (env && *env) ? env : "tethrix";
    return "/" + prefix + "-" + std::to_string(getuid()) + "-" + name;
}

uint64_t NamedMutex::AbandonedCount() { return g_abandoned.load(); }

NamedMutex::NamedMutex(const std::string& name) : object_(ObjectName(name)), id_(g_nextId.fetch_add(1)) {
    if (const char* kind = WhatIsInTheWay(object_)) {
        error_ = Refuse(object_, kind);
        return;
    }
    const int fd = shm_open(object_.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) {
        error_ = ErrnoToWin32(errno);
        return;
    }
    Tell(SetUpStep::kOpened);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error_ = ErrnoToWin32(errno);
    } else if (!S_ISREG(st.st_mode)) {
        // Put there between the look and the open.
        error_ = Refuse(object_, FileKindInWords(st.st_mode));
    } else {
        shared_ = MapWhenSetUp(fd, st);
        if (!shared_) shared_ = SetUpUnderLock(fd, &error_);
    }
    close(fd);
}

NamedMutex::~NamedMutex() {
    if (!shared_) return;
    ReleaseHoldsOfThisThread();
    munmap(shared_, kPageSize);
}

void NamedMutex::ReleaseHoldsOfThisThread() {
    const auto through = t_heldThrough.find(id_);
    if (through == t_heldThrough.end()) return;
    const auto held = t_held.find(object_);
    // Holds given up through another object of the same name are gone already.
    const uint32_t count = held == t_held.end() ? 0 : std::min(through->second, held->second);
    t_heldThrough.erase(through);
    if (count == 0) return;
    for (uint32_t i = 0; i < count; ++i) pthread_mutex_unlock(&shared_->mutex);
    held->second -= count;
    if (held->second == 0) t_held.erase(held);
    { std::lock_guard<std::mutex> lock(g_localMutex); }
    g_localCv.notify_all();
}

uint32_t NamedMutex::AfterLock(int rc) {
    switch (rc) {
        case 0:
            return 0;
        case EOWNERDEAD:
            pthread_mutex_consistent(&shared_->mutex);
            g_abandoned.fetch_add(1);
            return 0;
        case ETIMEDOUT:
        case EBUSY:
            return kWaitTimeout;
        default:
            return kErrorGenFailure;
    }
}

uint32_t NamedMutex::LockReal(uint32_t ms) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int rc = ms == kInfinite ? pthread_mutex_lock(&shared_->mutex) : LockWithin(&shared_->mutex, ms);
        if (rc != ENOTRECOVERABLE) return AfterLock(rc);
        // A holder died and nobody made the state consistent: start again from a fresh mutex.
        pthread_mutex_destroy(&shared_->mutex);
        if (!InitialiseMutex(&shared_->mutex)) return kErrorGenFailure;
    }
    return kErrorGenFailure;
}

uint32_t NamedMutex::LockVirtual(uint32_t ms) {
    const uint64_t deadline = DeadlineAfter(ms);
    uint32_t result = kWaitTimeout;
    std::unique_lock<std::mutex> lock(g_localMutex);
    WaitUntil(lock, g_localCv, deadline, [&] {
        int rc = pthread_mutex_trylock(&shared_->mutex);
        if (rc == ENOTRECOVERABLE) {
            pthread_mutex_destroy(&shared_->mutex);
            if (!InitialiseMutex(&shared_->mutex)) {
                result = kErrorGenFailure;
                return true;
            }
            rc = pthread_mutex_trylock(&shared_->mutex);
        }
        result = AfterLock(rc);
        return result != kWaitTimeout;
    });
    return result;
}

uint32_t NamedMutex::Lock(uint32_t ms) {
    if (!shared_) return kErrorInvalidHandle;
    const uint32_t result = Clock::Current().IsVirtual() ? LockVirtual(ms) : LockReal(ms);
    if (result == 0) {
        ++t_held[object_];
        ++t_heldThrough[id_];
    }
    return result;
}

bool NamedMutex::Unlock() {
    if (!shared_) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    const auto held = t_held.find(object_);
    if (held == t_held.end() || pthread_mutex_unlock(&shared_->mutex) != 0) {
        SetLastError(kErrorNotOwner);
        return false;
    }
    if (--held->second == 0) t_held.erase(held);
    const auto through = t_heldThrough.find(id_);
    if (through != t_heldThrough.end() && --through->second == 0) t_heldThrough.erase(through);
    { std::lock_guard<std::mutex> lock(g_localMutex); }
    g_localCv.notify_all();
    return true;
}

}  // namespace Platform
