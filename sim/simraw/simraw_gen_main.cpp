// simraw-gen: writes a SimRaw picture or a companion file.
//   simraw-gen raw OUT [width height seed model padTo] [--preset NAME] [--interop] [--gps] [--date TEXT]
//   simraw-gen jpg|tif OUT [width height seed]
//   simraw-gen wav OUT [milliseconds seed]
//   simraw-gen opaque OUT size [seed]
// --preset gives the attribute table of one of the simulated bodies (SimRawPresets) and its
// model; --interop adds an interoperability IFD below the Exif IFD, --gps a GPS IFD.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/simraw/SimCompanions.h"
#include "sim/simraw/SimRawPresets.h"
#include "sim/simraw/SimRawWriter.h"

namespace {

struct Options {
    std::vector<std::string> positional;
    std::string preset;
    std::string date;
    bool interoperability = false;
    bool gps = false;
};

long long Arg(const Options& o, size_t index, long long fallback) {
    return index < o.positional.size() ? std::strtoll(o.positional[index].c_str(), nullptr, 10) : fallback;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: simraw-gen raw|jpg|tif|wav|opaque OUT [numbers...] [--preset NAME] [--interop] [--gps] "
                 "[--date \"YYYY:MM:DD HH:MM:SS\"]\npresets:");
    for (const auto& name : simraw::SimRawPresets::Names()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--interop")
            o.interoperability = true;
        else if (a == "--gps")
            o.gps = true;
        else if ((a == "--preset" || a == "--date") && i + 1 < argc)
            (a == "--preset" ? o.preset : o.date) = argv[++i];
        else if (a.rfind("--", 0) == 0)
            return false;
        else
            o.positional.push_back(a);
    }
    return o.preset.empty() || simraw::SimRawPresets::Exists(o.preset);
}

std::vector<uint8_t> Raw(const Options& o) {
    simraw::SimRawPicture p;
    p.width = static_cast<int32_t>(Arg(o, 2, 240));
    p.height = static_cast<int32_t>(Arg(o, 3, 160));
    p.seed = static_cast<uint32_t>(Arg(o, 4, 1));
    if (!o.preset.empty()) p.model = simraw::SimRawPresets::Model(o.preset);
    if (o.positional.size() > 5) p.model = o.positional[5];
    p.padTo = static_cast<uint64_t>(Arg(o, 6, 0));
    if (!o.date.empty()) p.date = o.date;
    p.interoperability = o.interoperability;
    p.gps = o.gps;
    if (o.preset.empty()) {
        p.attributes = simraw::SimRawWriter::StandardAttributes(p, "SIM00001.DCR", "SN0001", "1.0.0", 1);
    } else {
        p.attributes = simraw::SimRawPresets::Attributes(o.preset, p, simraw::SimRawIdentity{});
    }
    return simraw::SimRawWriter::Write(p);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o) || o.positional.size() < 2) return Usage();
    const std::string kind = o.positional[0];
    std::vector<uint8_t> bytes;
    if (kind == "raw") {
        bytes = Raw(o);
    } else if (kind == "jpg" || kind == "tif") {
        const auto w = static_cast<int32_t>(Arg(o, 2, 160));
        const auto h = static_cast<int32_t>(Arg(o, 3, 120));
        const auto seed = static_cast<uint32_t>(Arg(o, 4, 1));
        bytes = kind == "jpg" ? simraw::SimCompanions::Jpeg(w, h, seed) : simraw::SimCompanions::Tiff(w, h, seed);
    } else if (kind == "wav") {
        bytes = simraw::SimCompanions::Wav(static_cast<uint32_t>(Arg(o, 2, 500)), static_cast<uint32_t>(Arg(o, 3, 1)));
    } else if (kind == "opaque") {
        if (o.positional.size() < 3) return Usage();
        bytes = simraw::SimCompanions::Opaque(static_cast<uint64_t>(Arg(o, 2, 0)), static_cast<uint32_t>(Arg(o, 3, 1)));
    } else {
        return Usage();
    }
    const char* out = o.positional[1].c_str();
    FILE* f = std::fopen(out, "wb");
    if (!f) {
        std::perror(out);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
