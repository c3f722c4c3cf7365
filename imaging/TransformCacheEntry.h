#pragma once
// One transform the colour engine has built, with the request and tag it answers.
#include <vector>

#include "foundation/OrxRef.h"
#include "imaging/ColorTransform.h"
#include "imaging/ProfileChainEntry.h"

namespace PictavelCore {

struct TransformCacheEntry {
    std::vector<ProfileChainEntry> request;
    int tag = 0;
    OrxRef<ColorTransform> transform;
};

}  // namespace PictavelCore
