#pragma once
// What distinguishes the modules built from the simulator's one source.
#include <cstdint>
#include <string>

#include "foundation/include/qlnx_abi.h"

namespace qlnxsim {

enum class FamilyKind { Gen3Body, Gen4Body, OmniBack, Reader };

struct SimFamily {
    FamilyKind kind = FamilyKind::Gen4Body;
    int32_t driverKind = 2;        // 0 third generation, 1 digital back, 2 fourth generation
    QLNXRef refBase = 0x20000000;  // first reference of this module, plus one
    std::string sceneName;         // family name in scene files: "gen3", "gen4", "omniback"
    std::string model;
    std::string firmware;
    QLNXStatus initStatus = 0;  // what QLNXInitialize answers (a session is made regardless)
    std::string preset;         // the SimRaw preset of its cameras' pictures

    static SimFamily Of(FamilyKind kind);
};

// The family of the module this copy of the simulator is linked into.
const SimFamily& ThisFamily();

}  // namespace qlnxsim
