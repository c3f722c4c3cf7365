#pragma once
// Diagnostic text: to stderr when TETHRIX_DEBUG is set, and to any test capture.
#include <string>
#include <vector>

namespace Platform {

void OutputDebugString(const std::string& text);
// A notice the user must see whatever TETHRIX_DEBUG says (something was set aside or lost):
// always to stderr, and to any test capture.
void OutputNotice(const std::string& text);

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
