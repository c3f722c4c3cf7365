#pragma once
// The process-wide list of trace outputs, in the order they were added. It owns them.
#include <cstddef>
#include <memory>

#include "install_helpers/support/txLogOutput.h"

namespace TethrixInstall {

// Appends `output`; with none, appends a debugger output and then a log file on "c:\logfile".
void AddLogOutput(std::unique_ptr<txLogOutput> output);
// Removes and deletes `output`; with null, every output.
void RemoveLogOutputs(const txLogOutput* output);
// Gives the line to every output in order.
void BroadcastLogLine(const char* line);
std::size_t LogOutputCount();

}  // namespace TethrixInstall
