#pragma once
// Renders strips of a V30 render: the zero-padded window copy, the 32-bit calibration (a few rows
// at a time), noise filter, column defects and balance tables on the raw samples, then
// interpolation, chroma filter, sharpening, output ramp, colour stage and packing. It owns its buffers and stage
// objects, so workers never share what they write.
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/DevelopStripWorker.h"
#include "raw_image/pipeline/RawStripWorker.h"
#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/stages/RegionClip.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkChromaFilter;
class V30ImageRender;

class V30StripWorker : public DevelopStripWorker {
public:
    explicit V30StripWorker(V30ImageRender& render);
    ~V30StripWorker() override;

    // Buffers and stages; 0x6F01 when one cannot be had.
    SdkStatus Allocate();
    SdkStatus Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps) override;

private:
    SdkStatus RenderWindow(const StripRect& strip, const StripRows& rows, const StripWindow& window, uint8_t* out,
                           StripSteps* steps) override;
    SdkStatus CreateStages();
    // The raw samples of the strip from the window copy to the balance tables.
    SdkStatus Calibrate(const StripRect& rect, const RegionClip& clip, StripSteps* steps);
    // 32-bit room for up to kWideRows full-width rows of the strip and a packed pair of rows.
    struct WideRows {
        int32_t* rows;
        int32_t* pair;
    };
    static constexpr int32_t kWideRows = 16;
    // The table, offsets and gains over the rows inside the raster, kWideRows at a time.
    SdkStatus CalibrateWide(const StripRect& rect, const RegionClip& clip);
    // Each on `count` rows from row `row` inside the raster, widened into `scratch.rows`.
    SdkStatus Linearise(const StripRect& rect, const RegionClip& clip, int32_t row, int32_t count,
                        const WideRows& scratch) const;
    SdkStatus AddOffsets(const StripRect& rect, const RegionClip& clip, int32_t row, int32_t count,
                         const WideRows& scratch) const;
    SdkStatus ApplyGains(const StripRect& rect, const RegionClip& clip, int32_t row, int32_t count,
                         const WideRows& scratch) const;
    SdkStatus ApplyBalance(const StripRect& rect);
    bool InStrip(const int16_t* plane) const { return plane >= strip_.get() && plane < strip_.get() + strip_.Count(); }

    V30ImageRender& render_;
    StripBuffer<int16_t> strip_;
    std::unique_ptr<SdkChromaFilter> chroma_;
};

}  // namespace TethrixSdk
