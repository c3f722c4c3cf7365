#include "sim/sharpen/UnsharpMask.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace sharpensim {

namespace {

constexpr uint64_t kInputPixelBytes = 6;
constexpr uint64_t kWorkPixelBytes = 4;

int64_t Width(const QLNXRect& r) { return int64_t(r.right) - r.left; }
int64_t Height(const QLNXRect& r) { return int64_t(r.bottom) - r.top; }

const uint8_t* SampleAddress(const QLNXPlaneLayout& layout, int plane, int64_t row, int64_t column) {
    return static_cast<const uint8_t*>(layout.plane[plane]) + ptrdiff_t(row) * layout.rowStep +
           ptrdiff_t(column) * layout.columnStep;
}

uint16_t ReadSample(const QLNXPlaneLayout& layout, int plane, int64_t row, int64_t column) {
    uint16_t value;
    std::memcpy(&value, SampleAddress(layout, plane, row, column), sizeof value);
    return value;
}

void WriteSample(const QLNXPlaneLayout& layout, int plane, int64_t row, int64_t column, uint16_t value) {
    std::memcpy(const_cast<uint8_t*>(SampleAddress(layout, plane, row, column)), &value, sizeof value);
}

}  // namespace

UnsharpMask::UnsharpMask(const QLNXRect& image, int32_t a, int32_t b, int32_t c, bool limitToNeighbours)
    : image_(image), a_(a), b_(b), c_(c), limitToNeighbours_(limitToNeighbours) {
    Configure();
}

void UnsharpMask::Configure() {
    amount_ = static_cast<float>(a_) / 100.0f;
    threshold_ = static_cast<float>(c_) * 256.0f;
    const double sigma = std::clamp(double(b_) / 10.0, 0.3, 8.0);
    margin_ = static_cast<int32_t>(std::ceil(3.0 * sigma));
    std::vector<double> weights;
    double sum = 0.0;
    for (int32_t k = -margin_; k <= margin_; ++k) {
        weights.push_back(std::exp(-double(k) * k / (2.0 * sigma * sigma)));
        sum += weights.back();
    }
    taps_.clear();
    for (double w : weights) taps_.push_back(static_cast<float>(w / sum));
}

bool UnsharpMask::GetAttribute(int32_t id, int32_t& value) const {
    switch (id) {
        case 1:
            value = a_;
            return true;
        case 2:
            value = b_;
            return true;
        case 3:
            value = c_;
            return true;
        default:
            return false;
    }
}

bool UnsharpMask::SetAttribute(int32_t id, int32_t value) {
    switch (id) {
        case 1:
            a_ = value;
            break;
        case 2:
            b_ = value;
            break;
        case 3:
            c_ = value;
            break;
        default:
            return false;
    }
    Configure();
    return true;
}

bool UnsharpMask::Inside(const QLNXRect& strip) const {
    return Width(strip) > 0 && Height(strip) > 0 && strip.left >= image_.left && strip.top >= image_.top &&
           strip.right <= image_.right && strip.bottom <= image_.bottom;
}

QLNXRect UnsharpMask::RectangleToRender(const QLNXRect& strip) const {
    return {static_cast<int32_t>(std::max<int64_t>(image_.top, int64_t(strip.top) - margin_)),
            static_cast<int32_t>(std::max<int64_t>(image_.left, int64_t(strip.left) - margin_)),
            static_cast<int32_t>(std::min<int64_t>(image_.bottom, int64_t(strip.bottom) + margin_)),
            static_cast<int32_t>(std::min<int64_t>(image_.right, int64_t(strip.right) + margin_))};
}

uint64_t UnsharpMask::InputBytes(const QLNXRect& strip) const {
    return uint64_t(Height(strip) + 2 * margin_) * uint64_t(Width(strip) + 2 * margin_) * kInputPixelBytes;
}

uint64_t UnsharpMask::WorkBytes(const QLNXRect& strip) const {
    return uint64_t(Height(strip) + 2 * margin_) * uint64_t(Width(strip) + 2 * margin_) * kWorkPixelBytes;
}

uint64_t UnsharpMask::OutputBytes(const QLNXRect& strip) {
    return uint64_t(Height(strip)) * uint64_t(Width(strip)) * kInputPixelBytes;
}

uint16_t UnsharpMask::InputLightness(const QLNXPlaneLayout& input, const QLNXRect& render, int32_t y, int32_t x) const {
    const int64_t row = std::clamp<int64_t>(y, image_.top, int64_t(image_.bottom) - 1);
    const int64_t column = std::clamp<int64_t>(x, image_.left, int64_t(image_.right) - 1);
    return ReadSample(input, 0, row - render.top, column - render.left);
}

float UnsharpMask::VerticalBlur(const QLNXPlaneLayout& input, const QLNXRect& render, int32_t y, int32_t x) const {
    float sum = 0.0f;
    for (int32_t k = -margin_; k <= margin_; ++k) {
        sum += taps_[size_t(k + margin_)] * static_cast<float>(InputLightness(input, render, y + k, x));
    }
    return sum;
}

uint16_t UnsharpMask::Sharpened(const QLNXPlaneLayout& input, const QLNXRect& render, int32_t y, int32_t x,
                                float blur) const {
    const float lightness = static_cast<float>(InputLightness(input, render, y, x));
    const float difference = lightness - blur;
    float value = std::fabs(difference) > threshold_ ? lightness + amount_ * difference : lightness;
    if (limitToNeighbours_) {
        float low = 65535.0f;
        float high = 0.0f;
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const float v = static_cast<float>(InputLightness(input, render, y + dy, x + dx));
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        value = std::clamp(value, low, high);
    }
    return static_cast<uint16_t>(std::clamp(std::floor(value + 0.5f), 0.0f, 65535.0f));
}

bool UnsharpMask::Sharpen(const QLNXRect& strip, const QLNXPlaneLayout& input, const QLNXPlaneLayout& output,
                          float* work, Progress progress, void* context) const {
    const QLNXRect render = RectangleToRender(strip);
    const int64_t renderWidth = Width(render);
    const int64_t rows = Height(strip);
    for (int64_t row = 0; row < rows; ++row) {
        if (row % 16 == 0 && progress && !progress(static_cast<int32_t>(row * 100 / rows), context)) return false;
        const int32_t y = static_cast<int32_t>(strip.top + row);
        float* line = work + row * renderWidth;
        for (int32_t x = render.left; x < render.right; ++x) line[x - render.left] = VerticalBlur(input, render, y, x);
        for (int32_t x = strip.left; x < strip.right; ++x) {
            float blur = 0.0f;
            for (int32_t k = -margin_; k <= margin_; ++k) {
                const int64_t column = std::clamp<int64_t>(int64_t(x) + k, image_.left, int64_t(image_.right) - 1);
                blur += taps_[size_t(k + margin_)] * line[column - render.left];
            }
            const int64_t outRow = row;
            const int64_t outColumn = x - strip.left;
            WriteSample(output, 0, outRow, outColumn, Sharpened(input, render, y, x, blur));
            for (int plane = 1; plane < 3; ++plane) {
                WriteSample(output, plane, outRow, outColumn,
                            ReadSample(input, plane, y - render.top, x - render.left));
            }
        }
    }
    return !progress || progress(100, context);
}

}  // namespace sharpensim
