// The studio of this module, made for the module's family on first use. It lives with the
// module's own objects, not in the simulator's library, so that tests which link the
// library without a module need no family.
#include "sim/plugins/module/ModuleStudio.h"

#include "sim/plugins/core/SimFamily.h"

namespace qlnxsim {

SimStudio& SimStudio::Instance() {
    static SimStudio studio(ThisFamily());
    return studio;
}

}  // namespace qlnxsim
