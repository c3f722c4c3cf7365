#pragma once
// What the TIFF and the JPEG writer do alike: the output profile's checks and bytes, 16-bit
// samples turned big-endian, and work blocks that grow but never shrink.
#include <cstdint>
#include <string>
#include <vector>

namespace PictavelCore {

class BlockOMemory;
class PixelArray;
class ImageProcessParam;
class ImageRendering;

class ExportWriting {
public:
    static constexpr int32_t kUnsupportedProfile = 2807;

    // When the colour mode renders through the output profile (0 or 2) and the colour engine
    // holds that profile, its space must be gray or RGB: anything else (CMYK, CMY, Lab...)
    // cannot be labelled truthfully in the file, so OrxError 2807 from `origin`.
    static void RefuseUnsupportedOutputProfile(const ImageProcessParam& param, const char* origin);
    // Colour mode 0: the output takes the sample count of the output profile's transform and
    // the pixel type of its space. A profile the engine does not hold changes nothing.
    static void TakeOutputProfileFormat(const ImageProcessParam& param, PixelArray& output);
    // The bytes of the engine's profile of that name; empty when it holds none.
    static std::vector<uint8_t> ProfileBytes(const std::string& name);
    // The output profile's bytes when it describes the rendered pixels (colour mode 0, a
    // colour rendering, a named profile the engine holds) and embedding is on; else empty.
    // The linear copy and the gray look never pass through the output profile.
    static std::vector<uint8_t> ProfileDescribingPixels(ImageRendering& rendering, bool embed);
    // 16-bit samples of the host's order, high byte first, in place.
    static void SwapSamplesToBigEndian(uint8_t* row, uint64_t bytes);
    // Re-creates `block` with `size` bytes when it is smaller; OrxError 1502 over 4 GiB.
    static void GrowBlock(BlockOMemory& block, uint64_t size);
};

}  // namespace PictavelCore
