#include "sim/rawgen/CalFileBuilder.h"

#include <algorithm>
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

CalFileBuilder& CalFileBuilder::SetAtBufferOffset(uint32_t offset, uint8_t gain)
{
    const uint64_t first = FirstBufferOffset();
    if (offset < first) return *this;
    const uint64_t at = kHeaderBytes + (offset - first);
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

}  // namespace rawgen
