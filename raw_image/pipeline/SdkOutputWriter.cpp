#include "raw_image/pipeline/SdkOutputWriter.h"

#include <algorithm>
#include <initializer_list>

#include "platform/ByteOrder.h"
#include "raw_image/common/OutputType.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

using Pixel = SdkOutputWriter::Pixel;

// Words are written least significant byte first.
inline void Put8(uint8_t* buffer, ptrdiff_t at, uint8_t value) { buffer[at] = value; }
inline void Put16(uint8_t* buffer, ptrdiff_t at, uint16_t value) { Platform::StoreLittle16(buffer + at, value); }
inline uint8_t High(uint16_t sample) { return static_cast<uint8_t>(sample >> 8); }

// A colour difference around 32768 as a signed byte, the division rounding toward zero.
inline uint8_t SignedDifference(uint16_t sample)
{
    const int32_t difference = (static_cast<int32_t>(sample) - 32768) / 256;
    return static_cast<uint8_t>(static_cast<int8_t>(difference));
}

template <int... Planes>
ptrdiff_t Pack8(const Pixel& p, uint8_t* buffer, ptrdiff_t at, ptrdiff_t step)
{
    ptrdiff_t k = 0;
    ((Put8(buffer, at + k++, Planes < 0 ? uint8_t{0} : High(p.s[Planes < 0 ? 0 : Planes]))), ...);
    return at + (k - 1) + step;
}

template <int... Planes>
ptrdiff_t Pack16(const Pixel& p, uint8_t* buffer, ptrdiff_t at, ptrdiff_t step)
{
    ptrdiff_t k = 0;
    ((Put16(buffer, at + 2 * k++, Planes < 0 ? uint16_t{0} : p.s[Planes < 0 ? 0 : Planes])), ...);
    return at + 2 * (k - 1) + step;
}

ptrdiff_t PackGray8(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step) { return Pack8<1>(p, b, at, step); }
ptrdiff_t PackGray16(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step) { return Pack16<1>(p, b, at, step); }
ptrdiff_t PackRgb8(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step) { return Pack8<0, 1, 2>(p, b, at, step); }
ptrdiff_t PackXrgb8(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    return Pack8<-1, 0, 1, 2>(p, b, at, step);
}
ptrdiff_t PackRgb16(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    return Pack16<0, 1, 2>(p, b, at, step);
}
ptrdiff_t PackXrgb16(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    return Pack16<-1, 0, 1, 2>(p, b, at, step);
}
ptrdiff_t PackBgr8(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step) { return Pack8<2, 1, 0>(p, b, at, step); }
ptrdiff_t PackBgrx8(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    return Pack8<2, 1, 0, -1>(p, b, at, step);
}
ptrdiff_t PackBgr16(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    return Pack16<2, 1, 0>(p, b, at, step);
}
ptrdiff_t PackBgrx16(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    return Pack16<2, 1, 0, -1>(p, b, at, step);
}
ptrdiff_t PackRgb12(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    Put16(b, at, static_cast<uint16_t>(p.s[0] / 16));
    Put16(b, at + 2, static_cast<uint16_t>(p.s[1] / 16));
    Put16(b, at + 4, static_cast<uint16_t>(p.s[2] / 16));
    return at + 4 + step;
}
ptrdiff_t PackQuad8(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    return Pack8<0, 1, 2, 3>(p, b, at, step);
}
ptrdiff_t PackQuad16(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    return Pack16<0, 1, 2, 3>(p, b, at, step);
}
ptrdiff_t PackLab8(const Pixel& p, uint8_t* b, ptrdiff_t at, ptrdiff_t step)
{
    Put8(b, at, High(p.s[0]));
    Put8(b, at + 1, SignedDifference(p.s[1]));
    Put8(b, at + 2, SignedDifference(p.s[2]));
    return at + 2 + step;
}

struct PackerChoice {
    SdkOutputWriter::Packer three = nullptr;
    SdkOutputWriter::Packer four = nullptr;
    int32_t pixelBytes = 0;
};

PackerChoice ChoosePackers(int32_t type, int32_t bytesPerSample)
{
    switch (type) {
    case output_type::kMosaic:
        return bytesPerSample == 1 ? PackerChoice{PackGray8, nullptr, 1} : PackerChoice{PackGray16, nullptr, 2};
    case output_type::kGray8:
    case output_type::kCameraGray8:
        return {PackGray8, nullptr, 1};
    case output_type::kGray16:
    case output_type::kCameraGray16:
        return {PackGray16, nullptr, 2};
    case output_type::kRgb8:
    case output_type::kCameraRgb8:
        return {PackRgb8, nullptr, 3};
    case output_type::kXrgb8:
        return {PackXrgb8, nullptr, 4};
    case output_type::kRgb16:
    case output_type::kCameraRgb16:
    case output_type::kLab16:
        return {PackRgb16, nullptr, 6};
    case output_type::kXrgb16:
        return {PackXrgb16, nullptr, 8};
    case output_type::kBgr8:
        return {PackBgr8, nullptr, 3};
    case output_type::kBgrx8:
        return {PackBgrx8, nullptr, 4};
    case output_type::kBgr16:
        return {PackBgr16, nullptr, 6};
    case output_type::kBgrx16:
        return {PackBgrx16, nullptr, 8};
    case output_type::kCameraRgb12:
        return {PackRgb12, nullptr, 6};
    case output_type::kQuad8:
        return {nullptr, PackQuad8, 4};
    case output_type::kQuad16:
        return {nullptr, PackQuad16, 8};
    case output_type::kLab8:
        return {PackLab8, nullptr, 3};
    default:
        return {};
    }
}

struct Walk {
    ptrdiff_t step;
    ptrdiff_t rowStep;
    ptrdiff_t start;
};

bool WalkOf(int32_t rotation, ptrdiff_t columns, ptrdiff_t rows, ptrdiff_t pixel, ptrdiff_t sample, ptrdiff_t pad,
            Walk& walk)
{
    switch (rotation) {
    case 0:
        walk = {sample, pad, 0};
        return true;
    case 90:
        walk = {(rows - 1) * pixel + sample + pad, -((columns * rows + 1) * pixel + columns * pad), (rows - 1) * pixel};
        return true;
    case 180:
        walk = {sample - 2 * pixel, -pad, (columns * rows - 1) * pixel + (rows - 1) * pad};
        return true;
    case 270:
        walk = {sample - (rows + 1) * pixel - pad, (columns * rows + 1) * pixel + columns * pad,
                (rows * pixel + pad) * (columns - 1)};
        return true;
    default:
        return false;
    }
}

bool IsRightAngle(float rotation, int32_t& degrees)
{
    for (int32_t candidate : {0, 90, 180, 270}) {
        if (rotation == static_cast<float>(candidate)) {
            degrees = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

void SdkOutputWriter::Setup(int32_t type, float rotation, int32_t leftMargin, int32_t rightMargin, int32_t padBytes,
                            int32_t columns, int32_t rows, int32_t bytesPerSample, int32_t channels)
{
    type_ = type;
    rotation_ = rotation;
    leftMargin_ = leftMargin;
    rightMargin_ = rightMargin;
    padBytes_ = padBytes;
    columns_ = columns;
    rows_ = rows;
    bytesPerSample_ = bytesPerSample;
    channels_ = channels;
    SelectPackers(type);
}

void SdkOutputWriter::SelectPackers(int32_t type)
{
    const PackerChoice choice = ChoosePackers(type, bytesPerSample_);
    threePlane_ = choice.three;
    fourPlane_ = choice.four;
    packerBytes_ = choice.pixelBytes;
}

uint32_t SdkOutputWriter::GetStripPadBytes() const
{
    int32_t degrees = 0;
    if (!IsRightAngle(rotation_, degrees)) return 0;
    const int32_t lines = degrees == 0 || degrees == 180 ? rows_ : columns_;
    return static_cast<uint32_t>(lines) * static_cast<uint32_t>(padBytes_);
}

SdkStatus SdkOutputWriter::WriteStrip(const int16_t* plane1, const int16_t* plane2, const int16_t* plane3,
                                      const int16_t* plane4, uint8_t* buffer) const
{
    return WriteRows(plane1, plane2, plane3, plane4, buffer, 0, rows_);
}

SdkStatus SdkOutputWriter::WriteRows(const int16_t* plane1, const int16_t* plane2, const int16_t* plane3,
                                     const int16_t* plane4, uint8_t* buffer, int32_t firstRow, int32_t endRow) const
{
    const Packer packer = plane4 != nullptr && fourPlane_ != nullptr ? fourPlane_ : threePlane_;
    if (packer == nullptr || buffer == nullptr || plane1 == nullptr || plane2 == nullptr || plane3 == nullptr ||
        (packer == fourPlane_ && plane4 == nullptr))
        return sdk_status::kMissingBuffer;
    int32_t degrees = 0;
    if (!IsRightAngle(rotation_, degrees)) return sdk_status::kBadRotation;
    if (packerBytes_ != bytesPerSample_ * channels_) return sdk_status::kBadOutputType;
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, rows_);
    if (columns_ <= 0 || firstRow >= endRow) return sdk_status::kOk;

    const ptrdiff_t pixel = packerBytes_;
    Walk walk{};
    WalkOf(degrees, columns_, rows_, pixel, bytesPerSample_, padBytes_, walk);
    // Every packer moves on by the same amount for each pixel, so a row's first pixel lies a whole
    // number of row advances from the strip's first.
    uint8_t scratch[16] = {};
    const ptrdiff_t pixelAdvance = packer(SdkOutputWriter::Pixel{}, scratch, 0, walk.step);
    const ptrdiff_t rowAdvance = columns_ * pixelAdvance + walk.rowStep;
    const ptrdiff_t rowLength = ptrdiff_t{leftMargin_} + columns_ + rightMargin_;
    const int16_t* planes[4] = {plane1 + leftMargin_, plane2 + leftMargin_, plane3 + leftMargin_,
                                plane4 != nullptr ? plane4 + leftMargin_ : nullptr};
    ptrdiff_t at = walk.start + firstRow * rowAdvance;
    for (int32_t y = 0; y < endRow - firstRow; ++y) {
        const ptrdiff_t row = y * rowLength;
        for (int32_t x = 0; x < columns_; ++x) {
            Pixel pixelSamples{};
            for (int k = 0; k < 4; ++k)
                pixelSamples.s[k] = planes[k] != nullptr ? static_cast<uint16_t>(planes[k][row + x]) : 0;
            at = packer(pixelSamples, buffer, at, walk.step);
        }
        at += walk.rowStep;
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
