#pragma once
// An image whose pixels are a formula, for tests and benchmarks of the strip renderer: at
// (x, y) of the level it delivers R = 16x, G = 16y, B = 64(x xor y), each modulo 65536, at
// full range, or shifted right by 4 in linear renders of a 12-bit image. It writes every
// sample of the rectangle it is asked for, so a short strip block shows under the address
// sanitizer, and records each request. Faults can be scripted: an EnsureOpen status, a throw
// at the n-th strip, crops refused for odd coordinates, a refusal of the parameters.
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "imaging/PlaneLayout.h"
#include "imaging/ProfileChainEntry.h"
#include "imaging/testing/MinimalImage.h"

namespace PictavelCore::testing {

class SyntheticImage : public MinimalImage {
public:
    struct StripRequest {
        int32_t level = 0;
        QLNXRect rect{};  // as asked, in module form
        PlaneLayout layout;
        int32_t rotation = 0;
        int32_t pixelType = 0;
        int32_t subsample = 0;
        bool withAccumulator = false;
    };

    // A colour image of width x height at 16 bits, subsample factor 1, no transforms.
    SyntheticImage(int32_t width, int32_t height);

    // The sample the image delivers at (x, y) of a level, channel 0..2.
    static uint16_t Sample(int32_t x, int32_t y, int channel);

    // --- set-up ------------------------------------------------------------------------
    void SetSize(int32_t width, int32_t height);
    void SetReducedRect(const PTRect& rect) { reducedRect_ = rect; }
    void SetThumbnailRect(const PTRect& rect) { thumbnailRect_ = rect; }
    void SetBitsPerSample(int32_t bits) { bitsPerSample_ = bits; }
    void SetSubsample(int32_t subsample) { subsample_ = subsample; }
    // The level that Render passes on (RenderLevel2 always passes 2).
    void SetRenderLevel(int32_t level) { renderLevel_ = level; }
    void SetSharpenFlag(bool flag) { flags_[3] = flag; }
    // Transforms by purpose: 1 input steps then output steps, 2 input steps then the Lab space
    // as output, 3 the Lab space as input then output steps. Without input steps, or in the
    // linear colour mode, GetRenderTransform answers null.
    void SetChain(std::vector<ProfileChainEntry> input, std::vector<ProfileChainEntry> output);

    // --- faults ------------------------------------------------------------------------
    void SetEnsureOpenStatus(int32_t status) { ensureOpenStatus_ = status; }
    // The n-th strip request (1-based) throws OrxError `code`.
    void ThrowAtStrip(int32_t n, int32_t code) {
        throwAtStrip_ = n;
        throwCode_ = code;
    }
    void RefuseOddRects(bool refuse) { refuseOddRects_ = refuse; }
    void RefuseOddCrops(bool refuse) { refuseOddCrops_ = refuse; }

    // --- what the renderer did ------------------------------------------------------------
    const std::vector<StripRequest>& Requests() const { return requests_; }
    int32_t AfterRenderCount() const { return afterRenderCount_; }
    int32_t StripRows() const { return stripRows_; }
    int32_t TransformRequests() const { return transformRequests_; }

    // --- the image table ---------------------------------------------------------------
    void Render(const ImageProcessParam& param, PixelArray* destination, bool useCrop, ProgressCB* progress,
                int32_t subsample) override;
    void RenderLevel2(const ImageProcessParam& param, PixelArray* destination) override;
    int32_t EnsureOpen() override;
    void GetImageRectangleFromCameraSDK(int32_t level, const ImageProcessParam& param, const QLNXRect* rect,
                                        int32_t rotation, PlaneLayout& layout, int32_t pixelType, int32_t subsample,
                                        ProgressAccumulator* accumulator) override;
    int32_t SetParmsInImageForLinearRendering(const ImageProcessParam& param) override;
    void AfterRender() override { ++afterRenderCount_; }
    OrxRef<ColorTransform> GetRenderTransform(const ImageProcessParam& param, int32_t tag, int32_t purpose) override;
    PTRect GetImageRect() override { return imageRect_; }
    PTRect GetRotatedImageRect() override;
    PTRect GetThumbnailRect() override { return thumbnailRect_; }
    bool IsColor() override { return colorImage_; }
    // Rotates by whole quarter turns within the image; 12, 13 or 14 for an angle or a
    // rectangle it cannot map (and 14 for odd rectangles when told to refuse them).
    int32_t MapRectForRotation(const PTRect& in, float fromAngle, PTRect& out, float toAngle) override;
    // 0, or 1 for a crop with odd coordinates or sizes when told to refuse those.
    int32_t ValidateProcessParam(const ImageProcessParam& param) override;

private:
    static void Fill(const QLNXRect& rect, const PlaneLayout& layout, int shift);
    QLNXRect LevelRect(int32_t level);

    int32_t renderLevel_ = 0;
    int32_t ensureOpenStatus_ = 0;
    int32_t throwAtStrip_ = 0;
    int32_t throwCode_ = 0;
    bool refuseOddRects_ = false;
    bool refuseOddCrops_ = false;
    std::vector<ProfileChainEntry> inputSteps_;
    std::vector<ProfileChainEntry> outputSteps_;
    std::vector<StripRequest> requests_;
    int32_t afterRenderCount_ = 0;
    int32_t transformRequests_ = 0;
};

}  // namespace PictavelCore::testing
