#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace Platform {

std::atomic<stand_ins::DebugSink> stand_ins::debugSink{nullptr};

namespace {
void Output(const std::string& text, bool toStderr) {
    // A text that ends its own line gets no second line feed.
    if (toStderr) std::fprintf(stderr, "%s%s", text.c_str(), !text.empty() && text.back() == '\n' ? "" : "\n");
    if (const stand_ins::DebugSink sink = stand_ins::debugSink.load(std::memory_order_relaxed)) sink(text);
}
}  // namespace

void OutputDebugString(const std::string& text) {
    static const bool toStderr = std::getenv("TETHRIX_DEBUG") != nullptr;
    Output(text, toStderr);
}

void OutputNotice(const std::string& text) { Output(text, true); }

}  // namespace Platform
