#pragma once
// Which results of a camera command are sent again, after which pause, how often.
#include <cstdint>
#include <optional>

namespace TethrixSdk {

class CindraRetryPolicy {
public:
    static constexpr int kMaxAttempts = 5;

    // Called after each attempt with its result: the pause before the next attempt, or
    // nothing when the command ends with this result.
    std::optional<uint32_t> After(uint32_t result);

    int Attempts() const { return attempts_; }

private:
    int attempts_ = 0;
    int limit_ = kMaxAttempts;
};

}  // namespace TethrixSdk
