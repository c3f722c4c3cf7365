#pragma once
// Scripted faults and hooks on the entry points, and the call log.
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/include/qlnx_abi.h"

namespace qlnxsim {

constexpr int32_t kNoId = std::numeric_limits<int32_t>::min();

using SimHookFn = void (*)(void* user);

class SimFaults {
public:
    // "entry[:id]=status[@afterN][xTimes]": the calls after the first N that match answer
    // status, Times of them (every one without "x"). False for a malformed text.
    bool Add(const std::string& rule);
    // Runs `hook` on the caller's thread at the n-th call of `entry` (counted from now), or at
    // every call when n is 0.
    void AddHook(const std::string& entry, int32_t n, SimHookFn hook, void* user);
    void Clear();

    // Logs the call, runs its hooks (no lock held) and answers a scripted status or 0.
    QLNXStatus Enter(const char* entry, int32_t id);

    int32_t CallCount(const std::string& entry);
    std::string CallLog();

private:
    struct Fault {
        std::string entry;
        int32_t id = kNoId;
        QLNXStatus status = 0;
        int64_t after = 0;
        int64_t times = -1;  // -1: every call
        int64_t seen = 0;
        int64_t fired = 0;
    };
    struct Hook {
        std::string entry;
        int64_t at = 0;  // the call count of the entry at which it runs; 0: every call
        SimHookFn fn = nullptr;
        void* user = nullptr;
    };

    std::mutex mutex_;
    std::map<std::string, int64_t> counts_;
    std::vector<std::string> log_;
    std::vector<Fault> faults_;
    std::vector<Hook> hooks_;
};

}  // namespace qlnxsim
