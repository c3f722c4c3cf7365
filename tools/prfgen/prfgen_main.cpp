// prfgen OUT [valid | random SEED | version2 | no-final-newline | next-line | commas]
// Writes a "ZOZOD.prf" of the named kind to OUT.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProfileWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: prfgen OUT [valid|random SEED|version2|no-final-newline|next-line|commas]\n");
        return 2;
    }
    const std::string kind = argc > 2 ? argv[2] : "valid";
    prfgen::ProfileWriter writer;
    if (kind == "random") {
        prfgen::ChosenValues chosen;
        writer = prfgen::RandomProfile(argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 1u, &chosen);
    } else if (kind == "version2") {
        writer.Add("VERSION", "2");
    } else if (kind == "no-final-newline") {
        writer.Add("VERSION", "1").AddIntegers("M3DAY", {140, 235, 85}).FinalLineEnd(false);
    } else if (kind == "next-line") {
        writer.AddRaw("[VERSION] 1\n").AddIntegers("M3DAY", {140, 235, 85}).ValuesOnNextLine(true);
    } else if (kind == "commas") {
        writer.Add("VERSION", "1").AddIntegers("M3DAY", {1, 2, 3}).Separator(",");
    } else {
        writer.Add("VERSION", "1").AddIntegers("M3DAY", {140, 235, 85}).AddReals("M5COLOR", {2.2, 1.5});
    }
    if (!writer.WriteTo(argv[1])) {
        std::fprintf(stderr, "prfgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
