#pragma once
// One entry handed to TiffBuilder::AddEntry. For a SHORT or LONG value of count 1 the data
// addresses a 32-bit int holding the value; otherwise it addresses `count` items of the
// type's size, in the machine's byte order.
#include <cstddef>
#include <cstdint>

namespace PictavelCore {

struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    const void* data = nullptr;
};

static_assert(sizeof(TiffEntry) == 16);
static_assert(offsetof(TiffEntry, tag) == 0);
static_assert(offsetof(TiffEntry, type) == 2);
static_assert(offsetof(TiffEntry, count) == 4);
static_assert(offsetof(TiffEntry, data) == 8);

}  // namespace PictavelCore
