#pragma once
// Where the samples of a strip lie: up to three planes that the steps walk, in bytes. The
// camera image fills strips through it, the sharpening module reads and writes through it,
// and the renderer turns it into the colour layer's pixel layout. It crosses module
// boundaries as QLNXPlaneLayout, whose layout it has exactly.
#include <cstddef>
#include <cstdint>

#include "foundation/include/qlnx_abi.h"

namespace PictavelCore {

struct PlaneLayout {
    static constexpr int32_t kNone = 0;      // no layout: the array cannot be described
    static constexpr int32_t kOnePlane = 1;  // gray: plane 1 only
    static constexpr int32_t kThreePlanes = 3;
    static constexpr int32_t kFourSamplePixels = 4;  // three planes in pixels of four samples

    int32_t kind = kNone;
    int32_t bitsPerSample = 0;  // 8 or 16
    int32_t columnStep = 0;     // bytes from one pixel to the next in a row, either sign
    int32_t rowStep = 0;        // bytes from one row to the next, either sign
    int32_t rows = 0;
    int32_t columns = 0;
    uint8_t* plane[3] = {nullptr, nullptr, nullptr};  // red (or gray), green, blue
    int32_t reserved[4] = {0, 0, 0, 0};

    // The channels a kind carries: 1, 3, or 0 for no layout.
    static int32_t ChannelsOf(int32_t kind) {
        switch (kind) {
            case kOnePlane:
                return 1;
            case kThreePlanes:
            case kFourSamplePixels:
                return 3;
            default:
                return 0;
        }
    }
    int32_t Channels() const { return ChannelsOf(kind); }

    // Every plane that has an address moves by `offset` bytes; planes at 0 stay at 0.
    void MovePlanes(ptrdiff_t offset) {
        for (uint8_t*& p : plane) {
            if (p) p += offset;
        }
    }

    // The form in which plug-ins and the sharpening module receive it.
    QLNXPlaneLayout* AsModuleLayout() { return reinterpret_cast<QLNXPlaneLayout*>(this); }
    const QLNXPlaneLayout* AsModuleLayout() const { return reinterpret_cast<const QLNXPlaneLayout*>(this); }
};

static_assert(sizeof(PlaneLayout) == 64 && sizeof(PlaneLayout) == sizeof(QLNXPlaneLayout));
static_assert(offsetof(PlaneLayout, kind) == offsetof(QLNXPlaneLayout, kind));
static_assert(offsetof(PlaneLayout, bitsPerSample) == offsetof(QLNXPlaneLayout, bitsPerSample));
static_assert(offsetof(PlaneLayout, columnStep) == offsetof(QLNXPlaneLayout, columnStep));
static_assert(offsetof(PlaneLayout, rowStep) == offsetof(QLNXPlaneLayout, rowStep));
static_assert(offsetof(PlaneLayout, rows) == offsetof(QLNXPlaneLayout, rows));
static_assert(offsetof(PlaneLayout, columns) == offsetof(QLNXPlaneLayout, columns));
static_assert(offsetof(PlaneLayout, plane) == offsetof(QLNXPlaneLayout, plane) && offsetof(PlaneLayout, plane) == 24);
static_assert(offsetof(PlaneLayout, reserved) == offsetof(QLNXPlaneLayout, reserved) &&
              offsetof(PlaneLayout, reserved) == 48);

}  // namespace PictavelCore
