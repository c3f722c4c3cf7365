#pragma once
// Trace lines to the debugger (platform::OutputDebugString).
#include "install_helpers/support/txLogOutput.h"

class txLogOutputDebugString : public txLogOutput {
public:
    void Output(const char* line) override;
};
