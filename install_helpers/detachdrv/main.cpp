// detachdrv DetachTlxNowOk
#include <exception>
#include <string>

#include "install_helpers/detachdrv/Detachdrv.h"
#include "install_helpers/support/txDebugSupportEx.h"

using namespace TethrixInstall;

namespace {
// Tracing is set up before main and ends after it: the library's object first, then the
// program's two (the second reads the same word and adds no output).
txDebugSupportEx<Detachdrv::kLibraryObjectTraceId> g_libraryTrace("txlib");
txDebugSupportEx<Detachdrv::kTraceId> g_programTrace("detachdrv");
txDebugSupportEx<Detachdrv::kTraceId> g_programTraceAgain("detachdrv");
}  // namespace

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    try {
        Detachdrv::WinMain(commandLine);
    } catch (const std::exception&) {
        // The installer never learns of a failure: it shows up only in the trace.
    }
    return 0;
}
