#include "sim/sharpen/SharpenScript.h"

#include <cstdlib>

namespace sharpensim {

namespace {

constexpr const char* kPrefix = "QLNXSharpen";

std::string ShortName(const std::string& entry) {
    const std::string prefix = kPrefix;
    return entry.compare(0, prefix.size(), prefix) == 0 ? entry.substr(prefix.size()) : entry;
}

bool Number(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

}  // namespace

bool SharpenScript::Parse(const std::string& text, Rule& rule) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    rule.entry = ShortName(text.substr(0, eq));
    std::string right = text.substr(eq + 1);
    const auto times = right.find('x');
    if (times != std::string::npos) {
        if (!Number(right.substr(times + 1), rule.times) || rule.times < 0) return false;
        right.resize(times);
    }
    const auto at = right.find('@');
    if (at != std::string::npos) {
        if (!Number(right.substr(at + 1), rule.after) || rule.after < 0) return false;
        right.resize(at);
    }
    int64_t status = 0;
    if (!Number(right, status)) return false;
    rule.status = static_cast<int32_t>(status);
    return true;
}

bool SharpenScript::Set(const std::string& text) {
    std::vector<Rule> rules;
    bool undersized = false;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(';', start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (item == "undersized") {
            undersized = true;
        } else if (!item.empty()) {
            Rule rule;
            if (!Parse(item, rule)) return false;
            rules.push_back(rule);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    rules_ = std::move(rules);
    calls_.clear();
    undersized_ = undersized;
    return true;
}

bool SharpenScript::Due(const std::string& entry, int32_t& status) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = ShortName(entry);
    const int64_t call = ++calls_[name];
    for (Rule& rule : rules_) {
        if (rule.entry != name || call <= rule.after) continue;
        if (rule.times >= 0 && rule.fired >= rule.times) continue;
        ++rule.fired;
        status = rule.status;
        return true;
    }
    return false;
}

bool SharpenScript::Undersized() {
    std::lock_guard<std::mutex> lock(mutex_);
    return undersized_;
}

}  // namespace sharpensim
