#pragma once
// Scripted answers of the simulated sharpening module, for tests: rules
// "Entry=status[@afterN][xTimes]" (the entry with or without its "QLNXSharpen" prefix; the
// calls after the first N answer `status`, Times of them, every one without "x"), and the word
// "undersized", which makes the buffer sizes leave out the filter's margins. Rules are
// separated by ';'. Thread-safe.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sharpensim {

class SharpenScript {
public:
    // Replaces the script; an empty text clears it. False (and nothing changed) for a
    // malformed text.
    bool Set(const std::string& text);
    // Counts the call; true with the scripted status when one is due.
    bool Due(const std::string& entry, int32_t& status);
    bool Undersized();

private:
    struct Rule {
        std::string entry;
        int32_t status = 0;
        int64_t after = 0;
        int64_t times = -1;  // -1: every call after `after`
        int64_t fired = 0;
    };
    static bool Parse(const std::string& text, Rule& rule);

    std::mutex mutex_;
    std::vector<Rule> rules_;
    std::map<std::string, int64_t> calls_;
    bool undersized_ = false;
};

}  // namespace sharpensim
