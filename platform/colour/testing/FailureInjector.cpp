// The scripted failures of the layer's calls: the first one scripted puts the script in place
// of the calls' answers (platform/colour/StandIns.h), where it stays.
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/colour/StandIns.h"
#include "platform/colour/testing/TcmsTesting.h"

namespace Platform::cms {
namespace {

struct ScriptedFailure {
    Call call;
    int32_t remaining;
    int32_t status;
    int32_t failIndex;
};

struct Script {
    std::mutex mutex;
    std::vector<ScriptedFailure> failures;
    // failures.size(), readable without the lock: while nothing is scripted, a call pays no more.
    std::atomic<size_t> armed{0};
};

Script& TheScript() {
    static Script script;
    return script;
}

int32_t TakeScriptedFailure(Call call, int32_t* failIndex) {
    Script& script = TheScript();
    if (script.armed.load(std::memory_order_relaxed) == 0) return 0;
    std::lock_guard<std::mutex> lock(script.mutex);
    for (auto it = script.failures.begin(); it != script.failures.end(); ++it) {
        if (it->call != call || --it->remaining > 0) continue;
        int32_t status = it->status;
        if (failIndex) *failIndex = it->failIndex;
        script.failures.erase(it);
        script.armed.store(script.failures.size(), std::memory_order_relaxed);
        return status;
    }
    return 0;
}

}  // namespace

namespace testing {

void FailCall(Call call, int32_t n, int32_t status, int32_t failIndex) {
    Script& script = TheScript();
    {
        std::lock_guard<std::mutex> lock(script.mutex);
        script.failures.push_back({call, n < 1 ? 1 : n, status, failIndex});
        script.armed.store(script.failures.size(), std::memory_order_relaxed);
    }
    stand_ins::failureScript.store(&TakeScriptedFailure);
}

void ClearFailures() {
    Script& script = TheScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.failures.clear();
    script.armed.store(0, std::memory_order_relaxed);
}

}  // namespace testing
}  // namespace Platform::cms
