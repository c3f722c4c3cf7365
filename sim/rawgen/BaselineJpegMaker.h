#pragma once
// Baseline JPEG streams of the test scene as libjpeg writes them, and broken ones: a frame
// header that states more rows than the scene has, a stream cut short, stray bytes in front of
// markers, which a decoder reports as warnings, and a scan in arithmetic coding. The maker counts
// the warnings of a stream with its own decode, so every stream it hands out raises the number it
// was asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rawgen {

struct JpegDecodeReport {
    bool ok = false;  // decoded to its end without an error
    int warnings = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 0;
};

class BaselineJpegMaker {
public:
    BaselineJpegMaker(uint32_t width, uint32_t height, bool grey = false, int quality = 90);

    // The pixels the stream is made of: width x height, RGB or grey.
    std::vector<uint8_t> Pixels() const;
    // The frame header states this many more rows than are coded (0 to 255).
    BaselineJpegMaker& TallerBy(uint32_t rows);
    // The stream ends after this many bytes.
    BaselineJpegMaker& TruncateTo(size_t bytes);
    // Three stray bytes in front of each of the first `markers` markers behind SOI: one warning
    // each. A colour stream has eight such markers, a grey one five.
    BaselineJpegMaker& JunkBeforeMarkers(int markers);
    // The scan is arithmetic-coded (SOF9) instead of Huffman-coded.
    BaselineJpegMaker& Arithmetic();

    std::vector<uint8_t> Build() const;

    // libjpeg's own decode of a stream (fast integer DCT), with its warnings counted.
    static JpegDecodeReport Decode(const std::vector<uint8_t>& stream, std::vector<uint8_t>* pixels = nullptr,
                                   bool asGrey = false);

private:
    uint32_t width_;
    uint32_t height_;
    bool grey_;
    int quality_;
    uint32_t tallerBy_ = 0;
    size_t truncateTo_ = 0;
    int junkMarkers_ = 0;
    bool arithmetic_ = false;
};

}  // namespace rawgen
