#include "sim/plugins/core/SimFaults.h"

#include <cstdlib>

namespace qlnxsim {
namespace {

bool ParseNumber(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    out = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    return *end == '\0';
}

}  // namespace

bool SimFaults::Add(const std::string& rule) {
    const auto eq = rule.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    Fault f;
    std::string left = rule.substr(0, eq);
    const auto colon = left.find(':');
    if (colon != std::string::npos) {
        int64_t id = 0;
        if (!ParseNumber(left.substr(colon + 1), id)) return false;
        f.id = static_cast<int32_t>(id);
        left.resize(colon);
    }
    f.entry = left;
    // status: decimal or 0x-hexadecimal, then "@N" and "xT" in that order
    const std::string right = rule.substr(eq + 1);
    size_t end = 0;
    if (right.compare(0, 2, "0x") == 0 || right.compare(0, 2, "0X") == 0) {
        end = right.find_first_not_of("0123456789abcdefABCDEF", 2);
    } else {
        end = right.find_first_not_of("-0123456789");
    }
    if (end == std::string::npos) end = right.size();
    int64_t status = 0;
    if (!ParseNumber(right.substr(0, end), status)) return false;
    f.status = static_cast<QLNXStatus>(status);
    std::string rest = right.substr(end);
    if (!rest.empty() && rest[0] == '@') {
        const auto timesAt = rest.find('x');
        if (!ParseNumber(rest.substr(1, timesAt == std::string::npos ? std::string::npos : timesAt - 1), f.after) ||
            f.after < 0)
            return false;
        rest = timesAt == std::string::npos ? std::string() : rest.substr(timesAt);
    }
    if (!rest.empty()) {
        if (rest[0] != 'x' || !ParseNumber(rest.substr(1), f.times) || f.times < 0) return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(f);
    return true;
}

void SimFaults::AddHook(const std::string& entry, int32_t n, SimHookFn hook, void* user) {
    std::lock_guard<std::mutex> lock(mutex_);
    hooks_.push_back({entry, n == 0 ? 0 : counts_[entry] + n, hook, user});
}

void SimFaults::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    counts_.clear();
    log_.clear();
    faults_.clear();
    hooks_.clear();
}

QLNXStatus SimFaults::Enter(const char* entry, int32_t id) {
    std::vector<Hook> due;
    QLNXStatus answer = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int64_t call = ++counts_[entry];
        log_.push_back(id == kNoId ? std::string(entry) : std::string(entry) + ":" + std::to_string(id));
        for (auto it = hooks_.begin(); it != hooks_.end();) {
            if (it->entry == entry && it->at == 0) {
                due.push_back(*it);
                ++it;
            } else if (it->entry == entry && it->at == call) {
                due.push_back(*it);
                it = hooks_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& f : faults_) {
            if (f.entry != entry || (f.id != kNoId && f.id != id)) continue;
            ++f.seen;
            if (answer == 0 && f.seen > f.after && (f.times < 0 || f.fired < f.times)) {
                ++f.fired;
                answer = f.status;
            }
        }
    }
    for (const auto& h : due) h.fn(h.user);
    return answer;
}

int32_t SimFaults::CallCount(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = counts_.find(entry);
    return it == counts_.end() ? 0 : static_cast<int32_t>(it->second);
}

std::string SimFaults::CallLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const auto& line : log_) out += line + "\n";
    return out;
}

}  // namespace qlnxsim
