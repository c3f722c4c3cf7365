#pragma once
// One entry of an Exif list: a tag with its TIFF field type and count. A value of at most
// 4 bytes is held in `value`, in the machine's byte order; a larger one lies at `data`, which
// the owning Exif keeps (converted to machine order) for as long as it lives.
#include <cstddef>
#include <cstdint>

namespace PictavelCore {

struct ExifEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;             // the value itself when it fits in 4 bytes, else 0
    const uint8_t* data = nullptr;  // the value's bytes when it does not fit
};

static_assert(sizeof(ExifEntry) == 24);
static_assert(offsetof(ExifEntry, tag) == 0);
static_assert(offsetof(ExifEntry, type) == 2);
static_assert(offsetof(ExifEntry, count) == 4);
static_assert(offsetof(ExifEntry, value) == 8);
static_assert(offsetof(ExifEntry, data) == 16);

}  // namespace PictavelCore
