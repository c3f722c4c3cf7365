#pragma once
// Bytes of one item of a TIFF field type: 1 for BYTE, ASCII, SBYTE and UNDEFINED; 2 for SHORT
// and SSHORT; 4 for LONG and SLONG; 8 for RATIONAL, SRATIONAL, and for FLOAT and DOUBLE, which
// the exporters store as rationals; 0 for any other type. The Exif reader and the export
// writers share it; it lives in a header of its own and needs no library.
#include <cstdint>

namespace PictavelCore {

enum TiffFieldType : uint16_t {
    kTiffByte = 1,
    kTiffAscii = 2,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffRational = 5,
    kTiffSByte = 6,
    kTiffUndefined = 7,
    kTiffSShort = 8,
    kTiffSLong = 9,
    kTiffSRational = 10,
    kTiffFloat = 11,
    kTiffDouble = 12,
};

constexpr uint32_t TiffTypeSize(uint32_t type) {
    switch (type) {
        case kTiffByte:
        case kTiffAscii:
        case kTiffSByte:
        case kTiffUndefined:
            return 1;
        case kTiffShort:
        case kTiffSShort:
            return 2;
        case kTiffLong:
        case kTiffSLong:
            return 4;
        case kTiffRational:
        case kTiffSRational:
        case kTiffFloat:
        case kTiffDouble:
            return 8;
        default:
            return 0;
    }
}

// The bytes of `count` items, without overflow for any count a file can hold.
constexpr uint64_t TiffValueBytes(uint32_t type, uint32_t count) { return uint64_t(TiffTypeSize(type)) * count; }

}  // namespace PictavelCore
