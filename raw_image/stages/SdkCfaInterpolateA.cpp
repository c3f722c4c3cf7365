#include "raw_image/stages/SdkCfaInterpolateA.h"

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kFewestSamples = 6;

bool IsOdd(int32_t value) { return (value & 1) != 0; }

}  // namespace

const int16_t* SdkCfaInterpolateA::MosaicRows::Row(int32_t y) const
{
    if (y < 0) return above + static_cast<ptrdiff_t>(y + 3) * width;
    if (y < rows) return band + static_cast<ptrdiff_t>(y) * width;
    return below + static_cast<ptrdiff_t>(y - rows) * width;
}

SdkStatus SdkCfaInterpolateA::CheckWorkPlane(const int16_t* above, const int16_t* band, const int16_t* below,
                                             const int16_t* work, int32_t workRows, int32_t width)
{
    if (!above || !band || !below || !work) return sdk_status::kMissingMosaicRows;
    if (workRows < kFewestSamples) return sdk_status::kTooFewSamples;
    if (IsOdd(workRows)) return sdk_status::kOddMosaicRows;
    if (width < kFewestSamples) return sdk_status::kTooFewSamples;
    if (IsOdd(width)) return sdk_status::kOddMosaicWidth;
    return sdk_status::kOk;
}

GreenRowJob SdkCfaInterpolateA::GreenJob(const MosaicRows& mosaic, int16_t* work, int32_t workRow)
{
    const int32_t y = workRow - 1;
    GreenRowJob job{};
    job.up2 = mosaic.Row(y - 2);
    job.up1 = mosaic.Row(y - 1);
    job.row = mosaic.Row(y);
    job.down1 = mosaic.Row(y + 1);
    job.down2 = mosaic.Row(y + 2);
    job.work = work + static_cast<ptrdiff_t>(workRow) * mosaic.width;
    job.width = mosaic.width;
    job.oddRow = y & 1;
    return job;
}

SdkStatus SdkCfaInterpolateA::SetOutputMode(int32_t mode)
{
    outputMode_ = mode;
    return sdk_status::kOk;
}

SdkStatus SdkCfaInterpolateA::Process(int16_t*& out1, int16_t*& out2, int16_t*& out3)
{
    if (passThrough_) return PassThrough(out1, out2, out3);
    return ProcessBand(above_, band_, below_, plane1_, plane2_, plane3_, out1, out2, out3, rows_, width_, outputMode_);
}

SdkStatus SdkCfaInterpolateA::ProcessBand(const int16_t* above, int16_t* band, const int16_t* below, int16_t* plane1,
                                          int16_t* plane2, int16_t* plane3, int16_t*& out1, int16_t*& out2,
                                          int16_t*& out3, int32_t rows, int32_t width, int32_t mode)
{
    return RunBandFrame(above, band, below, plane1, plane2, plane3, out1, out2, out3, rows, width, mode,
                        [&] { return InterpolateGreen(above, band, below, plane1, rows + 2, width); });
}

SdkStatus SdkCfaInterpolateA::ExtractGreen(const int16_t* above, const int16_t* band, const int16_t* below,
                                           int16_t* work, int32_t workRows, int32_t width)
{
    if (const SdkStatus status = CheckWorkPlane(above, band, below, work, workRows, width)) return status;
    const MosaicRows mosaic{above, band, below, workRows - 2, width};
    ForEachRowRange(execution_, 0, workRows, [&](int32_t first, int32_t end) {
        for (int32_t k = first; k < end; ++k) {
            const int32_t y = k - 1;
            const int16_t* row = mosaic.Row(y);
            int16_t* out = work + static_cast<ptrdiff_t>(k) * width;
            for (int32_t x = (y & 1); x < width; x += 2) out[x] = row[x];
            if (y & 1) {
                out[0] = row[1];
                out[width - 2] = row[width - 1];
            } else {
                out[1] = row[0];
                out[width - 1] = row[width - 2];
            }
        }
    });
    return sdk_status::kOk;
}

SdkStatus SdkCfaInterpolateA::InterpolateGreen(const int16_t* above, const int16_t* band, const int16_t* below,
                                               int16_t* work, int32_t workRows, int32_t width)
{
    if (const SdkStatus status = CheckWorkPlane(above, band, below, work, workRows, width)) return status;
    const MosaicRows mosaic{above, band, below, workRows - 2, width};
    const StageKernelTable& kernels = KernelsOf(execution_);
    ForEachRowRange(execution_, 0, workRows, [&](int32_t first, int32_t end) {
        for (int32_t k = first; k < end; ++k) kernels.predictGreenRowA(GreenJob(mosaic, work, k));
    });
    return sdk_status::kOk;
}

SdkStatus SdkCfaInterpolateA::ReconstructColors(const int16_t* above, const int16_t* band, const int16_t* below,
                                                int16_t* work, int16_t* plane2, int16_t* plane3, int32_t rows,
                                                int32_t width, int32_t mode)
{
    if (!above || !band || !below || !work || !plane2 || !plane3) return sdk_status::kMissingMosaicRows;
    if (rows < kFewestSamples) return sdk_status::kTooFewSamples;
    if (IsOdd(rows)) return sdk_status::kOddMosaicRows;
    if (width < kFewestSamples) return sdk_status::kTooFewSamples;
    if (IsOdd(width)) return sdk_status::kOddMosaicWidth;

    const MosaicRows mosaic{above, band, below, rows, width};
    auto planeRow = [width](int16_t* plane, int32_t row) { return plane + static_cast<ptrdiff_t>(row) * width; };
    const StageKernelTable& kernels = KernelsOf(execution_);

    // Differences of mosaic rows -1 to rows: even rows into plane 2 row y, odd rows into plane 3
    // row y + 1, so each plane's other rows are left for the vertical fill.
    ForEachRowRange(execution_, 0, rows + 2, [&](int32_t first, int32_t end) {
        for (int32_t k = first; k < end; ++k) {
            const int32_t y = k - 1;
            DifferenceRowJob job{};
            job.mosaic = mosaic.Row(y);
            job.work = work + static_cast<ptrdiff_t>(k) * width;
            job.out = (y & 1) ? planeRow(plane3, y + 1) : planeRow(plane2, y);
            job.width = width;
            job.oddRow = y & 1;
            kernels.colourDifferenceRow(job);
        }
    });
    ForEachRowRange(execution_, 0, rows, [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            VerticalFillJob job{};
            job.width = width;
            if (y & 1) {
                job.above = planeRow(plane2, y - 1);
                job.below = planeRow(plane2, y + 1);
                job.out = planeRow(plane2, y);
            } else {
                job.above = planeRow(plane3, y);
                job.below = planeRow(plane3, y + 2);
                job.out = planeRow(plane3, y + 1);
            }
            kernels.verticalFillRow(job);
        }
    });
    if (mode != 1) return sdk_status::kOk;
    ForEachRowRange(execution_, 0, rows, [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            ColourOutputJob job{};
            job.green = planeRow(work, y + 1);
            job.colour2 = planeRow(plane2, y);
            job.colour3 = planeRow(plane3, y + 1);
            job.width = width;
            kernels.colourOutputRow(job);
        }
    });
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
