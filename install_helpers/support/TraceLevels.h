#pragma once
// The trace-level words of the helper programs: one 32-bit word per trace id, read from
// HKEY_LOCAL_MACHINE\...\Setup\AppLogLevels by the first trace object of that id that reads
// the registry (txDebugSupportEx), and the mask of the output bits acted on so far.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "install_helpers/support/txLogOutput.h"

namespace TethrixInstall {

// The id under which this build of the support library traces its own functions: the program
// that links it chooses (attachdrv 0, detachdrv 16).
#ifndef TX_LIBRARY_TRACE_ID
#error "TX_LIBRARY_TRACE_ID must name the support library's trace id"
#endif
constexpr uint32_t kLibraryTraceId = TX_LIBRARY_TRACE_ID;

enum TraceLevelBits : uint32_t {
    kTraceInfo = 0x1,           // the programs' information messages
    kTraceInstall = 0x2,        // results of the INF installation
    kTraceEnterExit = 0x8,      // "Entering" and "Exiting" of every trace object
    kTraceReturns = 0x10,       // returned-value lines
    kTraceDuration = 0x20,      // "Duration: %d ticks." of every trace object
    kTraceThreadId = 0x100000,  // the thread id in every line of a trace object
    kTraceToDebugger = 0x10000000,
    kTraceToLogFile = 0x20000000,
};

constexpr const char* kAppLogLevelsPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Setup\\AppLogLevels";
constexpr const char* kDefaultLogFile = "c:\\logfile";

// Everything tracing keeps for the life of the process. The first trace object makes it, so it
// outlives every trace object, static ones included, whose ends still write lines.
struct TracingState {
    std::map<uint32_t, uint32_t> words;
    uint32_t installedOutputs = 0;
    std::vector<std::unique_ptr<txLogOutput>> outputs;  // in the order they were added
};
TracingState& TheTracingState();

// The word of a trace id (0 until read).
uint32_t& TraceWord(uint32_t id);
// The output bits acted on so far.
uint32_t& InstalledOutputs();

// Reads the word of `id` from the value `name` (creating it as REG_DWORD 0 when it cannot be
// read) and installs the outputs whose bits are new: the debugger, and the log file `path`
// (null: "c:\logfile").
void ReadTraceWordAndInstallOutputs(uint32_t id, const char* name, const char* path);

}  // namespace TethrixInstall
