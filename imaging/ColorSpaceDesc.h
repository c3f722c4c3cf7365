#pragma once
// A named colour space: an ICC profile (ColorProfile) or a look of the camera SDK.
#include <string>

#include "foundation/OrxMutex.h"
#include "foundation/OrxRefCount.h"

namespace PictavelCore {

class ColorSpaceDesc : public OrxRefCount<OrxMutex> {
public:
    ColorSpaceDesc() = default;
    ColorSpaceDesc(const ColorSpaceDesc&) = delete;
    ColorSpaceDesc& operator=(const ColorSpaceDesc&) = delete;
    ~ColorSpaceDesc() override = default;

    virtual std::string Name() = 0;
    // A copy of the name stored when the object was made.
    std::string GetName() const { return name_; }

protected:
    explicit ColorSpaceDesc(std::string name) : name_(std::move(name)) {}
    const std::string& StoredName() const { return name_; }
    void SetStoredName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

}  // namespace PictavelCore
