#pragma once
// Trace lines appended to a file. The file is opened for each line and closed again, so that
// both helper programs, and a viewer, can share it; every failure is ignored.
#include "install_helpers/support/txLogOutput.h"
#include "install_helpers/support/txString.h"

namespace TethrixInstall {

class txLogOutputLogFile : public txLogOutput {
public:
    // `path` may be on drive C ("c:\logfile"), which lies in Platform::DriveCFolder().
    explicit txLogOutputLogFile(const char* path) : path_(path) {}
    void Output(const char* line) override;
    const txString& Path() const { return path_; }

private:
    txString path_;
};

}  // namespace TethrixInstall
