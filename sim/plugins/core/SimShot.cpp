#include "sim/plugins/core/SimShot.h"

#include <cstdlib>

namespace qlnxsim {

bool SimShot::Parse(const std::string& text, SimShot& shot) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(" ;", start);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(start, end - start);
        start = end + 1;
        if (token.empty()) continue;
        const auto eq = token.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = token.substr(0, eq);
        const std::string value = token.substr(eq + 1);
        char* stop = nullptr;
        if (key == "kind" && (value == "DCR" || value == "DCR+JPG" || value == "RCF" || value == "TIF")) {
            shot.kind = value;
        } else if (key == "store" && (value == "memory" || value == "card")) {
            shot.store = value == "card" ? 1 : 0;
        } else if (key == "size") {
            shot.size = std::strtoull(value.c_str(), &stop, 10);
            if (value.empty() || *stop) return false;
        } else if (key == "seed") {
            shot.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), &stop, 10));
            if (value.empty() || *stop) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace qlnxsim
