#include "foundation/EndedError.h"

#include <exception>

#include "foundation/OrxErrp.h"
#include "platform/DebugOutput.h"

namespace PictavelCore {

std::string DescribeCurrentException() {
    const std::exception_ptr current = std::current_exception();
    if (!current) return std::string();
    try {
        std::rethrow_exception(current);
    } catch (const OrxErrp& error) {
        if (!error) return "an empty error";
        return error->GetOrigin() + " " + std::to_string(error->GetCode()) + " " + error->GetText();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

void LogEndedError(const char* where, const char* why) noexcept {
    try {
        Platform::OutputDebugString(std::string(where) + ": " + DescribeCurrentException() + " ended: " + why + "\n");
    } catch (...) {
        // The log itself failed (no memory): there is nowhere left to write it.
    }
}

}  // namespace PictavelCore
