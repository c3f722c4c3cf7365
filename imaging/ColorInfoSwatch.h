#pragma once
// A render buffer that shows one area of an image with its own processing parameters, known
// to the user interface by an identifier.
#include <cstdint>

#include "foundation/PTRect.h"
#include "imaging/ImageProcessParam.h"
#include "imaging/RenderBuffer.h"

namespace PictavelCore {

class ColorInfoSwatch : public RenderBuffer {
public:
    explicit ColorInfoSwatch(int32_t id) : id_(id) {}
    ~ColorInfoSwatch() override = default;

    int32_t GetId() const { return id_; }

    // The area of the image that the swatch shows.
    PTRect area;
    ImageProcessParam param;

private:
    int32_t id_;
};

}  // namespace PictavelCore
