#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Platform {
namespace {
std::mutex g_captureMutex;
int g_captures = 0;
std::vector<std::string>& Captured() {
    static std::vector<std::string> lines;
    return lines;
}

void Output(const std::string& text, bool toStderr) {
    // A text that ends its own line gets no second line feed.
    if (toStderr) std::fprintf(stderr, "%s%s", text.c_str(), !text.empty() && text.back() == '\n' ? "" : "\n");
    std::lock_guard<std::mutex> lock(g_captureMutex);
    if (g_captures > 0) Captured().push_back(text);
}
}  // namespace

void OutputDebugString(const std::string& text) {
    static const bool toStderr = std::getenv("TETHRIX_DEBUG") != nullptr;
    Output(text, toStderr);
}

void OutputNotice(const std::string& text) { Output(text, true); }

ScopedDebugCapture::ScopedDebugCapture() {
    std::lock_guard<std::mutex> lock(g_captureMutex);
    if (g_captures++ == 0) Captured().clear();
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
