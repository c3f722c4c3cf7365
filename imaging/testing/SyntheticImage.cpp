#include "imaging/testing/SyntheticImage.h"

#include <cmath>
#include <cstring>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/ProgressAccumulator.h"
#include "imaging/QuarterTurn.h"
#include "imaging/ReportRenderProgress.h"

namespace PictavelCore::testing {

namespace {

bool Odd(int64_t v) { return v % 2 != 0; }

bool OddRect(const PTRect& r) { return Odd(r.left) || Odd(r.top) || Odd(r.Width()) || Odd(r.Height()); }

}  // namespace

SyntheticImage::SyntheticImage(int32_t width, int32_t height) : MinimalImage(FilePathSpec("/synthetic/image.raw")) {
    SetSize(width, height);
    bitsPerSample_ = 16;
    subsample_ = 1;
}

void SyntheticImage::SetSize(int32_t width, int32_t height) { imageRect_ = PTRect(0, 0, width - 1, height - 1); }

uint16_t SyntheticImage::Sample(int32_t x, int32_t y, int channel) {
    switch (channel) {
        case 0:
            return static_cast<uint16_t>(16u * uint32_t(x));
        case 1:
            return static_cast<uint16_t>(16u * uint32_t(y));
        default:
            return static_cast<uint16_t>(64u * (uint32_t(x) ^ uint32_t(y)));
    }
}

void SyntheticImage::SetChain(std::vector<ProfileChainEntry> input, std::vector<ProfileChainEntry> output) {
    inputSteps_ = std::move(input);
    outputSteps_ = std::move(output);
}

void SyntheticImage::Render(const ImageProcessParam& param, PixelArray* destination, bool useCrop, ProgressCB* progress,
                            int32_t subsample) {
    subsample_ = subsample;
    RenderImageInternal(param, destination, useCrop, progress, renderLevel_);
}

void SyntheticImage::RenderLevel2(const ImageProcessParam& param, PixelArray* destination) {
    RenderImageInternal(param, destination, false, nullptr, 2);
}

int32_t SyntheticImage::EnsureOpen() { return ensureOpenStatus_ != 0 ? ensureOpenStatus_ : MinimalImage::EnsureOpen(); }

QLNXRect SyntheticImage::LevelRect(int32_t level) {
    switch (level) {
        case 0:
            return {0, 0, imageRect_.bottom + 1, imageRect_.right + 1};
        case 1:
            return {reducedRect_.top, reducedRect_.left, reducedRect_.bottom + 1, reducedRect_.right + 1};
        default:
            return {thumbnailRect_.top, thumbnailRect_.left, thumbnailRect_.bottom + 1, thumbnailRect_.right + 1};
    }
}

void SyntheticImage::GetImageRectangleFromCameraSDK(int32_t level, const ImageProcessParam& param, const QLNXRect* rect,
                                                    int32_t rotation, PlaneLayout& layout, int32_t pixelType,
                                                    int32_t subsample, ProgressAccumulator* accumulator) {
    const QLNXRect asked = rect ? *rect : LevelRect(level);
    requests_.push_back({level, asked, layout, rotation, pixelType, subsample, accumulator != nullptr});
    ReportRenderProgress(accumulator, 0);
    if (throwAtStrip_ != 0 && int32_t(requests_.size()) == throwAtStrip_) {
        ThrowOrxError("SyntheticImage::GetImageRectangleFromCameraSDK", throwCode_);
    }
    const bool twelveBitLinear = param.colorMode == 1 && bitsPerSample_ == 12;
    Fill(asked, layout, twelveBitLinear ? 4 : 0);
    ReportRenderProgress(accumulator, 100);
}

// Every sample of the rectangle, through the layout's steps; kind 1 gets its first plane only.
void SyntheticImage::Fill(const QLNXRect& rect, const PlaneLayout& layout, int shift) {
    const int channels = layout.Channels();
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const ptrdiff_t offset =
                ptrdiff_t(y - rect.top) * layout.rowStep + ptrdiff_t(x - rect.left) * layout.columnStep;
            for (int k = 0; k < channels; ++k) {
                if (!layout.plane[k]) continue;
                const uint16_t value = static_cast<uint16_t>(Sample(x, y, k) >> shift);
                std::memcpy(layout.plane[k] + offset, &value, sizeof value);
            }
        }
    }
}

int32_t SyntheticImage::SetParmsInImageForLinearRendering(const ImageProcessParam& /*param*/) { return 0; }

OrxRef<ColorTransform> SyntheticImage::GetRenderTransform(const ImageProcessParam& param, int32_t tag,
                                                          int32_t purpose) {
    ++transformRequests_;
    if (inputSteps_.empty() || param.colorMode == 1) return OrxRef<ColorTransform>();
    const ProfileChainEntry labOut{FixedProfileNames::Name(FixedProfile::kLab8), 2, {}};
    const ProfileChainEntry labIn{FixedProfileNames::Name(FixedProfile::kLab8), 1, {}};
    std::vector<ProfileChainEntry> request;
    if (purpose == 3) {
        request.push_back(labIn);
    } else {
        request = inputSteps_;
    }
    if (purpose == 2) {
        request.push_back(labOut);
    } else {
        request.insert(request.end(), outputSteps_.begin(), outputSteps_.end());
    }
    return ColorEngine::Get(0, 1)->GetTransform(request, tag);
}

PTRect SyntheticImage::GetRotatedImageRect() {
    const auto turn = static_cast<int32_t>(param_.rotation);
    return QuarterTurn::Frame(imageRect_.Width(), imageRect_.Height(), QuarterTurn::Sideways(float(turn)));
}

int32_t SyntheticImage::MapRectForRotation(const PTRect& in, float fromAngle, PTRect& out, float toAngle) {
    out = PTRect();
    if (fromAngle != std::floor(fromAngle)) return 12;
    if (!QuarterTurn::Is(fromAngle)) return 13;
    const bool sideways = QuarterTurn::Sideways(float(static_cast<int32_t>(toAngle)));
    const int64_t width = sideways ? imageRect_.Height() : imageRect_.Width();
    const int64_t height = sideways ? imageRect_.Width() : imageRect_.Height();
    if (in.left < 0 || in.left > in.right || in.right >= width || in.top < 0 || in.top > in.bottom ||
        in.bottom >= height)
        return 14;
    if (refuseOddRects_ && OddRect(in)) return 14;
    out = QuarterTurn::Turn(in, width, height, fromAngle);
    return 0;
}

int32_t SyntheticImage::ValidateProcessParam(const ImageProcessParam& param) {
    return refuseOddCrops_ && OddRect(param.crop) ? 1 : 0;
}

}  // namespace PictavelCore::testing
