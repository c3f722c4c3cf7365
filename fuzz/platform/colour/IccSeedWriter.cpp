// Writes a few small profiles of every construction as seeds for the profile fuzzer.
#include <cstdio>
#include <exception>

#include "tools/iccgen/IccGen.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    using iccgen::Construction;
    struct Seed {
        const char* file;
        Construction kind;
        double version;
    };
    const Seed seeds[] = {
        {"matrix_v2.icc", Construction::kMatrix, 2.1},   {"matrix_v4.icc", Construction::kMatrix, 4.3},
        {"lab_space.icc", Construction::kLabSpace, 2.1}, {"tone.icc", Construction::kTone, 4.3},
        {"gray.icc", Construction::kGray, 2.1},          {"lab_v4.icc", Construction::kLabV4, 4.3}};
    try {
        for (const Seed& s : seeds) {
            iccgen::ProfileSpec recipe;
            recipe.fileName = s.file;
            recipe.construction = s.kind;
            recipe.version = s.version;
            recipe.description = "Seed";
            recipe.t011 = 11;
            recipe.t031 = "2";
            iccgen::WriteProfile(argv[1], recipe);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
