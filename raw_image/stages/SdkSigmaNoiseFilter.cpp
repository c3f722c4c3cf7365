#include "raw_image/stages/SdkSigmaNoiseFilter.h"

#include <algorithm>
#include <cstring>

#include "raw_image/stages/StripBufferCache.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kBorder = 2;

// One past the last row (or column) filtered: pairs from the third on, leaving two at the far
// side, and a whole pair only.
int32_t FilteredEnd(int32_t size)
{
    const int32_t pairs = size > 2 * kBorder ? (size - 2 * kBorder) / 2 : 0;
    return kBorder + 2 * pairs;
}

}  // namespace

SdkStatus SdkSigmaNoiseFilter::Apply(int16_t* strip)
{
    if (settings_.tableLength == 0 || settings_.colour2Table.empty() || settings_.greenTable.empty() ||
        settings_.colour3Table.empty())
        return sdk_status::kOk;
    return FilterMosaic(strip, settings_.colour2Table, settings_.greenTable, settings_.colour3Table);
}

SdkStatus SdkSigmaNoiseFilter::FilterMosaic(int16_t* strip, TableView<uint16_t> colour2Table,
                                            TableView<uint16_t> greenTable, TableView<uint16_t> colour3Table)
{
    if (!strip || colour2Table.empty() || greenTable.empty() || colour3Table.empty()) return sdk_status::kMissingBuffer;
    const int32_t width = settings_.width;
    const int32_t endRow = FilteredEnd(settings_.height);
    const int32_t endColumn = FilteredEnd(width);
    if (settings_.tableLength == 0 || endRow == kBorder || endColumn == kBorder) return sdk_status::kOk;

    // Every result is computed from unfiltered samples, so results wait here until all are made.
    const size_t resultSamples = static_cast<size_t>(endRow) * width;
    StripBuffer<int16_t> own;
    int16_t* results = LentOrOwn(room_, roomSamples_, resultSamples, own, execution_.buffers);
    if (results == nullptr) return sdk_status::kProcessingNoMemory;

    const StageKernelTable& kernels = KernelsOf(execution_);
    NoiseRowsJob job{};
    job.strip = strip;
    job.results = results;
    job.width = width;
    job.firstColumn = kBorder;
    job.endColumn = endColumn;
    job.colour2Table = colour2Table.data();
    job.greenTable = greenTable.data();
    job.colour3Table = colour3Table.data();
    job.lastIndex =
        std::min({int32_t{settings_.tableLength}, colour2Table.Count(), greenTable.Count(), colour3Table.Count()}) - 1;
    ForEachRowRange(execution_, kBorder, endRow, [&](int32_t first, int32_t end) {
        NoiseRowsJob range = job;
        range.firstRow = first;
        range.endRow = end;
        kernels.noiseRows(range);
    });
    const size_t filteredBytes = static_cast<size_t>(endColumn - kBorder) * sizeof(int16_t);
    ForEachRowRange(execution_, kBorder, endRow, [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const size_t offset = static_cast<size_t>(y) * width + kBorder;
            std::memcpy(strip + offset, results + offset, filteredBytes);
        }
    });
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
