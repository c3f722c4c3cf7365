#pragma once
// For a handler that ends an error on purpose instead of passing it on: the error, and why it
// goes no further, are written to the debug output, so that no failure vanishes unseen.
#include <string>

namespace PictavelCore {

// The exception being handled, in words: an OrxError's origin, code and text, a standard
// exception's message, or "unknown exception"; empty outside a handler.
std::string DescribeCurrentException();

// Writes "<where>: <the exception being handled> ended: <why>" to the debug output.
void LogEndedError(const char* where, const char* why) noexcept;

}  // namespace PictavelCore
