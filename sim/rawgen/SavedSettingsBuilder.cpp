#include "sim/rawgen/SavedSettingsBuilder.h"

#include "sim/rawgen/ByteWriter.h"

namespace rawgen {

namespace {

uint8_t SumOf(const std::vector<uint8_t>& bytes, size_t first, size_t end)
{
    uint32_t sum = 0;
    for (size_t i = first; i < end; ++i) sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

}  // namespace

std::vector<uint8_t> SavedSettingsBuilder::Build() const
{
    ByteWriter out(ByteOrder::MM);
    out.U8(0);
    out.U8(version);
    out.U8(outputType);
    out.U8(preset);
    for (uint16_t v : values) out.U16(v);
    out.U16(rotation);
    for (uint16_t v : window) out.U16(v);
    out.U16(activeWidth);
    out.U16(activeHeight);
    out.U8(topMargin);
    out.U8(leftMargin);
    out.U8(toneChoice);
    out.U8(sharpenMode);
    out.U8(sharpenLevel);
    out.U8(0);
    out.U16(static_cast<uint16_t>(exposure));
    out.U8(noiseLevel);
    out.U8(0);
    out.U8(0);  // user-block checksum, below
    out.U8(2);
    out.U8(userLength);
    out.U8(0);
    out.U32(static_cast<uint32_t>(userValue));
    for (int32_t v : userTriple) out.U32(static_cast<uint32_t>(v));
    out.U32(0);
    std::vector<uint8_t> bytes = out.Take();
    bytes[0] = static_cast<uint8_t>(SumOf(bytes, 1, 34) + (badChecksum ? 1 : 0));
    bytes[34] = static_cast<uint8_t>(SumOf(bytes, 35, 58) + (badUserChecksum ? 1 : 0));
    return bytes;
}

}  // namespace rawgen
