#include "raw_image/image/ProcessParameterBlock.h"

#include <algorithm>

#include "raw_image/common/ImageUtilities.h"

namespace {

uint16_t BlockLe16(const ProcessBlockBytes& block, size_t at)
{
    return static_cast<uint16_t>(block[at] | (block[at + 1] << 8));
}

uint8_t Checksum(const ProcessBlockBytes& block)
{
    uint32_t sum = 0;
    for (size_t i = 1; i < block.size(); ++i)
        sum += block[i];
    return static_cast<uint8_t>(sum);
}

}  // namespace

ProcessBlockBytes EncodeProcessBlock(const ProcessParameters& p)
{
    ProcessBlockBytes block{};
    PackNibbles(p.outputType, p.whiteBalanceType, block[1]);
    for (size_t i = 0; i < 3; ++i)
        PutUInt16LE(p.neutral[i], &block[2 + 2 * i]);
    PutUInt16LE(p.rotation, &block[8]);
    PutUInt16LE(p.window.x, &block[10]);
    PutUInt16LE(p.window.y, &block[12]);
    PutUInt16LE(p.window.width, &block[14]);
    PutUInt16LE(p.window.height, &block[16]);
    block[18] = p.saturationMode;
    block[0] = Checksum(block);
    return block;
}

ProcessParameters DecodeProcessBlock(const ProcessBlockBytes& block)
{
    ProcessParameters p;
    uint8_t type = 0, balance = 0;
    UnpackNibbles(block[1], type, balance);
    p.outputType = type;
    p.whiteBalanceType = balance;
    for (size_t i = 0; i < 3; ++i)
        p.neutral[i] = BlockLe16(block, 2 + 2 * i);
    p.rotation = BlockLe16(block, 8);
    p.window = {BlockLe16(block, 10), BlockLe16(block, 12), BlockLe16(block, 14), BlockLe16(block, 16)};
    p.saturationMode = block[18];
    return p;
}

bool IsProcessBlockUsable(const ProcessBlockBytes& block)
{
    const bool allZero = std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; });
    return !allZero && block[0] == Checksum(block);
}
