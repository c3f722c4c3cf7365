#pragma once
// For tests: forgets every trace word, the mask and every output, as a new process starts.
#include "install_helpers/support/LogOutputList.h"
#include "install_helpers/support/TraceLevels.h"

namespace TethrixInstall {

inline void ResetTracingForTesting() {
    RemoveLogOutputs(nullptr);
    TheTracingState().words.clear();
    InstalledOutputs() = 0;
}

}  // namespace TethrixInstall
