#pragma once
// Diagnostic text: to stderr when TETHRIX_DEBUG is set, and to any test capture.
#include <atomic>
#include <string>

namespace Platform {

void OutputDebugString(const std::string& text);
// A notice the user must see whatever TETHRIX_DEBUG says (something was set aside or lost):
// always to stderr, and to any test capture.
void OutputNotice(const std::string& text);

namespace stand_ins {
// Sees every diagnostic text while it is set: null in the program; the test capture
// (platform/testing/ScopedDebugCapture.h) sets it.
using DebugSink = void (*)(const std::string& text);
extern std::atomic<DebugSink> debugSink;
}  // namespace stand_ins

}  // namespace Platform
