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

    static constexpr int32_t kCannotRender = 1727;
    static constexpr int32_t kNotAnOutputProfile = 1728;

    // What the writers refuse before their target is touched, each with words (OrxError from
    // `origin`): colour mode 0 of a picture that offers no colour (a monochrome capture), and,
    // where the colour mode renders through the output profile (0 or 2) and the colour engine
    // holds it, a profile that cannot be an output (an input profile: 1728), one whose space
    // is neither gray nor RGB and so cannot be labelled truthfully in the file (2807), and a
    // gray profile in colour mode 0, which renders colour (1727).
    static void RefuseWhatCannotBeWritten(ImageRendering& rendering, const char* origin);
    // True when the engine holds the profile and its space is gray.
    static bool IsGrayProfile(const std::string& name);
    // Colour mode 0: the output takes the sample count of the output profile's transform and
    // the pixel type of its space. A profile the engine does not hold changes nothing.
    static void TakeOutputProfileFormat(const ImageProcessParam& param, PixelArray& output);
    // The bytes of the engine's profile of that name; empty when it holds none.
    static std::vector<uint8_t> ProfileBytes(const std::string& name);
    // The output profile's bytes when it describes the rendered pixels and embedding is on:
    // colour mode 0 with a colour rendering, or colour mode 2 through a gray profile, with a
    // named profile the engine holds; else empty. The linear copy, and the gray look taken
    // from an RGB profile, are described by no profile.
    static std::vector<uint8_t> ProfileDescribingPixels(ImageRendering& rendering, bool embed);
    // 16-bit samples of the host's order, high byte first, in place.
    static void SwapSamplesToBigEndian(uint8_t* row, uint64_t bytes);
    // Re-creates `block` with `size` bytes when it is smaller; OrxError 1502 over 4 GiB.
    static void GrowBlock(BlockOMemory& block, uint64_t size);
};

}  // namespace PictavelCore
