#include "raw_image/stages/SdkChromaFilter.h"

#include <algorithm>
#include <cstring>

#include "raw_image/stages/RegionClip.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kUnchangedWeightScale = 64;
constexpr int32_t kLowestStrength = 99;
// The cleaning steps write ever smaller regions: rows and columns 1, 3 and 4 in from the edge.
constexpr int32_t kMinimumInset = 1;
constexpr int32_t kMaximumInset = 3;
constexpr int32_t kSecondMinimumInset = 4;

// Sets the part of a rows x width plane outside its inset-1 interior to 0.
void ClearOuterRing(int16_t* plane, int32_t width, int32_t rows)
{
    for (int32_t y = 0; y < rows; ++y) {
        int16_t* row = plane + static_cast<size_t>(y) * width;
        if (y == 0 || y == rows - 1) {
            std::fill(row, row + width, int16_t{0});
        } else {
            row[0] = 0;
            row[width - 1] = 0;
        }
    }
}

}  // namespace

SdkStatus SdkChromaFilter::SetSettings(const ChromaSettings* settings)
{
    settings_ = settings;
    return sdk_status::kOk;
}

bool SdkChromaFilter::Runs() const
{
    return settings_->FilterStrength >= kLowestStrength && settings_->FilterEnabled != 0 &&
           settings_->SettingsSource != 0;
}

SdkStatus SdkChromaFilter::WidenMargins(RegionClip& clip) const
{
    if (!settings_) return sdk_status::kInvalid;
    if (Runs()) {
        clip.chromaRows += kMargin;
        clip.chromaColumns += kMargin;
    }
    return sdk_status::kOk;
}

SdkStatus SdkChromaFilter::ReserveBuffers(size_t bytes)
{
    planeBytes_ = bytes;
    StripBufferCache* cache = execution_.buffers;
    if (chroma1_.Reserve(cache, bytes) && chroma2_.Reserve(cache, bytes) && weights_.Reserve(cache, bytes))
        return sdk_status::kOk;
    chroma1_.reset();
    chroma2_.reset();
    weights_.reset();
    return sdk_status::kProcessingNoMemory;
}

void SdkChromaFilter::Transform(int16_t* plane1, int16_t* plane2, int16_t* plane3, bool back) const
{
    const StageKernelTable& kernels = KernelsOf(execution_);
    ChromaSamplesJob job{};
    job.plane1 = plane1;
    job.plane2 = plane2;
    job.plane3 = plane3;
    job.transform = settings_->ChromaTransform;
    job.maximum = maximum_;
    ForEachSampleRange(execution_, static_cast<size_t>(rows_) * width_, [&](size_t first, size_t end) {
        ChromaSamplesJob range = job;
        range.first = first;
        range.end = end;
        (back ? kernels.chromaBack : kernels.chromaForward)(range);
    });
}

// Minimum, maximum, minimum: each step writes the other buffer from the one before, so rows of a
// step can be shared out freely. The chroma buffers end up holding the cleaned chroma.
void SdkChromaFilter::CleanChroma(int16_t* plane2, int16_t* plane3) const
{
    const StageKernelTable& kernels = KernelsOf(execution_);
    int16_t* planes[2] = {plane2, plane3};
    int16_t* buffers[2] = {chroma1_.get(), chroma2_.get()};
    struct Step {
        bool intoBuffer;
        int32_t inset;
        void (*kernel)(const ExtremumRowsJob&);
    };
    const Step steps[3] = {{true, kMinimumInset, kernels.minimum3x3Rows},
                           {false, kMaximumInset, kernels.maximum5x5Rows},
                           {true, kSecondMinimumInset, kernels.minimum3x3Rows}};
    for (const Step& step : steps) {
        ForEachRowRange(execution_, step.inset, rows_ - step.inset, [&](int32_t first, int32_t end) {
            for (int32_t k = 0; k < 2; ++k) {
                ExtremumRowsJob job{};
                job.source = step.intoBuffer ? planes[k] : buffers[k];
                job.destination = step.intoBuffer ? buffers[k] : planes[k];
                job.width = width_;
                job.firstRow = first;
                job.endRow = end;
                job.firstColumn = step.inset;
                job.endColumn = width_ - step.inset;
                step.kernel(job);
            }
        });
    }
}

void SdkChromaFilter::ComputeWeights(const int16_t* luma) const
{
    const StageKernelTable& kernels = KernelsOf(execution_);
    ChromaWeightJob job{};
    job.luma = luma;
    job.chroma1 = chroma1_.get();
    job.chroma2 = chroma2_.get();
    job.weights = weights_.get();
    job.width = width_;
    job.rows = rows_;
    const int32_t scale = settings_->WeightScale;
    if (scale != 0 && scale != kUnchangedWeightScale) {
        job.scale = 1;
        // |64 / scale x 65536| is at most 2^22, so the truncation always fits.
        job.factor = static_cast<int64_t>(64.0 / scale * 65536.0);
    }
    ForEachRowRange(execution_, 0, rows_, [&](int32_t first, int32_t end) {
        ChromaWeightJob range = job;
        range.firstRow = first;
        range.endRow = end;
        kernels.chromaWeightRows(range);
    });
}

void SdkChromaFilter::AverageAlongRays(int16_t* plane2, int16_t* plane3) const
{
    const StageKernelTable& kernels = KernelsOf(execution_);
    ChromaRaysJob job{};
    job.chroma1 = chroma1_.get();
    job.chroma2 = chroma2_.get();
    job.weights = weights_.get();
    job.plane2 = plane2;
    job.plane3 = plane3;
    job.width = width_;
    job.firstColumn = kMargin;
    job.endColumn = width_ - kMargin;
    ForEachRowRange(execution_, kMargin, rows_ - kMargin, [&](int32_t first, int32_t end) {
        ChromaRaysJob range = job;
        range.firstRow = first;
        range.endRow = end;
        kernels.chromaRayRows(range);
    });
}

SdkStatus SdkChromaFilter::Apply(int16_t* plane1, int16_t* plane2, int16_t* plane3, int32_t width, int32_t rows)
{
    if (!settings_) return sdk_status::kInvalid;
    if (!Runs()) return sdk_status::kOk;
    if (!plane1 || !plane2 || !plane3) return sdk_status::kMissingBuffer;
    if (width <= 0 || rows <= 0) return sdk_status::kOk;
    if (const SdkStatus status = ReserveBuffers(static_cast<size_t>(rows) * width * sizeof(int16_t))) return status;
    rows_ = rows;
    width_ = width;

    Transform(plane1, plane2, plane3, false);
    // The cleaning never writes the buffers' outermost ring; it holds 0, not an earlier strip.
    ClearOuterRing(chroma1_.get(), width_, rows_);
    ClearOuterRing(chroma2_.get(), width_, rows_);
    CleanChroma(plane2, plane3);
    if (settings_->WeightScale == 0) {
        const size_t bytes = static_cast<size_t>(rows_) * width_ * sizeof(int16_t);
        std::memcpy(plane2, chroma1_.get(), bytes);
        std::memcpy(plane3, chroma2_.get(), bytes);
    } else {
        ComputeWeights(plane1);
        AverageAlongRays(plane2, plane3);
    }
    Transform(plane1, plane2, plane3, true);
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
