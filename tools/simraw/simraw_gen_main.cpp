// simraw-gen: writes a SimRaw picture or a companion file.
//   simraw-gen raw OUT [width height seed model padTo]
//   simraw-gen jpg|tif OUT [width height seed]
//   simraw-gen wav OUT [milliseconds seed]
//   simraw-gen opaque OUT size [seed]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/simraw/SimCompanions.h"
#include "tools/simraw/SimRawWriter.h"

namespace {

long long Arg(int argc, char** argv, int index, long long fallback) {
    return index < argc ? std::strtoll(argv[index], nullptr, 10) : fallback;
}

int Usage() {
    std::fprintf(stderr, "usage: simraw-gen raw|jpg|tif|wav|opaque OUT [numbers...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string kind = argv[1];
    std::vector<uint8_t> bytes;
    if (kind == "raw") {
        simraw::SimRawPicture p;
        p.width = static_cast<int32_t>(Arg(argc, argv, 3, 240));
        p.height = static_cast<int32_t>(Arg(argc, argv, 4, 160));
        p.seed = static_cast<uint32_t>(Arg(argc, argv, 5, 1));
        if (argc > 6) p.model = argv[6];
        p.padTo = static_cast<uint64_t>(Arg(argc, argv, 7, 0));
        p.attributes = simraw::SimRawWriter::StandardAttributes(p, "SIM00001.DCR", "SN0001", "1.0.0", 1);
        bytes = simraw::SimRawWriter::Write(p);
    } else if (kind == "jpg" || kind == "tif") {
        const auto w = static_cast<int32_t>(Arg(argc, argv, 3, 160));
        const auto h = static_cast<int32_t>(Arg(argc, argv, 4, 120));
        const auto seed = static_cast<uint32_t>(Arg(argc, argv, 5, 1));
        bytes = kind == "jpg" ? simraw::SimCompanions::Jpeg(w, h, seed) : simraw::SimCompanions::Tiff(w, h, seed);
    } else if (kind == "wav") {
        bytes = simraw::SimCompanions::Wav(static_cast<uint32_t>(Arg(argc, argv, 3, 500)),
                                           static_cast<uint32_t>(Arg(argc, argv, 4, 1)));
    } else if (kind == "opaque") {
        if (argc < 4) return Usage();
        bytes = simraw::SimCompanions::Opaque(static_cast<uint64_t>(Arg(argc, argv, 3, 0)),
                                              static_cast<uint32_t>(Arg(argc, argv, 4, 1)));
    } else {
        return Usage();
    }
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::perror(argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
