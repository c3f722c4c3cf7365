#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

#include "platform/LastError.h"

namespace Platform {

constexpr uint32_t kNamedMutexMagic = 0x544D5458;  // "TMTX"
// A fresh page is zero-filled, which reads as "not initialised".
constexpr uint32_t kInitRunning = 1, kInitReady = 2;

// The page shared by every process that opens the mutex.
struct NamedMutexShared {
    std::atomic<uint32_t> magic;
    std::atomic<uint32_t> initState;
    pthread_mutex_t mutex;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

namespace {

constexpr size_t kPageSize = 4096;
static_assert(sizeof(NamedMutexShared) <= kPageSize);
constexpr uint32_t kErrorNotOwner = 288;

std::atomic<uint64_t> g_abandoned{0};

// How often the calling thread holds each named mutex, by object name (one object may be opened
// several times): an unlock by a thread that does not hold it is refused before it reaches the
// mutex, which a process-shared mutex cannot always tell, and which no thread checker allows.
thread_local std::map<std::string, uint32_t> t_held;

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

// A timed lock that sleeps in the kernel until the mutex is free or the time is up, as thread
// checkers model it. The timed lock measures its deadline on the wall clock; the wait's own
// deadline is kept on the monotonic clock, so a wall clock set forward meanwhile only makes it
// wait again for what remains.
int LockWithin(pthread_mutex_t* mutex, uint32_t ms) {
    // A free or abandoned mutex is taken at once; thread checkers model an abandoned one taken
    // this way, not by the timed lock.
    const int first = pthread_mutex_trylock(mutex);
    if (first != EBUSY) return first;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto remaining = deadline - std::chrono::steady_clock::now();
        if (remaining <= std::chrono::steady_clock::duration::zero()) {
            const int rc = pthread_mutex_trylock(mutex);
            return rc == EBUSY ? ETIMEDOUT : rc;
        }
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(remaining).count();
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += time_t(nanoseconds / 1000000000);
        until.tv_nsec += long(nanoseconds % 1000000000);
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        const int rc = pthread_mutex_timedlock(mutex, &until);
        if (rc != ETIMEDOUT) return rc;
    }
}

// Waits (briefly, in real time) until the creator has initialised the object.
bool AwaitReady(int fd, NamedMutexShared** shared) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size >= off_t(kPageSize)) {
            if (!*shared) *shared = MapShared(fd);
            if (!*shared) return false;
            if ((*shared)->initState.load(std::memory_order_acquire) == kInitReady &&
                (*shared)->magic.load(std::memory_order_acquire) == kNamedMutexMagic)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

}  // namespace

std::string NamedMutex::ObjectName(const std::string& name) {
    const char* env = std::getenv("TETHRIX_IPC_PREFIX");
    const std::string prefix = (env && *env) ? env : "tethrix";
    return "/" + prefix + "-" + std::to_string(getuid()) + "-" + name;
}

uint64_t NamedMutex::AbandonedCount() { return g_abandoned.load(); }

NamedMutex::NamedMutex(const std::string& name) : object_(ObjectName(name)) {
    int fd = shm_open(object_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        NamedMutexShared* shared = nullptr;
        if (ftruncate(fd, off_t(kPageSize)) == 0) shared = MapShared(fd);
        if (shared) {
            shared->initState.store(kInitRunning, std::memory_order_relaxed);
            if (InitialiseMutex(&shared->mutex)) {
                shared->magic.store(kNamedMutexMagic, std::memory_order_release);
                shared->initState.store(kInitReady, std::memory_order_release);
                shared_ = shared;
            } else {
                munmap(shared, kPageSize);
            }
        }
        if (!shared_) error_ = ErrnoToWin32(errno);
        close(fd);
        return;
    }
    if (errno != EEXIST) {
        error_ = ErrnoToWin32(errno);
        return;
    }
    fd = shm_open(object_.c_str(), O_RDWR, 0600);
    if (fd < 0) {
        error_ = ErrnoToWin32(errno);
        return;
    }
    NamedMutexShared* shared = nullptr;
    if (AwaitReady(fd, &shared)) {
        shared_ = shared;
    } else {
        if (shared) munmap(shared, kPageSize);
        error_ = kErrorGenFailure;
    }
    close(fd);
}

NamedMutex::~NamedMutex() {
    if (shared_) munmap(shared_, kPageSize);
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
    if (result == 0) ++t_held[object_];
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
    { std::lock_guard<std::mutex> lock(g_localMutex); }
    g_localCv.notify_all();
    return true;
}

}  // namespace Platform
