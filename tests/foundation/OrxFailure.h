#pragma once
// What a call threw: the code and origin of its OrxError, or {0, ""} when it threw none.
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/OrxErrp.h"

template <class F>
std::pair<int32_t, std::string> OrxFailure(F&& f) {
    try {
        f();
    } catch (const OrxErrp& e) {
        return {e->GetCode(), e->GetOrigin()};
    }
    return {0, ""};
}
