#pragma once
// The code of what a call threw.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/OrxErrp.h"

namespace coretest {

// The code of what `call` threw, 0 when it threw nothing; `origin` gets the error's origin.
inline int32_t ErrorCode(const std::function<void()>& call, std::string* origin = nullptr) {
    try {
        call();
    } catch (const OrxErrp& error) {
        if (origin != nullptr) *origin = error->GetOrigin();
        return error->GetCode();
    }
    return 0;
}

}  // namespace coretest
