#pragma once
// The boundary around every entry from the toolkit into our handlers (slots, events, timers,
// posted messages): whatever escapes the handler's own catch clauses is written to the debug
// output and dropped, so no exception ever unwinds through Qt.
#include <exception>
#include <string>
#include <utility>

#include "foundation/OrxErrp.h"

namespace tethrix::ui {

// Writes what escaped the handler `where`.
void ReportEscapedError(const char* where, const std::string& what);

template <class Handler>
void Guarded(const char* where, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const OrxErrp& error) {
        ReportEscapedError(where, error ? std::string(error->GetText()) : std::string("OrxErrp"));
    } catch (const std::exception& error) {
        ReportEscapedError(where, error.what());
    } catch (...) {
        ReportEscapedError(where, "unknown exception");
    }
}

}  // namespace tethrix::ui
