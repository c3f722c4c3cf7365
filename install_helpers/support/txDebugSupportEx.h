#pragma once
// The trace object that sets tracing up: it reads the word of its id from the registry value
// named after it and installs the outputs that word asks for. Its destructor removes every
// output, before its own closing lines, so those and all later lines go nowhere.
#include "install_helpers/support/LogOutputList.h"
#include "install_helpers/support/txDebugFunction.h"

namespace TethrixInstall {

template <uint32_t Id>
class txDebugSupportEx : public txDebugFunction<Id> {
public:
    // `logFile` null: "c:\logfile".
    explicit txDebugSupportEx(const char* name, const char* logFile = nullptr) : txDebugFunction<Id>(name) {
        ReadTraceWordAndInstallOutputs(Id, name, logFile);
    }
    ~txDebugSupportEx() override { RemoveLogOutputs(nullptr); }
};

}  // namespace TethrixInstall
