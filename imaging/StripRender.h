#pragma once
// One call of Image::RenderImageInternal: the destination is cut into horizontal strips whose
// 16-bit intermediate data fits a fixed memory budget; the image fills each strip, the
// sharpening module may sharpen it, and a colour transform (or a plain copy) writes it into
// the destination, turned by the rendering's rotation.
#include <cstdint>
#include <optional>

#include "foundation/BlockOMemory.h"
#include "foundation/BlockOMemoryLock.h"
#include "foundation/OrxRef.h"
#include "imaging/ColorTransform.h"
#include "imaging/ImageProcessParam.h"
#include "imaging/PlaneLayout.h"
#include "imaging/ProgressAccumulator.h"
#include "imaging/SharpenRect.h"
#include "imaging/SplitIntoStrips.h"
#include "imaging/include/qlnx_sharpen.h"

namespace PictavelCore {

class Image;
class PixelArray;
class ProgressCB;

class StripRender {
public:
    static constexpr const char* kOrigin = "Image::RenderImageInternal";
    // 64 MiB of 16-bit RGB samples per strip.
    static constexpr int64_t kStripBudget = 67108864;
    static constexpr int32_t kLevelOneRows = 128;
    static constexpr int32_t kMinimumSharpenRows = 16;

    StripRender(Image& image, const ImageProcessParam& param, PixelArray* destination, bool useCrop,
                ProgressCB* progress, int32_t level);
    // Lets go of a sharpening filter still held.
    ~StripRender();
    StripRender(const StripRender&) = delete;
    StripRender& operator=(const StripRender&) = delete;

    // The whole render, AfterRender included; the image's AfterRender also runs when the
    // render fails, before its strip memory goes.
    void Run();

    // The rotation as a quarter turn of 0, 90, 180 or 270 degrees; false for any other angle.
    static bool QuarterTurn(float degrees, int32_t& turn);

private:
    void RunSteps();
    void CheckLevelAndRotation();
    void OpenImage();
    void PrepareParameters();
    void ChooseRectangles();
    void CheckSizes() const;
    void DescribeDestination();
    void PlanStrips();
    void PinBlocks();
    void ChooseTransforms();
    void RenderStrip(uint32_t index);
    SharpenRect StripRect(uint32_t index, uint32_t rows) const;
    void PrepareFirstStrip(const SharpenRect& strip, uint32_t rows);
    SharpenRect RectangleToRender(const SharpenRect& strip);
    void SharpenAndConvert(const SharpenRect& strip, const PlaneLayout& input, const PlaneLayout& destination);
    void ReleaseFilter() noexcept;
    void AfterRenderFollowingFailure() noexcept;
    ProgressAccumulator* Accumulator() { return accumulator_ ? &*accumulator_ : nullptr; }

    Image& image_;
    const ImageProcessParam& requested_;
    PixelArray* const destination_;
    const bool useCrop_;
    ProgressCB* const progress_;
    const int32_t level_;

    ImageProcessParam param_;
    int32_t rotation_ = 0;
    int32_t outputType_ = 0;
    bool sharpen_ = false;
    SharpenRect source_{};
    SharpenRect full_{};
    int64_t width_ = 0;
    int64_t height_ = 0;
    PlaneLayout destinationLayout_;
    StripSplit split_;
    OrxRef<ColorTransform> first_;
    OrxRef<ColorTransform> second_;
    QLNXSharpenFilter* filter_ = nullptr;

    // Declared in this order so that the locks unpin before the blocks free their memory, and
    // the accumulator goes first of all.
    BlockOMemory input_;   // A: the rectangle to render, filled by the image
    BlockOMemory output_;  // B: the sharpened strip
    BlockOMemory work_;    // C: the module's own
    std::optional<BlockOMemoryLock> inputLock_;
    std::optional<BlockOMemoryLock> outputLock_;
    std::optional<BlockOMemoryLock> workLock_;
    std::optional<ProgressAccumulator> accumulator_;
};

}  // namespace PictavelCore
