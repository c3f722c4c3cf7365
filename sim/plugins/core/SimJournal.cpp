#include "sim/plugins/core/SimJournal.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace qlnxsim {
namespace {

// The file name of the module this copy of the simulator lives in.
std::string ModuleName() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&SimJournal::Write), &info) || !info.dli_fname) return "?";
    const std::string path = info.dli_fname;
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

void SimJournal::Write(const std::string& line) {
    const char* path = std::getenv("QLNX_SIM_JOURNAL");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", ModuleName().c_str(), line.c_str());
        std::fclose(f);
    }
}

}  // namespace qlnxsim
