#include "platform/colour/FailureInjector.h"

#include <mutex>
#include <vector>

#include "platform/colour/HandleTable.h"

namespace tcms {
namespace {

struct ScriptedFailure {
    testing::Call call;
    int32_t remaining;
    int32_t status;
    int32_t failIndex;
};

struct Script {
    std::mutex mutex;
    std::vector<ScriptedFailure> failures;
};

Script& TheScript() {
    static Script script;
    return script;
}

}  // namespace

int32_t InjectedFailure(testing::Call call, int32_t* failIndex) {
    Script& script = TheScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    for (auto it = script.failures.begin(); it != script.failures.end(); ++it) {
        if (it->call != call || --it->remaining > 0) continue;
        int32_t status = it->status;
        if (failIndex) *failIndex = it->failIndex;
        script.failures.erase(it);
        return status;
    }
    return 0;
}

namespace testing {

void FailCall(Call call, int32_t n, int32_t status, int32_t failIndex) {
    Script& script = TheScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.failures.push_back({call, n < 1 ? 1 : n, status, failIndex});
}

void ClearFailures() {
    Script& script = TheScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.failures.clear();
}

int32_t LiveObjectCount() { return HandleTable::Get().Count(); }

}  // namespace testing
}  // namespace tcms
