#pragma once
// Worker pools for the tests, one per size, made on first use and kept for the whole run.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/WorkerPool.h"

namespace testsupport {

inline Platform::WorkerPool& Pool(uint32_t size) {
    static std::map<uint32_t, std::unique_ptr<Platform::WorkerPool>> pools;
    auto& pool = pools[size];
    if (!pool) pool = std::make_unique<Platform::WorkerPool>(size);
    return *pool;
}

}  // namespace testsupport
