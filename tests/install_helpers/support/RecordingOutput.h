#pragma once
// A trace output that keeps every line it is given.
#include <string>
#include <vector>

#include "install_helpers/support/txLogOutput.h"

class RecordingOutput : public TethrixInstall::txLogOutput {
public:
    explicit RecordingOutput(std::vector<std::string>* lines) : lines_(lines) {}
    void Output(const char* line) override { lines_->push_back(line); }

private:
    std::vector<std::string>* lines_;
};
