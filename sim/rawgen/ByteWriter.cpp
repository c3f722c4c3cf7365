#include "sim/rawgen/ByteWriter.h"

#include "platform/ByteOrder.h"

namespace rawgen {

void ByteWriter::U16(uint16_t value)
{
    bytes_.resize(bytes_.size() + 2);
    PatchU16(bytes_.size() - 2, value);
}

void ByteWriter::U32(uint32_t value)
{
    bytes_.resize(bytes_.size() + 4);
    PatchU32(bytes_.size() - 4, value);
}

void ByteWriter::PadTo(size_t size, uint8_t fill)
{
    if (bytes_.size() < size) bytes_.resize(size, fill);
}

void ByteWriter::PatchU16(size_t at, uint16_t value) { Platform::Store16(&bytes_[at], value, Order()); }

void ByteWriter::PatchU32(size_t at, uint32_t value) { Platform::Store32(&bytes_[at], value, Order()); }

}  // namespace rawgen
