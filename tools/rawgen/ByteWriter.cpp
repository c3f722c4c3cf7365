#include "tools/rawgen/ByteWriter.h"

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
    if (bytes_.size() < size)
        bytes_.resize(size, fill);
}

void ByteWriter::PatchU16(size_t at, uint16_t value)
{
    if (order_ == ByteOrder::MM) {
        bytes_[at] = static_cast<uint8_t>(value >> 8);
        bytes_[at + 1] = static_cast<uint8_t>(value);
    } else {
        bytes_[at] = static_cast<uint8_t>(value);
        bytes_[at + 1] = static_cast<uint8_t>(value >> 8);
    }
}

void ByteWriter::PatchU32(size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = order_ == ByteOrder::MM ? 24 - 8 * i : 8 * i;
        bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> shift);
    }
}

}  // namespace rawgen
