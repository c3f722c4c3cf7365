#include "install_helpers/support/LogOutputList.h"

#include <vector>

#include "install_helpers/support/TraceLevels.h"
#include "install_helpers/support/txLogOutputDebugString.h"
#include "install_helpers/support/txLogOutputLogFile.h"

namespace TethrixInstall {

namespace {

std::vector<std::unique_ptr<txLogOutput>>& Outputs() { return TheTracingState().outputs; }

}  // namespace

void AddLogOutput(std::unique_ptr<txLogOutput> output) {
    if (output) {
        Outputs().push_back(std::move(output));
        return;
    }
    Outputs().push_back(std::make_unique<txLogOutputDebugString>());
    Outputs().push_back(std::make_unique<txLogOutputLogFile>(kDefaultLogFile));
}

void RemoveLogOutputs(const txLogOutput* output) {
    if (!output) {
        Outputs().clear();
        return;
    }
    std::erase_if(Outputs(), [output](const std::unique_ptr<txLogOutput>& o) { return o.get() == output; });
}

void BroadcastLogLine(const char* line) {
    for (const auto& output : Outputs()) output->Output(line);
}

std::size_t LogOutputCount() { return Outputs().size(); }

}  // namespace TethrixInstall
