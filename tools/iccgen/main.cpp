// iccgen <folder>: writes the program's colour profiles into the folder (created if missing).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <exception>

#include "tools/iccgen/IccGen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: iccgen <folder>\n");
        return 2;
    }
    if (mkdir(argv[1], 0755) != 0 && errno != EEXIST) {
        std::perror(argv[1]);
        return 1;
    }
    try {
        iccgen::WriteProgramTree(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
