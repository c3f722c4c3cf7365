#pragma once
// Packs the planes of one strip into the caller's pixels in the output format of an output type,
// turned by 0, 90, 180 or 270 degrees, skipping (never writing) the pad bytes of every output
// row. Planes hold 16-bit samples; rows are left margin + columns + right margin samples long.
//
// 90 is a clockwise quarter turn (source row 0 becomes the last output column, written
// downwards), 180 writes the strip backwards from its last pixel, 270 is a counter-clockwise
// quarter turn (source row 0 becomes the first output column, written upwards).
#include <cstddef>
#include <cstdint>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkOutputWriter {
public:
    // The samples of one pixel, first to fourth plane.
    struct Pixel {
        uint16_t s[4];
    };
    // Writes a pixel's samples one after the other from `at` and returns the offset of its last
    // sample plus `step`.
    using Packer = ptrdiff_t (*)(const Pixel& pixel, uint8_t* buffer, ptrdiff_t at, ptrdiff_t step);

    SdkOutputWriter() = default;

    // Takes the strip's layout; what does not fit shows when a strip is written.
    void Setup(int32_t type, float rotation, int32_t leftMargin, int32_t rightMargin, int32_t padBytes, int32_t columns,
               int32_t rows, int32_t bytesPerSample, int32_t channels);
    // 0; 0x6F0A when no packer fits the planes given, 0x4308 for a rotation other than 0, 90, 180
    // and 270, 0x4113 when the packer's pixel differs from bytes per sample x channels.
    SdkStatus WriteStrip(const int16_t* plane1, const int16_t* plane2, const int16_t* plane3, const int16_t* plane4,
                         uint8_t* buffer) const;
    // Only rows [firstRow, endRow) of the strip set up, each where WriteStrip puts it; the planes
    // address row firstRow.
    SdkStatus WriteRows(const int16_t* plane1, const int16_t* plane2, const int16_t* plane3, const int16_t* plane4,
                        uint8_t* buffer, int32_t firstRow, int32_t endRow) const;
    // The pad bytes of the strip's output rows: rows x pad for 0 and 180, columns x pad for 90 and
    // 270, 0 for any other rotation.
    uint32_t GetStripPadBytes() const;
    void SelectPackers(int32_t type);

    Packer ThreePlanePacker() const { return threePlane_; }
    Packer FourPlanePacker() const { return fourPlane_; }

private:
    Packer threePlane_ = nullptr;
    Packer fourPlane_ = nullptr;
    int32_t type_ = 4;
    float rotation_ = 0;
    int32_t leftMargin_ = 0;
    int32_t rightMargin_ = 0;
    int32_t padBytes_ = 0;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    int32_t bytesPerSample_ = 0;
    int32_t channels_ = 0;
    int32_t packerBytes_ = 0;  // bytes the selected packer writes per pixel
};

}  // namespace TethrixSdk
