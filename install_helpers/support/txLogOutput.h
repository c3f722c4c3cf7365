#pragma once

namespace TethrixInstall {
// A sink of trace lines.
class txLogOutput {
public:
    virtual void Output(const char* line) = 0;
    virtual ~txLogOutput() = default;
};

}  // namespace TethrixInstall
