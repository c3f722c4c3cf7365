#include "install_helpers/support/TraceLevels.h"

#include <memory>
#include <new>

#include "install_helpers/support/LogOutputList.h"
#include "install_helpers/support/txLogOutputDebugString.h"
#include "install_helpers/support/txLogOutputLogFile.h"
#include "install_helpers/support/txRegistryKey.h"

namespace TethrixInstall {

TracingState& TheTracingState() {
    static TracingState state;
    return state;
}

uint32_t& TraceWord(uint32_t id) { return TheTracingState().words[id]; }

uint32_t& InstalledOutputs() { return TheTracingState().installedOutputs; }

void ReadTraceWordAndInstallOutputs(uint32_t id, const char* name, const char* path) {
    txRegistryKey key(Platform::registry::kHkeyLocalMachine, kAppLogLevelsPath, true);
    // A value of another type reads as -1: every bit set.
    uint32_t word = uint32_t(key.QueryDword(name));
    if (key.GetLastError() != 0) {
        word = 0;
        key.GetWritable().SetDword(name, 0);
    }
    TraceWord(id) = word;
    const uint32_t fresh = word & ~InstalledOutputs();
    InstalledOutputs() |= word;
    try {
        if (fresh & kTraceToDebugger) AddLogOutput(std::make_unique<txLogOutputDebugString>());
        if (fresh & kTraceToLogFile) AddLogOutput(std::make_unique<txLogOutputLogFile>(path ? path : kDefaultLogFile));
    } catch (const std::bad_alloc&) {
        // An output that cannot be had is left out; tracing goes on with the others.
    }
    key.Close();
}

}  // namespace TethrixInstall
