#include "ui/mfc/ErrorBoundary.h"

#include "platform/DebugOutput.h"

namespace tethrix::ui {

void ReportEscapedError(const char* where, const std::string& what) {
    platform::OutputDebugString(std::string(where) + ": error dropped at the handler boundary: " + what + "\n");
}

}  // namespace tethrix::ui
