// Writes a few small profiles of every construction as seeds for the profile fuzzer, and one
// whose description claims 33554432 records in a few dozen bytes.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/iccgen/IccGen.h"

namespace {

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 | uint32_t(bytes.at(at + 2)) << 8 |
           bytes.at(at + 3);
}

// A v4 profile whose 'desc' (a multi-localized text) claims 0x02000000 records.
std::vector<uint8_t> DescriptionOfTooManyRecords() {
    iccgen::ProfileSpec recipe;
    recipe.fileName = "desc_records.icc";
    recipe.version = 4.3;
    recipe.description = "Seed";
    std::vector<uint8_t> bytes = iccgen::BuildProfile(recipe);
    for (uint32_t i = 0; i < Word(bytes, 128); ++i) {
        const size_t entry = 132 + 12 * size_t(i);
        if (Word(bytes, entry) != iccgen::Sig("desc")) continue;
        bytes.at(Word(bytes, entry + 4) + 8) = 0x02;
        return bytes;
    }
    throw std::runtime_error("the seed profile has no description");
}

}  // namespace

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
        iccgen::WriteBytes(std::string(argv[1]) + "/desc_records.icc", DescriptionOfTooManyRecords());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
