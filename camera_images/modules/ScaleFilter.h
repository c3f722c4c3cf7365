#pragma once
// Scaling of rendered strips through the process-wide scaling module, as the exporters use it:
// Setup, BeginStrip once, then for each strip SetStripRects, GetBufferSizes, the rendering of
// the source area, and ProcessStrip; Release at the end or after a failed strip. Statuses: 0
// for success, else one of the codes below.
#include <cstdint>

#include "camera_images/modules/FilterPlugin.h"
#include "foundation/PTRect.h"
#include "imaging/PlaneLayout.h"

namespace PictavelCore {

class ScaleFilter {
public:
    enum Status : int32_t {
        kOk = 0,
        kRefused = 2802,    // set-up refused by the module, or used before set-up
        kEmptyRect = 2803,  // an empty rectangle, or a scale part not above 0
        kBadFormat = 2807,  // an unsupported sample format; a null output
        kBeginRefused = 2810,
        kEndRefused = 2811,
        kModuleFailed = 2812,
        kRectanglesRefused = 2814,
        kMissingBuffer = 2815,   // a missing buffer, layout or plane
        kFormatMismatch = 2816,  // layouts unlike the filter's samples
        kStopped = 2817,         // the progress function answered 2041
        kStoppedAlt = 2818,      // ... or 2042
        kNoProgress = 2819,      // no progress function or context
    };
    // The bytes every buffer size adds, which cover the move of a buffer's start.
    static constexpr uint64_t kBufferSlack = 20;

    // Takes the handle and entry points of the global module when one is loaded.
    ScaleFilter();
    // Releases a filter still set up, while its module is still loaded.
    ~ScaleFilter();
    ScaleFilter(const ScaleFilter&) = delete;
    ScaleFilter& operator=(const ScaleFilter&) = delete;

    // A non-zero filter kind drives the filter from source strips. The rectangles are the
    // whole source and destination images; the scale is numerator / denominator.
    int32_t Setup(int32_t filterKind, const PTRect& sourceImage, const PTRect& destinationImage, int32_t bytesPerSample,
                  int32_t samplesPerPixel, int32_t numerator, int32_t denominator);
    int32_t GetBufferSizes(uint64_t* workSize, uint64_t* destinationSize) const;
    // For a destination strip: the source strip and the source area the caller renders.
    int32_t SetStripRects(PTRect& source, PTRect& destination, PTRect& sourceArea);
    int32_t BeginStrip();
    int32_t EndStrip();
    // Scales the rendered source strip into the destination buffer, whose start moves to the
    // next address that leaves 2 when divided by 4; the destination layout's planes are
    // rewritten to where the rows went.
    int32_t ProcessStrip(void* work, const PTRect& sourceRect, const PlaneLayout* source, const PTRect& destinationRect,
                         PlaneLayout* destination, QvFiltProgressFn progress, void* context);
    int32_t Release();
    int32_t Free() { return Release(); }

    bool IsSetUp() const { return setUp_; }
    bool IsStripBegun() const { return stripBegun_; }

private:
    // The entry points while the module this filter was made with is still loaded.
    const FilterPluginProcs* Procs() const;
    void FillSourceRecord(QvFiltImage& record, const PlaneLayout& layout) const;
    void FillDestinationRecord(QvFiltImage& record, PlaneLayout& layout) const;
    void FillWorkRecord(QvFiltImage& record, void* work) const;
    int32_t SampleCode() const;

    const FilterPluginProcs* procs_ = nullptr;
    QvFiltHandle handle_ = 0;
    QvFiltRect sourceImage_{};
    QvFiltRect sourceStrip_{};
    QvFiltRect destinationImage_{};
    QvFiltRect destinationStrip_{};
    QvFiltRect sourceArea_{};
    QvFiltRect workArea_{};
    int32_t bytesPerSample_ = 0;
    int32_t samplesPerPixel_ = 0;
    int32_t bytesPerPixel_ = 0;
    bool setUp_ = false;
    bool stripBegun_ = false;
    int16_t option_ = 1;
    int16_t sourceDriven_ = 0;
    int16_t stripsUsed_ = 1;
};

}  // namespace PictavelCore
