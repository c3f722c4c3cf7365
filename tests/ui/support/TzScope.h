#pragma once
// Sets the time zone (TZ, then tzset) for the life of the scope and puts the previous one back.
#include <cstdlib>
#include <ctime>
#include <string>

namespace uitest {

class TzScope {
public:
    explicit TzScope(const std::string& zone) {
        const char* previous = std::getenv("TZ");
        hadZone_ = previous != nullptr;
        if (hadZone_) previous_ = previous;
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~TzScope() {
        if (hadZone_) {
            setenv("TZ", previous_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TzScope(const TzScope&) = delete;
    TzScope& operator=(const TzScope&) = delete;

private:
    bool hadZone_ = false;
    std::string previous_;
};

}  // namespace uitest
