#include "raw_image/stages/SdkCfaInterpolateB.h"

#include <cstring>

#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

SdkStatus SdkCfaInterpolateB::SetFlatThreshold(int16_t threshold)
{
    flatThreshold_ = threshold;
    return sdk_status::kOk;
}

SdkStatus SdkCfaInterpolateB::InterpolateGreen(const int16_t* above, const int16_t* band, const int16_t* below,
                                               int16_t* work, int32_t workRows, int32_t width)
{
    if (const SdkStatus status = CheckWorkPlane(above, band, below, work, workRows, width)) return status;
    // One flag per work-plane sample: a green's votes are the flags of its four neighbours, read
    // once every prediction is made.
    std::unique_ptr<uint8_t[]> flat = StageAllocZeroed<uint8_t>(static_cast<size_t>(workRows) * width);
    // The smoothed band rows go to a second plane first: the means read the neighbouring rows'
    // colour sites while other rows are being smoothed.
    std::unique_ptr<int16_t[]> smoothed = StageAlloc<int16_t>(static_cast<size_t>(workRows - 2) * width);
    if (!flat || !smoothed) return sdk_status::kProcessingNoMemory;
    auto flatRow = [&](int32_t k) { return flat.get() + static_cast<ptrdiff_t>(k) * width; };
    auto workRow = [&](int32_t k) { return work + static_cast<ptrdiff_t>(k) * width; };

    const MosaicRows mosaic{above, band, below, workRows - 2, width};
    const StageKernelTable& kernels = KernelsOf(execution_);
    ForEachRowRange(execution_, 0, workRows, [&](int32_t first, int32_t end) {
        for (int32_t k = first; k < end; ++k) {
            GreenRowJob job = GreenJob(mosaic, work, k);
            if (k == 0 || k == workRows - 1) {
                kernels.predictGreenRowA(job);
            } else {
                job.flat = flatRow(k);
                job.threshold = flatThreshold_;
                kernels.predictGreenRowB(job);
            }
        }
    });
    auto smoothedRow = [&](int32_t k) { return smoothed.get() + static_cast<ptrdiff_t>(k - 1) * width; };
    ForEachRowRange(execution_, 1, workRows - 1, [&](int32_t first, int32_t end) {
        for (int32_t k = first; k < end; ++k) {
            SmoothRowJob job{};
            job.workUp = workRow(k - 1);
            job.work = workRow(k);
            job.workDown = workRow(k + 1);
            job.flatUp = flatRow(k - 1);
            job.flat = flatRow(k);
            job.flatDown = flatRow(k + 1);
            job.out = smoothedRow(k);
            job.width = width;
            job.oddRow = (k - 1) & 1;
            kernels.smoothGreenRowB(job);
        }
    });
    ForEachRowRange(execution_, 1, workRows - 1, [&](int32_t first, int32_t end) {
        std::memcpy(workRow(first), smoothedRow(first), static_cast<size_t>(end - first) * width * sizeof(int16_t));
    });
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
