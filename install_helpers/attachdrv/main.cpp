// attachdrv [/delayTRUE | /delayPOSTREBOOT]
#include <exception>
#include <string>

#include "install_helpers/attachdrv/Attachdrv.h"

using namespace TethrixInstall;

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    try {
        Attachdrv::WinMain(commandLine);
    } catch (const std::exception&) {
        // The installer never learns of a failure: it shows up only in the trace.
    }
    return 0;
}
