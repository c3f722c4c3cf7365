#pragma once
// The boundary around every entry from the toolkit into our handlers (slots, events, timers,
// posted messages): whatever escapes the handler's own catch clauses is written to the debug
// output and dropped, so no exception ever unwinds through Qt. It may only drop what cannot cost
// a picture: a handler that sets where a camera saves (a page's start, a camera switch, a mode
// chosen) asks again, tells the photographer and shows what the camera does before anything
// reaches it (CameraSetting.h), and a camera switch takes every page's step whatever one of
// them did.
#include <exception>
#include <string>
#include <utility>

#include "foundation/OrxErrp.h"

namespace TethrixUi {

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

}  // namespace TethrixUi
