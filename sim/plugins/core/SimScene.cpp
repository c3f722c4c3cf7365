#include "sim/plugins/core/SimScene.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "sim/studio/SceneFile.h"

namespace qlnxsim {
namespace {

bool KnownFamily(const std::string& family) { return family == "gen3" || family == "gen4" || family == "omniback"; }

bool NameTaken(const std::vector<SimCameraSetup>& cameras, const std::string& name) {
    for (const auto& camera : cameras)
        if (camera.name == name) return true;
    return false;
}

}  // namespace

std::vector<SimCameraSetup> SimScene::Parse(const std::string& text, std::vector<int>* skipped) {
    std::vector<SimCameraSetup> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        const std::string word = "camera";
        // Lines of the studio's other devices (the SDK's cameras) belong to their own readers.
        const std::string kind = line.substr(first, line.find_first_of(" \t", first) - first);
        if (kind != word && simscene::IsDeviceKind(kind)) continue;
        std::optional<SimCameraSetup> setup;
        if (line.compare(first, word.size(), word) == 0)
            setup = SimCameraSetup::Parse(line.substr(first + word.size()));
        // Names are unique across the whole studio, so the core can tell the cameras apart;
        // every module reads the same file and drops the same repeated line.
        if (!setup || !KnownFamily(setup->family) || setup->name.empty() || NameTaken(out, setup->name)) {
            if (skipped) skipped->push_back(number);
            continue;
        }
        out.push_back(*setup);
    }
    return out;
}

std::vector<SimCameraSetup> SimScene::CamerasFor(const std::string& family, const char* simulate) {
    std::vector<SimCameraSetup> all;
    if (!simulate || !*simulate) return all;
    const std::string value = simulate;
    if (value == "default") {
        all = Parse("camera family=gen4 name=\"TLX Zeta\" cards=1 pictures=3\n");
    } else {
        std::ifstream file(value, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "tethrix scene: cannot read %s\n", value.c_str());
            return {};
        }
        std::ostringstream text;
        text << file.rdbuf();
        std::vector<int> skipped;
        all = Parse(text.str(), &skipped);
        for (int line : skipped) std::fprintf(stderr, "tethrix scene: %s: line %d skipped\n", value.c_str(), line);
    }
    std::vector<SimCameraSetup> mine;
    for (const auto& setup : all)
        if (setup.family == family) mine.push_back(setup);
    return mine;
}

}  // namespace qlnxsim
