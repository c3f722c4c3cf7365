#include "sim/rawgen/CalFileBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/rawgen/Pcg32.h"

namespace rawgen {

CalFileBuilder::CalFileBuilder(uint32_t size) : bytes_(size, 0)
{
    static const char kHeader[] = "tethrix rawgen flat field";
    std::memcpy(bytes_.data(), kHeader, std::min<size_t>(sizeof kHeader, bytes_.size()));
    Fill(128);
}

CalFileBuilder& CalFileBuilder::Fill(uint8_t gain)
{
    if (bytes_.size() > kHeaderBytes) std::fill(bytes_.begin() + kHeaderBytes, bytes_.end(), gain);
    return *this;
}

CalFileBuilder& CalFileBuilder::Random(uint64_t seed, uint8_t low, uint8_t high)
{
    Pcg32 random(seed);
    for (size_t i = kHeaderBytes; i < bytes_.size(); ++i) bytes_[i] = static_cast<uint8_t>(random.Between(low, high));
    return *this;
}

size_t CalFileBuilder::IndexOf(uint64_t offset) const
{
    const uint64_t first = FirstBufferOffset();
    if (offset < first || offset - first >= bytes_.size() - std::min<size_t>(bytes_.size(), kHeaderBytes))
        return bytes_.size();
    return static_cast<size_t>(kHeaderBytes + (offset - first));
}

CalFileBuilder& CalFileBuilder::SetAtBufferOffset(uint32_t offset, uint8_t gain)
{
    const size_t at = IndexOf(offset);
    if (at < bytes_.size()) bytes_[at] = gain;
    return *this;
}

CalFileBuilder& CalFileBuilder::SetPlaneGain(uint32_t band, uint32_t column, uint8_t gain)
{
    return SetAtBufferOffset(3072 * (band + 1) + column, gain);
}

CalFileBuilder& CalFileBuilder::SetMosaicGain(uint32_t band, uint32_t pairColumn, uint32_t k, uint8_t gain)
{
    return SetAtBufferOffset(6144 * (band + 1) + 2 * pairColumn + k, gain);
}

CalFileBuilder& CalFileBuilder::LensAndPixelGains(uint32_t width, uint32_t height, bool mosaic, uint64_t seed)
{
    constexpr double kFallOffSquare = 0.22;  // r^2 and r^4 terms: 1.3 at a corner (r = 1)
    constexpr double kFallOffFourth = 0.08;
    constexpr int32_t kPixelSpread = 10;  // thousandths
    Pcg32 random(seed);
    const double middleX = width / 2.0, middleY = height / 2.0;
    const double halfDiagonalSquare = middleX * middleX + middleY * middleY;
    auto gain = [&](uint32_t x, uint32_t y) {
        const double dx = x + 0.5 - middleX, dy = y + 0.5 - middleY;
        const double r2 = (dx * dx + dy * dy) / halfDiagonalSquare;
        const double lens = 1.0 + kFallOffSquare * r2 + kFallOffFourth * r2 * r2;
        const double pixel = 1.0 + random.Between(-kPixelSpread, kPixelSpread) / 1000.0;
        return static_cast<uint8_t>(std::clamp<long>(std::lround(128.0 * lens * pixel), 1, 255));
    };
    const uint32_t bands = (height + 31) / 32;
    for (uint32_t band = 0; band < bands; ++band) {
        const uint32_t row = std::min(band * 32 + 16, height - 1);
        if (!mosaic) {
            for (uint32_t column = 0; column < width; ++column) SetPlaneGain(band, column, gain(column, row));
            continue;
        }
        for (uint32_t pair = 0; pair < width; pair += 2) {
            // k: 0 green of the even row, 1 colour 3 (odd row), 2 green of the odd row, 3 colour 2.
            for (uint32_t k = 0; k < 4; ++k) SetMosaicGain(band, pair, k, gain(pair + (k >= 2 ? 1 : 0), row));
        }
    }
    return *this;
}

uint32_t CalFileBuilder::MosaicFileBytes(uint32_t height)
{
    const uint32_t bands = (height + 31) / 32;
    return kHeaderBytes + 6144 * (bands + 1);
}

uint8_t CalFileBuilder::GainAt(uint32_t x, uint32_t y, bool mosaic) const
{
    const uint64_t band = y / 32;
    uint64_t offset = 3072 * (band + 1) + x;
    if (mosaic) {
        const bool oddRow = (y & 1) != 0, oddColumn = (x & 1) != 0;
        // k: 0 green of the even row, 1 colour 3 (odd row, even column), 2 green of the odd row,
        // 3 colour 2 (even row, odd column).
        const uint32_t k = oddRow ? (oddColumn ? 2 : 1) : (oddColumn ? 3 : 0);
        offset = 6144 * (band + 1) + 2 * uint64_t{x & ~1u} + k;
    }
    const size_t at = IndexOf(offset);
    return at < bytes_.size() ? bytes_[at] : 128;
}

}  // namespace rawgen
