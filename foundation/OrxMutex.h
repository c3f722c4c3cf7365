#pragma once
// A recursive critical section of the program's own code.
#include "platform/CriticalSection.h"

class OrxMutex {
public:
    OrxMutex() = default;
    OrxMutex(const OrxMutex&) = delete;
    OrxMutex& operator=(const OrxMutex&) = delete;

    void Lock() { section_.Lock(); }
    void Unlock() { section_.Unlock(); }

private:
    Platform::CriticalSection section_;
};
