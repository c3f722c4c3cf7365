#include "install_helpers/support/TraceLevels.h"

#include <map>
#include <memory>

#include "install_helpers/support/LogOutputList.h"
#include "install_helpers/support/txLogOutputDebugString.h"
#include "install_helpers/support/txLogOutputLogFile.h"
#include "install_helpers/support/txRegistryKey.h"

namespace {

std::map<uint32_t, uint32_t>& Words() {
    static std::map<uint32_t, uint32_t> words;
    return words;
}

}  // namespace

uint32_t& TraceWord(uint32_t id) { return Words()[id]; }

uint32_t& InstalledOutputs() {
    static uint32_t mask = 0;
    return mask;
}

void ReadTraceWordAndInstallOutputs(uint32_t id, const char* name, const char* path) {
    txRegistryKey key(platform::registry::kHkeyLocalMachine, kAppLogLevelsPath, true);
    // A value of another type reads as -1: every bit set.
    uint32_t word = uint32_t(key.QueryDword(name));
    if (key.GetLastError() != 0) {
        word = 0;
        key.GetWritable().SetDword(name, 0);
    }
    TraceWord(id) = word;
    const uint32_t fresh = word & ~InstalledOutputs();
    InstalledOutputs() |= word;
    if (fresh & kTraceToDebugger) AddLogOutput(std::make_unique<txLogOutputDebugString>());
    if (fresh & kTraceToLogFile) AddLogOutput(std::make_unique<txLogOutputLogFile>(path ? path : kDefaultLogFile));
    key.Close();
}

void ResetTracingForTesting() {
    RemoveLogOutputs(nullptr);
    Words().clear();
    InstalledOutputs() = 0;
}
