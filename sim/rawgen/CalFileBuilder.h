#pragma once
// Flat-field calibration files: a 256-byte header of the camera maker's (here a text and zeros),
// then one gain byte per sample position, 128 meaning 1.0. The usual file is 0x30100 bytes long;
// its gains then stand for buffer offsets 3072 onward, any other size for offsets 0 onward.
#include <cstdint>
#include <vector>

namespace rawgen {

class CalFileBuilder {
public:
    static constexpr uint32_t kHeaderBytes = 256;
    static constexpr uint32_t kUsualBytes = 0x30100;

    // A file of `size` bytes with every gain 128.
    explicit CalFileBuilder(uint32_t size = kUsualBytes);

    CalFileBuilder& Fill(uint8_t gain);
    // Seeded gains between low and high.
    CalFileBuilder& Random(uint64_t seed, uint8_t low, uint8_t high);
    // The gain the corrections read at buffer offset `offset` (ignored when the file has no byte
    // for it).
    CalFileBuilder& SetAtBufferOffset(uint32_t offset, uint8_t gain);
    // Single-plane gain of a 32-row band and a raster column.
    CalFileBuilder& SetPlaneGain(uint32_t band, uint32_t column, uint8_t gain);
    // Mosaic gain of a band, the even column starting a pair, and k: 0 green of the even row,
    // 1 colour 3, 2 green of the odd row, 3 colour 2.
    CalFileBuilder& SetMosaicGain(uint32_t band, uint32_t pairColumn, uint32_t k, uint8_t gain);

    // The gains a body's maker measures for a sensor of `width` x `height` pixels behind its
    // lens: the lens's fall-off corrected (1.0 in the middle, about 1.3 in the corners) times
    // each pixel's own response corrected (seeded, within 1 %), at the middle row of each
    // band. Single-plane gains, or mosaic gains for a colour sensor (`mosaic`). Positions the
    // file holds no byte for are passed over.
    CalFileBuilder& LensAndPixelGains(uint32_t width, uint32_t height, bool mosaic, uint64_t seed);
    // The size of a file whose mosaic gains cover `height` rows (read from buffer offset 0).
    static uint32_t MosaicFileBytes(uint32_t height);

    // The gain the flat field multiplies raster pixel (x, y) by: that of its column in the band of
    // its row, or with `mosaic` that of its column pair and its place in the pair's 2 x 2 block
    // (128 where the file holds no byte for it).
    uint8_t GainAt(uint32_t x, uint32_t y, bool mosaic) const;

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> Build() const { return bytes_; }

private:
    uint32_t FirstBufferOffset() const { return bytes_.size() == kUsualBytes ? 3072 : 0; }
    // The index of the byte that holds buffer offset `offset`, or the file's size when none does.
    size_t IndexOf(uint64_t offset) const;

    std::vector<uint8_t> bytes_;
};

}  // namespace rawgen
