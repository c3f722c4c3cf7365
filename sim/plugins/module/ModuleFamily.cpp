// The family of this module, chosen by the build (QLNX_SIM_FAMILY, QLNX_SIM_INIT_STATUS).
#include "sim/plugins/core/SimFamily.h"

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

}  // namespace qlnxsim
