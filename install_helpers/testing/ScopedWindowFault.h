#pragma once
// While it lives, CreateMainWindow fails.
#include "install_helpers/support/MainWindow.h"

namespace TethrixInstall {

class ScopedWindowFault {
public:
    ScopedWindowFault() { ++MainWindowRefusals(); }
    ~ScopedWindowFault() { --MainWindowRefusals(); }
    ScopedWindowFault(const ScopedWindowFault&) = delete;
    ScopedWindowFault& operator=(const ScopedWindowFault&) = delete;
};

}  // namespace TethrixInstall
