#include "raw_image/image/ProcessParameterBlock.h"

#include <algorithm>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"

namespace TethrixSdk {

namespace {

uint8_t Checksum(const ProcessBlockBytes& block)
{
    uint32_t sum = 0;
    for (size_t i = 1; i < block.size(); ++i) sum += block[i];
    return static_cast<uint8_t>(sum);
}

}  // namespace

ProcessBlockBytes EncodeProcessBlock(const ProcessParameters& p)
{
    ProcessBlockBytes block{};
    PackNibbles(p.outputType, p.whiteBalanceType, block[1]);
    for (size_t i = 0; i < 3; ++i) Platform::StoreLittle16(&block[2 + 2 * i], p.neutral[i]);
    Platform::StoreLittle16(&block[8], p.rotation);
    Platform::StoreLittle16(&block[10], p.window.x);
    Platform::StoreLittle16(&block[12], p.window.y);
    Platform::StoreLittle16(&block[14], p.window.width);
    Platform::StoreLittle16(&block[16], p.window.height);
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
    for (size_t i = 0; i < 3; ++i) p.neutral[i] = Platform::LoadLittle16(&block[2 + 2 * i]);
    p.rotation = Platform::LoadLittle16(&block[8]);
    p.window = {Platform::LoadLittle16(&block[10]), Platform::LoadLittle16(&block[12]),
                Platform::LoadLittle16(&block[14]), Platform::LoadLittle16(&block[16])};
    p.saturationMode = block[18];
    return p;
}

bool IsProcessBlockUsable(const ProcessBlockBytes& block)
{
    const bool allZero = std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; });
    return !allZero && block[0] == Checksum(block);
}

}  // namespace TethrixSdk
