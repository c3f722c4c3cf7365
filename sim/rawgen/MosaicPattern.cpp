#include "sim/rawgen/MosaicPattern.h"

#include <cstddef>

namespace rawgen {

uint32_t ZonePlateRipple(uint32_t x, uint32_t y) { return ((x * x + y * y) * 7u) % 509u; }

uint16_t MosaicSample12(uint32_t x, uint32_t y)
{
    const uint32_t ramp = (x * 4095u) / 64u;
    const uint32_t ripple = ZonePlateRipple(x, y);
    const uint32_t site = ((x & 1) + 2 * (y & 1)) * 113u;
    return static_cast<uint16_t>((ramp + ripple + site + y * 3u) & 0x0FFF);
}

std::vector<uint16_t> MosaicSamples12(uint32_t width, uint32_t height)
{
    std::vector<uint16_t> samples;
    samples.reserve(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) samples.push_back(MosaicSample12(x, y));
    }
    return samples;
}

std::vector<uint8_t> RgbThumbnail(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            pixels.push_back(static_cast<uint8_t>(x * 255 / (width ? width : 1)));
            pixels.push_back(static_cast<uint8_t>(y * 255 / (height ? height : 1)));
            pixels.push_back(static_cast<uint8_t>((x + y) * 3));
        }
    }
    return pixels;
}

std::vector<uint8_t> GreyThumbnail(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(static_cast<uint8_t>((x * 255 / (width ? width : 1) + y) & 0xFF));
    }
    return pixels;
}

std::vector<uint8_t> ThumbnailPlanes(uint32_t width, uint32_t height)
{
    const std::vector<uint8_t> interleaved = RgbThumbnail(width, height);
    const size_t pixels = static_cast<size_t>(width) * height;
    std::vector<uint8_t> planes(3 * pixels);
    for (size_t i = 0; i < pixels; ++i) {
        for (size_t plane = 0; plane < 3; ++plane) planes[plane * pixels + i] = interleaved[3 * i + plane];
    }
    return planes;
}

}  // namespace rawgen
