#pragma once
// The plane layout of an interleaved buffer of 16-bit RGB pixels, `width` x `height`, as the
// sharpening and image modules take it: three planes two bytes apart, six bytes a pixel.
#include <cstdint>

#include "foundation/include/qlnx_abi.h"

inline QLNXPlaneLayout InterleavedRgbLayout(void* base, int32_t width, int32_t height) {
    QLNXPlaneLayout layout{};
    layout.kind = 3;
    layout.bitsPerSample = 16;
    layout.columnStep = 6;
    layout.rowStep = width * 6;
    layout.rows = height;
    layout.columns = width;
    for (int k = 0; k < 3; ++k) layout.plane[k] = static_cast<uint8_t*>(base) + 2 * k;
    return layout;
}
