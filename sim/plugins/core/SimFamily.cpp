#include "sim/plugins/core/SimFamily.h"

namespace qlnxsim {

SimFamily SimFamily::Of(FamilyKind kind) {
    SimFamily f;
    f.kind = kind;
    switch (kind) {
        case FamilyKind::Gen3Body:
            f.driverKind = 0;
            f.refBase = 0x10000000;
            f.sceneName = "gen3";
            f.model = "TLX G3 SIM";
            f.firmware = "3.2.1";
            f.preset = "d1x_1824";
            break;
        case FamilyKind::Gen4Body:
            f.driverKind = 2;
            f.refBase = 0x20000000;
            f.sceneName = "gen4";
            f.model = "TLX Pro Zeta SIM";
            f.firmware = "4.1.0";
            f.preset = "zeta_2048";
            break;
        case FamilyKind::OmniBack:
            f.driverKind = 1;
            f.refBase = 0x30000000;
            f.sceneName = "omniback";
            f.model = "OmniBack";
            f.firmware = "2.0.0";
            f.preset = "omniback_16384";
            break;
        case FamilyKind::Reader:
            f.driverKind = -1;
            f.refBase = 0x40000000;
            f.sceneName = "reader";
            f.preset = "reader";
            break;
    }
    return f;
}

}  // namespace qlnxsim
