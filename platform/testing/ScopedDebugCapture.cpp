#include "platform/testing/ScopedDebugCapture.h"

#include <mutex>

#include "platform/DebugOutput.h"

namespace Platform {
namespace {

std::mutex g_captureMutex;
int g_captures = 0;

std::vector<std::string>& Captured() {
    static std::vector<std::string> lines;
    return lines;
}

void Capture(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_captureMutex);
    if (g_captures > 0) Captured().push_back(text);
}

}  // namespace

// The first capture puts itself in the texts' way; it stays there, keeping texts only while a
// capture lives.
ScopedDebugCapture::ScopedDebugCapture() {
    {
        std::lock_guard<std::mutex> lock(g_captureMutex);
        if (g_captures++ == 0) Captured().clear();
    }
    stand_ins::debugSink.store(&Capture);
}

ScopedDebugCapture::~ScopedDebugCapture() {
    std::lock_guard<std::mutex> lock(g_captureMutex);
    --g_captures;
}

std::vector<std::string> ScopedDebugCapture::Lines() const {
    std::lock_guard<std::mutex> lock(g_captureMutex);
    return Captured();
}

bool ScopedDebugCapture::Contains(const std::string& fragment) const {
    for (const auto& line : Lines())
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace Platform
