#pragma once
// Holds an OrxMutex for the life of the scope.
#include "foundation/OrxMutex.h"

class OrxMutexLock {
public:
    explicit OrxMutexLock(OrxMutex& mutex) : mutex_(&mutex) { mutex_->Lock(); }
    explicit OrxMutexLock(OrxMutex* mutex) : mutex_(mutex) {
        if (mutex_) mutex_->Lock();
    }
    ~OrxMutexLock() {
        if (mutex_) mutex_->Unlock();
    }
    OrxMutexLock(const OrxMutexLock&) = delete;
    OrxMutexLock& operator=(const OrxMutexLock&) = delete;

private:
    OrxMutex* mutex_;
};
