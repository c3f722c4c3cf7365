#include "sim/plugins/core/SimCameraSetup.h"

#include <cstdlib>
#include <vector>

#include "sim/simraw/SimRawPresets.h"
#include "sim/studio/SceneFile.h"

namespace qlnxsim {
namespace {

// Splits on blanks; a double-quoted stretch keeps its blanks (the quotes are dropped).
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    bool any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == ';')) {
            if (any) out.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) out.push_back(current);
    return out;
}

std::optional<int32_t> Number(const std::string& s, int32_t low, int32_t high) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < low || v > high) return std::nullopt;
    return static_cast<int32_t>(v);
}

// "WxH", each 2..20000.
bool ParseSize(const std::string& text, SimCameraSetup& setup) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const auto width = Number(text.substr(0, x), 2, 20000);
    const auto height = Number(text.substr(x + 1), 2, 20000);
    if (!width || !height) return false;
    setup.width = *width;
    setup.height = *height;
    return true;
}

// "shutter", or a count of bytes from 1.
bool ParseUnplug(const std::string& text, SimCameraSetup& setup) {
    if (text == "shutter") return setup.unplugAtShutter = true;
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || text[0] == '-' || bytes == 0) return false;
    setup.unplugAfterBytes = bytes;
    return true;
}

bool ParseFaults(const std::string& text, SimCameraSetup& setup) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string rule = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (rule.empty()) return false;
        setup.faults.push_back(rule);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !setup.faults.empty();
}

}  // namespace

std::optional<SimCameraSetup> SimCameraSetup::Parse(const std::string& text) {
    SimCameraSetup setup;
    for (const auto& token : Tokens(text)) {
        const auto eq = token.find('=');
        if (eq == std::string::npos) return std::nullopt;
        const std::string key = token.substr(0, eq);
        const std::string value = token.substr(eq + 1);
        std::optional<int32_t> n;
        if (key == "family")
            setup.family = value;
        else if (key == "name")
            setup.name = value;
        else if (key == "firmware")
            setup.firmware = value;
        else if (key == "preset" && simraw::SimRawPresets::Exists(value))
            setup.preset = value;
        else if (key == "memory" && (value == "DCR" || value == "JPG"))
            setup.memoryFileType = value;
        else if (key == "cards" && (n = Number(value, 0, 2)))
            setup.cards = *n;
        else if (key == "save" && (n = Number(value, 0, 1)))
            setup.saveEnable = *n;
        else if (key == "preview" && (n = Number(value, 0, 1)))
            setup.fastPreview = *n;
        else if (key == "maxmemory" && (n = Number(value, 1, 16)))
            setup.maxMemoryImages = *n;
        else if (key == "cardfull" && (n = Number(value, 0, 1)))
            setup.cardFull = *n;
        else if (key == "nopreview" && (n = Number(value, 0, 1)))
            setup.hasFastPreview = *n == 0;
        else if (key == "size" && ParseSize(value, setup))
            continue;
        else if (key == "pictures" && (n = Number(value, 0, 20)))
            setup.pictures = *n;
        else if (key == "clock" && (value == "run" || value == "stop"))
            setup.clockRuns = value == "run";
        else if (key == "unplug" && ParseUnplug(value, setup))
            continue;
        else if (key == "busy" && (n = Number(value, 1, 1000)))
            setup.busyCommands = *n;
        else if (key == "fault" && ParseFaults(value, setup))
            continue;
        else if (const auto rate = key == "rate" ? simscene::Rate(value) : std::nullopt)
            setup.bytesPerSecond = *rate;
        else
            return std::nullopt;
    }
    return setup;
}

}  // namespace qlnxsim
