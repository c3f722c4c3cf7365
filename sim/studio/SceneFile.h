#pragma once
// The scene file of the simulated studio (TETHRIX_SIMULATE=<path>): one line per simulated
// device, whose first word is the device's kind, then blank-separated key=value pairs (a
// double-quoted value keeps its blanks). Lines starting with '#' are comments.
//   camera family=gen4 name="TLX Zeta" cards=1     a body served by a camera-driver plug-in
//   fire model=TLXB2C root=TLX00042 charts=3       an IEEE-1394 camera of the SDK
//   scsi model=TLXE3 target=2 charts=3             a SCSI camera of the SDK
// The keys of each kind are listed in sim/studio/README.md. Each reader takes the lines of its
// own kind and passes over the others' without a word, so the program and the SDK read one
// file. A new kind of device adds its word to kKinds.
// Header-only: the plug-in modules and the SDK each compile their own copy.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace simscene {

inline constexpr const char* kKinds[] = {"camera", "fire", "scsi"};

inline bool IsDeviceKind(const std::string& word) {
    for (const char* kind : kKinds)
        if (word == kind) return true;
    return false;
}

struct SceneLine {
    int number = 0;
    std::string kind;
    std::string rest;  // the text after the kind's word
};

// The device lines of a scene text (comments and blank lines left out). Lines whose first
// word is no device kind go to `unknown` (their numbers) when given.
inline std::vector<SceneLine> Lines(const std::string& text, std::vector<int>* unknown = nullptr) {
    std::vector<SceneLine> lines;
    std::istringstream input(text);
    std::string line;
    int number = 0;
    while (std::getline(input, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        const size_t end = line.find_first_of(" \t", first);
        SceneLine entry;
        entry.number = number;
        entry.kind = line.substr(first, end == std::string::npos ? std::string::npos : end - first);
        entry.rest = end == std::string::npos ? std::string() : line.substr(end);
        if (!IsDeviceKind(entry.kind)) {
            if (unknown) unknown->push_back(number);
            continue;
        }
        lines.push_back(std::move(entry));
    }
    return lines;
}

// The key=value pairs of a line's rest; nothing when a word has no '=' or a key repeats.
inline std::optional<std::map<std::string, std::string>> Pairs(const std::string& rest) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (const char c : rest) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (quoted) return std::nullopt;
    if (any) words.push_back(word);
    std::map<std::string, std::string> pairs;
    for (const std::string& w : words) {
        const size_t equals = w.find('=');
        if (equals == std::string::npos || equals == 0) return std::nullopt;
        if (!pairs.emplace(w.substr(0, equals), w.substr(equals + 1)).second) return std::nullopt;
    }
    return pairs;
}

struct SceneSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// A picture size `WxH`, each side a decimal number in [low, high].
inline std::optional<SceneSize> Size(const std::string& text, uint32_t low, uint32_t high) {
    auto side = [&](const std::string& digits) -> std::optional<uint32_t> {
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const auto value = static_cast<uint32_t>(std::stoul(digits));
        if (value < low || value > high) return std::nullopt;
        return value;
    };
    const size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    const std::optional<uint32_t> width = side(text.substr(0, x));
    const std::optional<uint32_t> height = side(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return SceneSize{*width, *height};
}

// A decimal count in [low, high] of at most nine digits.
inline std::optional<uint32_t> Count(const std::string& text, uint32_t low, uint32_t high) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const auto value = static_cast<uint32_t>(std::stoul(text));
    if (value < low || value > high) return std::nullopt;
    return value;
}

// The speed of a simulated bus, `rate=`: megabytes (10^6 bytes) a second, 1..100000, or `0` or
// `unlimited` for none; answered in bytes a second, 0 for none.
inline std::optional<uint64_t> Rate(const std::string& text) {
    if (text == "unlimited") return 0;
    const std::optional<uint32_t> megabytes = Count(text, 0, 100000);
    if (!megabytes) return std::nullopt;
    return uint64_t{*megabytes} * 1000000u;
}

// The speed of a device whose line names none: TETHRIX_SIMULATE_RATE when it holds a rate (the
// tests set `unlimited`), else the usual speed of the device's bus.
inline uint64_t DefaultRate(uint64_t usual) {
    const char* value = std::getenv("TETHRIX_SIMULATE_RATE");
    if (value == nullptr) return usual;
    return Rate(value).value_or(usual);
}

// The usual speeds: an IEEE-1394a bus moves about 40 MB a second of a camera's files, a
// camera's SCSI bus about 10.
inline constexpr uint64_t kFireBytesPerSecond = 40000000;
inline constexpr uint64_t kScsiBytesPerSecond = 10000000;

// The fault keys the IEEE-1394 and SCSI camera lines take alike.
struct FaultKeys {
    bool unplugAtShutter = false;
    uint64_t unplugAfterBytes = 0;  // 0: never
    uint32_t busyShutters = 0;      // pictures answered busy first
    bool cardFull = false;
    uint64_t failAfterBytes = 0;   // 0: never
    uint64_t resetAfterBytes = 0;  // 0: never

    // Takes `key`=`value` when it is a fault key with a value it allows; false otherwise.
    bool Take(const std::string& key, const std::string& value) {
        std::optional<uint32_t> n;
        if (key == "unplug" && value == "shutter")
            unplugAtShutter = true;
        else if (key == "unplug" && (n = Count(value, 1, 999999999)))
            unplugAfterBytes = *n;
        else if (key == "busy" && (n = Count(value, 1, 1000)))
            busyShutters = *n;
        else if (key == "cardfull" && (n = Count(value, 0, 1)))
            cardFull = *n == 1;
        else if (key == "readfail" && (n = Count(value, 1, 999999999)))
            failAfterBytes = *n;
        else if (key == "reset" && (n = Count(value, 1, 999999999)))
            resetAfterBytes = *n;
        else
            return false;
        return true;
    }
    // A request passes one byte count, so a line takes one fault after bytes.
    bool OneByteCount() const { return (unplugAfterBytes != 0) + (failAfterBytes != 0) + (resetAfterBytes != 0) <= 1; }
};

// The text of the scene file named by the variable's value; nothing when it cannot be read
// (reported on stderr).
inline std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "tethrix scene: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace simscene
