#pragma once
// Trace lines to the debugger (Platform::OutputDebugString).
#include "install_helpers/support/txLogOutput.h"

namespace TethrixInstall {

class txLogOutputDebugString : public txLogOutput {
public:
    void Output(const char* line) override;
};

}  // namespace TethrixInstall
