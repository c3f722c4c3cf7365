#pragma once
// The 22-byte block in a raw file's header that carries the last output settings: output
// type and white-balance type (a nibble each), the three neutral values, the rotation, the
// output window and the saturation mode, little-endian, behind a checksum byte (the sum of
// bytes 1 to 21 modulo 256). A block of 22 zero bytes counts as absent.
#include <array>
#include <cstdint>

#include <tethrix_sdk.h>

namespace TethrixSdk {

using ProcessBlockBytes = std::array<uint8_t, 22>;

struct ProcessParameters {
    int32_t outputType = 0;
    int32_t whiteBalanceType = 0;
    std::array<uint16_t, 3> neutral{};
    uint16_t rotation = 0;
    SdkRect16 window{};
    uint8_t saturationMode = 0;
};

ProcessBlockBytes EncodeProcessBlock(const ProcessParameters& parameters);
ProcessParameters DecodeProcessBlock(const ProcessBlockBytes& block);
// Neither all zero nor with a wrong checksum.
bool IsProcessBlockUsable(const ProcessBlockBytes& block);

}  // namespace TethrixSdk
