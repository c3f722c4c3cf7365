#pragma once
// The diagnostic texts of the platform (platform/DebugOutput.h), seen by a test.
#include <string>
#include <vector>

namespace Platform {

// Collects every diagnostic text written while it lives (any thread).
class ScopedDebugCapture {
public:
    ScopedDebugCapture();
    ~ScopedDebugCapture();
    ScopedDebugCapture(const ScopedDebugCapture&) = delete;
    ScopedDebugCapture& operator=(const ScopedDebugCapture&) = delete;
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& fragment) const;
};

}  // namespace Platform
