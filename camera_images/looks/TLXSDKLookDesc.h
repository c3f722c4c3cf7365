#pragma once
// One look of the camera SDK as a named colour space: the name of the colour engine's look
// profile with the SDK's code for that look.
#include <cstdint>
#include <string>

#include "imaging/ColorSpaceDesc.h"

namespace PictavelCore {

class TLXSDKLookDesc : public ColorSpaceDesc {
public:
    TLXSDKLookDesc(const std::string& name, int32_t lookCode) : ColorSpaceDesc(name), lookCode_(lookCode) {}

    std::string Name() override { return GetName(); }
    int32_t GetLookCode() const { return lookCode_; }

private:
    int32_t lookCode_;
};

}  // namespace PictavelCore
