#pragma once
// The cameras the program starts with, from TETHRIX_SIMULATE: "default" (one
// fourth-generation body) or the path of a scene file. A scene file holds lines such as
//   # comment
//   camera family=gen4 name="Zeta 1" firmware=4.0.3 cards=1 save=1
// Lines that cannot be read, name an unknown family or repeat an earlier camera's name are
// skipped (the program reports them through stderr).
#include <string>
#include <vector>

#include "sim/plugins/core/SimCameraSetup.h"

namespace qlnxsim {

class SimScene {
public:
    // The cameras of `family` ("gen3", "gen4", "omniback") named by the variable's value.
    static std::vector<SimCameraSetup> CamerasFor(const std::string& family, const char* simulate);
    // `skipped` (when given) receives the numbers of the lines that were skipped.
    static std::vector<SimCameraSetup> Parse(const std::string& text, std::vector<int>* skipped = nullptr);
};

}  // namespace qlnxsim
