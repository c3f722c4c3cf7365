#pragma once
// Deterministic test scenes: a grey ramp crossed with a zone-plate ripple, as 12-bit
// sensor samples or 8-bit codes.
#include <cstdint>
#include <vector>

namespace rawgen {

// The zone-plate ripple, 0 to 508: ((x^2 + y^2) x 7) mod 509.
uint32_t ZonePlateRipple(uint32_t x, uint32_t y);
uint16_t MosaicSample12(uint32_t x, uint32_t y);
std::vector<uint16_t> MosaicSamples12(uint32_t width, uint32_t height);
std::vector<uint8_t> RgbThumbnail(uint32_t width, uint32_t height);
std::vector<uint8_t> GreyThumbnail(uint32_t width, uint32_t height);
// The colour thumbnail as three planes: all red bytes, then all green, then all blue.
std::vector<uint8_t> ThumbnailPlanes(uint32_t width, uint32_t height);

}  // namespace rawgen
