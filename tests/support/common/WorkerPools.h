#pragma once
// Worker pools for the tests, one per size, made on first use and kept for the whole run.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/WorkerPool.h"

namespace testsupport {

inline platform::WorkerPool& Pool(uint32_t size) {
    static std::map<uint32_t, std::unique_ptr<platform::WorkerPool>> pools;
    auto& pool = pools[size];
    if (!pool) pool = std::make_unique<platform::WorkerPool>(size);
    return *pool;
}

}  // namespace testsupport
