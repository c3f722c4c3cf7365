#include "sim/plugins/core/SimJournal.h"

#include <cstdio>
#include <cstdlib>

namespace qlnxsim {

void SimJournal::Write(const std::string& line) {
    const char* path = std::getenv("QLNX_SIM_JOURNAL");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace qlnxsim
