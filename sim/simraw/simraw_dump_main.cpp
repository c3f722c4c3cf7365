// simraw-dump FILE: prints the identity and the attribute table of a SimRaw picture.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "sim/simraw/SimRawParser.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: simraw-dump FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    simraw::SimRawInfo info;
    std::string error;
    if (!simraw::SimRawParser::Parse(bytes.data(), bytes.size(), info, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::fputs(simraw::SimRawParser::Dump(info).c_str(), stdout);
    return 0;
}
