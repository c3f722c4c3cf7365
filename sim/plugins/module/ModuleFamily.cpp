// The family of this module, chosen by the build (QLNX_SIM_FAMILY, QLNX_SIM_INIT_STATUS).
#include "sim/plugins/core/SimFamily.h"
#include "sim/plugins/core/SimJournal.h"

#ifndef QLNX_SIM_FAMILY
#error "QLNX_SIM_FAMILY must name the module's family"
#endif
#ifndef QLNX_SIM_INIT_STATUS
#define QLNX_SIM_INIT_STATUS 0
#endif

namespace qlnxsim {

const SimFamily& ThisFamily() {
    static const SimFamily family = [] {
        SimFamily f = SimFamily::Of(FamilyKind::QLNX_SIM_FAMILY);
        f.initStatus = QLNX_SIM_INIT_STATUS;
        return f;
    }();
    return family;
}

namespace {

// Destroyed when the module unloads, after the studio (made later, on first use) has
// stopped its thread.
struct UnloadMark {
    ~UnloadMark() { SimJournal::Write("unload"); }
} unloadMark;

}  // namespace

}  // namespace qlnxsim
