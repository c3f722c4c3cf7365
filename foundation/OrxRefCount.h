#pragma once
// Intrusive reference count of every shared object; OrxRef holds and deletes.
#include <cstdint>

#include "foundation/OrxMutex.h"
#include "foundation/OrxMutexLock.h"

template <class Mutex = OrxMutex>
class OrxRefCount {
public:
    OrxRefCount() = default;
    // A copy is a new object: no holders yet, a lock of its own.
    OrxRefCount(const OrxRefCount&) : count_(0) {}
    OrxRefCount& operator=(const OrxRefCount&) { return *this; }
    // Deletion always goes through the most derived destructor.
    virtual ~OrxRefCount() {
        OrxMutexLock lock(mutex_);
        count_ = -1;
    }

    void AddRef() {
        OrxMutexLock lock(mutex_);
        ++count_;
    }
    // True when the caller released the last hold and must delete the object. Never deletes.
    // Virtual so that a derived class can add work at release whatever the holder's static type.
    virtual bool Release() {
        OrxMutexLock lock(mutex_);
        const int32_t before = count_;
        count_ = before - 1;
        return before == 1;
    }

    int32_t GetRefCount() {
        OrxMutexLock lock(mutex_);
        return count_;
    }

protected:
    // The object's own lock (recursive), for a derived Release that must act under it.
    Mutex& RefCountLock() { return mutex_; }

private:
    int32_t count_ = 0;
    Mutex mutex_;
};
