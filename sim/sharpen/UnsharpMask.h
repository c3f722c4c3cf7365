#pragma once
// The simulated sharpening module's filter: an unsharp mask on the first plane (the
// lightness of 16-bit Lab), a separable Gaussian with fixed taps. Pixels beyond the image
// repeat its edge, so a strip comes out the same as the same rows of the whole image. The
// other two planes are copied; the input is never written.
#include <cstdint>
#include <vector>

#include "foundation/include/qlnx_abi.h"

namespace sharpensim {

class UnsharpMask {
public:
    // amount a / 100; radius sigma = b / 10 pixels (0.3 to 8); changes smaller than c x 256
    // are left alone; with `limitToNeighbours` a result stays within its 3 x 3 neighbourhood.
    UnsharpMask(const QLNXRect& image, int32_t a, int32_t b, int32_t c, bool limitToNeighbours);

    // Attributes 1 to 3 are a, b and c.
    bool GetAttribute(int32_t id, int32_t& value) const;
    bool SetAttribute(int32_t id, int32_t value);

    bool Inside(const QLNXRect& strip) const;
    // The strip grown by the margin on every side, within the image.
    QLNXRect RectangleToRender(const QLNXRect& strip) const;
    // For a strip of this size wherever it lies: the rectangle to render at its largest.
    uint64_t InputBytes(const QLNXRect& strip) const;
    uint64_t WorkBytes(const QLNXRect& strip) const;
    static uint64_t OutputBytes(const QLNXRect& strip);

    // Reports to `progress` every 16 rows; false when it asked to stop.
    using Progress = bool (*)(int32_t percent, void* context);
    bool Sharpen(const QLNXRect& strip, const QLNXPlaneLayout& input, const QLNXPlaneLayout& output, float* work,
                 Progress progress, void* context) const;

private:
    void Configure();
    float VerticalBlur(const QLNXPlaneLayout& input, const QLNXRect& render, int32_t y, int32_t x) const;
    uint16_t InputLightness(const QLNXPlaneLayout& input, const QLNXRect& render, int32_t y, int32_t x) const;
    uint16_t Sharpened(const QLNXPlaneLayout& input, const QLNXRect& render, int32_t y, int32_t x, float blur) const;

    QLNXRect image_;
    int32_t a_;
    int32_t b_;
    int32_t c_;
    bool limitToNeighbours_;
    float amount_ = 0.0f;
    float threshold_ = 0.0f;
    int32_t margin_ = 0;
    std::vector<float> taps_;  // 2 x margin + 1, summing to 1
};

}  // namespace sharpensim
