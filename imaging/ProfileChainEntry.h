#pragma once
// One step of a transform request. The intent carries the direction in which colour passes
// through the profile: 1 device to connection space, 2 connection space to device (links and
// abstract profiles always run forward).
#include <string>

#include "foundation/OrxRef.h"
#include "imaging/ColorProfile.h"

namespace PictavelCore {

struct ProfileChainEntry {
    std::string profileName;
    int intent = 1;
    OrxRef<ColorProfile> profile;  // null: the profile registered under profileName
};

}  // namespace PictavelCore
