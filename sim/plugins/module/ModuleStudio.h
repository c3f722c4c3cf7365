#pragma once
#include "sim/plugins/core/SimStudio.h"

namespace qlnxsim {

// The simulated studio of this module: every module links its own copy of the simulator.
inline SimStudio& Studio() { return SimStudio::Instance(); }

}  // namespace qlnxsim
