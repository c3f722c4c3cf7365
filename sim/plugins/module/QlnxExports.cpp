// The QLNX entry points of one simulated plug-in module: every row of the table of entry points,
// each passed on to the module's studio.
#define QLNX_API __attribute__((visibility("default")))
#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/module/ModuleStudio.h"

namespace {

using qlnxsim::Studio;

// No exception leaves an entry point into the caller's frames, which may be C: the only ones the
// simulator can meet are failed allocations, so they answer "no memory".
template <class Call>
QLNXStatus Guarded(Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return QLNX_NO_MEMORY;
    }
}

}  // namespace

extern "C" {

#define QLNX_ENTRY(slot, name, rule, parameters, arguments)      \
    QLNXStatus QLNX##name parameters {                           \
        return Guarded([&] { return Studio().name arguments; }); \
    }
#define QLNX_RESERVED(slot)
#include "foundation/include/qlnx_entries.def"
#undef QLNX_ENTRY
#undef QLNX_RESERVED

}  // extern "C"
