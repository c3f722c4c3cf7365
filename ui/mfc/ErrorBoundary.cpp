#include "ui/mfc/ErrorBoundary.h"

#include "platform/DebugOutput.h"

namespace TethrixUi {

void ReportEscapedError(const char* where, const std::string& what) {
    Platform::OutputDebugString(std::string(where) + ": error dropped at the handler boundary: " + what + "\n");
}

}  // namespace TethrixUi
