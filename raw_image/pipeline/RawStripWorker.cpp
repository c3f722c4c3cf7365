#include "raw_image/pipeline/RawStripWorker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "platform/WorkerPool.h"
#include "raw_image/pipeline/RawImageRender.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/stages/SdkCfaFilter.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "raw_image/stages/SdkSigmaNoiseFilter.h"
#include "raw_image/stages/StageExecution.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

RawStripWorker::RawStripWorker(RawImageRender& render) : common_(render) {}

RawStripWorker::~RawStripWorker() = default;

StripBufferCache* RawStripWorker::CachedBuffers() const { return common_.BufferCache(); }

bool RawStripWorker::AllocatePlanes(uint64_t fourthPlaneBytes)
{
    const StripBufferSizes& sizes = common_.Sizes();
    const bool ok = AllocateBytes(plane1_, sizes.plane1) && AllocateBytes(plane2_, sizes.plane2) &&
                    AllocateBytes(plane3_, sizes.plane3) &&
                    (fourthPlaneBytes == 0 || AllocateBytes(plane4_, fourthPlaneBytes));
    if (ok && fourthPlaneBytes == 0) plane4_.reset();
    return ok;
}

SdkStatus RawStripWorker::SourceRect(SdkImagePipeline& pipeline, int32_t index, StripRect& rect) const
{
    const SdkRect16& window = common_.Window();
    return pipeline.GetStripSourceRect(index, common_.Plan(), window.x, window.y, window.width, window.height, rect,
                                       common_.Rotation(), common_.Clip());
}

SdkStatus RawStripWorker::CopyStoredSamples(const SdkImagePipeline& pipeline, const StripRect& rect, int16_t* strip,
                                            RegionClip& clip)
{
    const PipelineParams& p = pipeline.Params();
    return pipeline.CopyRegion(rect.x, rect.y, rect.width, rect.height, reinterpret_cast<uint8_t*>(strip),
                               p.StoredSampleBytes, 2, p.RasterLeadBytes, clip);
}

SdkStatus RawStripWorker::RenderWindow(const StripRect&, const StripRows&, const StripWindow&, uint8_t*, StripSteps*)
{
    return sdk_status::kInvalid;
}

namespace {

// The first of `reach` rows (columns) before output row `output` of a rectangle, `phase` past a
// multiple of `alignment`; 0, the rectangle's edge, for the window's first output row and when
// that reaches the edge: the whole window's render cuts there.
int32_t CutBefore(int32_t first, int32_t output, int32_t reach, int32_t alignment, int32_t phase)
{
    const int32_t cut = output + first - reach - phase;
    return first == 0 || cut <= 0 ? 0 : cut - cut % alignment + phase;
}

// The end of `reach` rows (columns) after the output row (column) before `end` of a rectangle of
// `size` with `outputs` output rows after `before`, `phase` past a multiple of `alignment`; the
// rectangle's end for the window's last output row and when that comes within `slack` of it.
int32_t CutAfter(int32_t end, int32_t outputs, int32_t before, int32_t reach, int32_t alignment, int32_t phase,
                 int32_t size, int32_t slack)
{
    const int32_t cut = before + end + reach;
    const int32_t past = std::max(cut - phase, 0);
    const int32_t aligned = past + (alignment - past % alignment) % alignment + phase;
    return end == outputs || cut + slack >= size || aligned >= size ? size : aligned;
}

// Rows the mosaic stage needs at the least.
constexpr int32_t kFewestMosaicRows = 6;

}  // namespace

const StripRect& RawStripWorker::WholeRect() const { return common_.WholeRect(); }

StripRows RawStripWorker::PlannedRows() const
{
    const StripPlan& plan = common_.Plan();
    return StripRows::Of(WholeRect(), plan.rowMargin, common_.OutputTop(), plan.columnMargin);
}

std::vector<StripWindow> RawStripWorker::Windows(const StripRows& rows, int32_t first, int32_t end) const
{
    const bool upright = common_.Upright();
    const int32_t alignment = common_.SeamAlignment();
    StripWindow whole;
    whole.columnEnd = rows.width;
    whole.outputColumnEnd = rows.OutputColumns();
    if (!upright) {
        whole.outputColumnFirst = first;
        whole.outputColumnEnd = end;
        whole.columnFirst = CutBefore(first, rows.outputLeft, common_.SeamColumns(), alignment, 0);
        whole.columnEnd =
            CutAfter(end, rows.OutputColumns(), rows.outputLeft, common_.SeamColumns(), alignment, 0, rows.width, 0);
    }
    const int32_t rowFirst = upright ? first : 0;
    const int32_t rowEnd = upright ? end : rows.outputRows;
    whole.destFirst = rowFirst;
    whole.destRows = rowEnd - rowFirst;

    // A band's planes start kMosaicEdge rows into it, in step with the whole window's cells.
    const int32_t phase = ((rows.mosaicTop - StripWindow::kMosaicEdge) % alignment + alignment) % alignment;
    const int32_t band = common_.BandRows() > 0 ? common_.BandRows() : std::max(rowEnd - rowFirst, 1);
    const int32_t count = std::max((rowEnd - rowFirst + band - 1) / band, 1);
    std::vector<StripWindow> windows(static_cast<size_t>(count), whole);
    for (int32_t k = 0; k < count; ++k) {
        StripWindow& window = windows[static_cast<size_t>(k)];
        window.outputFirst = rowFirst + k * band;
        window.outputEnd = std::min(window.outputFirst + band, rowEnd);
        window.first = CutBefore(window.outputFirst, rows.outputTop, common_.SeamRows(), alignment, phase);
        window.end = CutAfter(window.outputEnd, rows.outputRows, rows.outputTop, common_.SeamRows(), alignment, phase,
                              rows.height, 2 * StripWindow::kMosaicEdge);
        // A thin band beside the window's edge reads further in, so the mosaic stage has its rows.
        while (window.MosaicEnd(rows) - window.MosaicFirst(rows) < kFewestMosaicRows) {
            if (window.first > 0)
                window.first = std::max(window.first - alignment, 0);
            else if (window.end < rows.height)
                window.end = std::min(window.end + alignment, rows.height);
            else
                break;
        }
    }
    return windows;
}

std::vector<RawStripWorker*> RawStripWorker::BandWorkers(size_t bands)
{
    const int64_t threads = PoolOf(common_.Execution()).Size();
    const int64_t stripsInFlight = std::clamp<int64_t>(common_.StripCount(), 1, threads);
    const auto wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(bands), threads / stripsInFlight));
    while (siblings_.size() + 1 < wanted) {
        SdkStatus status = sdk_status::kOk;
        std::unique_ptr<StripWorker> made;
        try {
            made = common_.NewWorker(status);
        } catch (...) {
            break;
        }
        // A sibling that cannot be had leaves its bands to the workers there are.
        if (dynamic_cast<RawStripWorker*>(made.get()) == nullptr) break;
        siblings_.emplace_back(static_cast<RawStripWorker*>(made.release()));
    }
    std::vector<RawStripWorker*> workers{this};
    for (size_t i = 0; workers.size() < wanted && i < siblings_.size(); ++i) workers.push_back(siblings_[i].get());
    return workers;
}

uint32_t RawStripWorker::SpanBytes(const StripRows& rows, int32_t index) const
{
    int32_t first = 0, end = 0;
    common_.StripSpan(index, first, end);
    const int32_t s = common_.SubSample();
    return common_.Upright() ? StripBytes(rows.OutputColumns() / s, (end - first) / s)
                             : StripBytes((end - first) / s, rows.outputRows / s);
}

SdkStatus RawStripWorker::RenderStrip(int32_t index, const StripRows& rows, uint8_t* out, uint32_t& bytes,
                                      StripSteps* steps, int32_t stepCount)
{
    bytes = 0;
    if (common_.WholeOnce()) return CutFromWhole(index, rows, out, bytes);
    int32_t first = 0, end = 0;
    common_.StripSpan(index, first, end);
    if (const SdkStatus status = RenderWindows(WholeRect(), rows, Windows(rows, first, end), out, steps, stepCount))
        return status;
    bytes = SpanBytes(rows, index);
    return sdk_status::kOk;
}

SdkStatus RawStripWorker::CutFromWhole(int32_t index, const StripRows& rows, uint8_t* out, uint32_t& bytes)
{
    const int32_t count = common_.StripCount();
    if (!whole_) {
        uint64_t total = 0;
        for (int32_t k = 0; k < count; ++k) total += SpanBytes(rows, k);
        if (total > SdkImagePipeline::kLargestBuffer) return sdk_status::kProcessingNoMemory;
        whole_ = StageAllocZeroed<uint8_t>(static_cast<size_t>(total));
        if (!whole_) return sdk_status::kProcessingNoMemory;
        const int32_t outputs = common_.Upright() ? rows.outputRows : rows.OutputColumns();
        const SdkStatus status = RenderWindows(WholeRect(), rows, Windows(rows, 0, outputs), whole_.get(), nullptr, 0);
        if (status != 0) {
            whole_.reset();
            return status;
        }
    }
    // The strips are handed over in turn, so the window's output holds them one after the other.
    uint64_t offset = 0;
    for (int32_t k = 0; k < index; ++k) offset += SpanBytes(rows, k);
    bytes = SpanBytes(rows, index);
    uint32_t pixelBytes = 0, padBytes = 0;
    common_.RowLayout(pixelBytes, padBytes);
    const uint64_t line = uint64_t{pixelBytes} + padBytes;
    for (uint64_t at = 0; line > 0 && at + pixelBytes <= bytes; at += line)
        std::memcpy(out + at, whole_.get() + offset + at, pixelBytes);
    return sdk_status::kOk;
}

SdkStatus RawStripWorker::RenderWindows(const StripRect& strip, const StripRows& rows,
                                        const std::vector<StripWindow>& windows, uint8_t* out, StripSteps* steps,
                                        int32_t stepCount)
{
    if (windows.size() == 1) return RenderWindow(strip, rows, windows.front(), out, steps);
    std::vector<RawStripWorker*> workers = BandWorkers(windows.size());
    return RenderBandsAtOnce(strip, rows, windows, out, steps, stepCount, workers);
}

// Bands claim a free worker, render and give it back. Only the caller's thread reports progress,
// for the bands finished in order; a failure or a stop leaves the bands not yet begun undone, and
// the earliest failing band's status stands.
SdkStatus RawStripWorker::RenderBandsAtOnce(const StripRect& strip, const StripRows& rows,
                                            const std::vector<StripWindow>& windows, uint8_t* out, StripSteps* steps,
                                            int32_t stepCount, std::vector<RawStripWorker*>& workers)
{
    const size_t count = windows.size();
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<char> done(count, 0);
    size_t doneInOrder = 0;
    size_t failedBand = count;
    SdkStatus failure = sdk_status::kOk;
    std::atomic<bool> ending{false};
    bool stopped = false;
    int32_t reported = 0;
    const std::thread::id caller = std::this_thread::get_id();

    const auto report = [&] {
        size_t finished = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            while (doneInOrder < count && done[doneInOrder] != 0) ++doneInOrder;
            finished = doneInOrder;
        }
        for (const auto due =
                 static_cast<int32_t>(stepCount * static_cast<int64_t>(finished) / static_cast<int64_t>(count));
             reported < due; ++reported) {
            if (Stopped(steps)) return false;
        }
        return true;
    };
    const auto renderBand = [&](size_t k) {
        if (ending.load()) return;
        RawStripWorker* worker = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex);
            returned.wait(lock, [&] { return !workers.empty(); });
            worker = workers.back();
            workers.pop_back();
        }
        SdkStatus status = sdk_status::kOk;
        try {
            status = worker->RenderWindow(strip, rows, windows[k], out, nullptr);
        } catch (...) {
            // Only the memory a stage asks for can fail this way.
            status = sdk_status::kProcessingNoMemory;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            workers.push_back(worker);
            if (status == 0) done[k] = 1;
            if (status != 0 && k < failedBand) {
                failedBand = k;
                failure = status;
                ending = true;
            }
        }
        returned.notify_one();
        if (std::this_thread::get_id() == caller && !stopped && !report()) {
            stopped = true;
            ending = true;
        }
    };
    if (workers.size() == 1) {
        for (size_t k = 0; k < count && !ending.load(); ++k) renderBand(k);
    } else {
        PoolOf(common_.Execution()).ParallelFor(count, 1, [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) renderBand(k);
        });
    }
    if (stopped) return sdk_status::kStoppedByClient;
    if (failure != 0) return failure;
    return report() ? sdk_status::kOk : sdk_status::kStoppedByClient;
}

SdkStatus RawStripWorker::SplitMosaic(int16_t* strip, int32_t width, int32_t top, int32_t bandRows, int32_t passThrough,
                                      int16_t*& green, int16_t*& colour2, int16_t*& colour3)
{
    int16_t* band = strip + static_cast<ptrdiff_t>(top) * width;
    const int16_t* above = top >= 3 ? band - 3 * static_cast<ptrdiff_t>(width) : band;
    const int16_t* below = band + static_cast<ptrdiff_t>(bandRows) * width;
    if (const SdkStatus status =
            mosaic_->SetBuffers(above, band, below, plane1_.get(), plane2_.get(), plane3_.get(),
                                static_cast<int16_t>(bandRows), static_cast<int16_t>(width), passThrough))
        return status;
    if (const SdkStatus status = mosaic_->Process(green, colour2, colour3)) return status;
    const int32_t s = common_.SubSample();
    if (passThrough != 0 && s > 1) {
        SampleMosaicCells(band, width, bandRows / s, width / s);
        green = colour2 = colour3 = plane1_.get();
    }
    return sdk_status::kOk;
}

void RawStripWorker::SampleMosaicCells(const int16_t* band, int32_t bandWidth, int32_t rows, int32_t columns) const
{
    const int32_t s = common_.SubSample();
    for (int32_t i = 0; i < rows; ++i) {
        const int16_t* row = band + static_cast<ptrdiff_t>(i / 2 * 2 * s + i % 2) * bandWidth;
        int16_t* out = plane1_.get() + static_cast<ptrdiff_t>(i) * columns;
        for (int32_t j = 0; j < columns; ++j) out[j] = row[j / 2 * 2 * s + j % 2];
    }
}

SdkStatus RawStripWorker::FilterNoise(const SdkImagePipeline& pipeline, int16_t* strip, int32_t width, int32_t height,
                                      int16_t* room, size_t roomSamples)
{
    const PipelineParams& p = pipeline.Params();
    SdkSigmaNoiseFilter noise;
    noise.SetExecution(pipeline.Execution());
    noise.LendRoom(room, roomSamples);
    SigmaNoiseSettings& n = noise.Settings();
    n.width = static_cast<uint16_t>(width);
    n.height = static_cast<uint16_t>(height);
    n.tableLength = p.NoiseLevel;
    n.colour2Table = p.NoiseParam1;
    n.greenTable = p.NoiseParam2;
    n.colour3Table = p.NoiseParam3;
    return noise.Apply(strip);
}

SdkStatus RawStripWorker::Sharpen(const SdkImagePipeline& pipeline, const SharpenSettings& settings, int32_t width,
                                  int32_t rows, int16_t* colour2, int16_t* green, int16_t* colour3)
{
    SdkSharpenFilter sharpen;
    sharpen.SetExecution(pipeline.Execution());
    sharpen.Settings() = settings;
    sharpen.Settings().width = static_cast<uint16_t>(width);
    sharpen.Settings().height = static_cast<uint16_t>(rows);
    return sharpen.Apply(colour2, green, colour3);
}

SdkStatus RawStripWorker::ConvertColour(std::mutex& lock, int16_t* colour2, int16_t* green, int16_t* colour3,
                                        int16_t* fourth, uint16_t columns, uint16_t rows, int32_t left,
                                        int32_t right) const
{
    const SdkColorConvertStage& colour = common_.Colour();
    std::unique_lock<std::mutex> held(lock, std::defer_lock);
    if (colour.Settings().colorMode == 4) held.lock();
    return colour.ApplyStrip(colour2, green, colour3, fourth, columns, rows, left, right);
}

SdkStatus RawStripWorker::WriteRows(int32_t type, int32_t left, int32_t right, int32_t columns, int32_t rows,
                                    const StripWindow& window, const int16_t* colour2, const int16_t* green,
                                    const int16_t* colour3, const int16_t* fourth, uint8_t* out) const
{
    SdkOutputWriter writer;
    writer.Setup(type, static_cast<float>(common_.Rotation()), left, right, common_.PadBytes(), columns, rows,
                 common_.BytesPerSample(), common_.Channels());
    // Rows go to places of their own in the output, so ranges of them are packed side by side.
    const ptrdiff_t rowLength = ptrdiff_t{columns} + left + right;
    std::atomic<SdkStatus> failure{sdk_status::kOk};
    ForEachRowRange(common_.Execution(), window.outputFirst, window.outputEnd, [&](int32_t first, int32_t end) {
        const ptrdiff_t skip = (first - window.outputFirst) * rowLength;
        const SdkStatus status = writer.WriteRows(colour2 + skip, green + skip, colour3 + skip,
                                                  fourth != nullptr ? fourth + skip : nullptr, out, first, end);
        SdkStatus none = sdk_status::kOk;
        if (status != 0) failure.compare_exchange_strong(none, status);
    });
    return failure.load();
}

SdkStatus RawStripWorker::WriteStrip(int32_t type, int32_t margin, int32_t columns, int32_t rows,
                                     const int16_t* colour2, const int16_t* green, const int16_t* colour3,
                                     const int16_t* fourth, uint8_t* out, uint32_t& bytes) const
{
    StripWindow all;
    all.outputEnd = rows;
    if (const SdkStatus status =
            WriteRows(type, margin, margin, columns, rows, all, colour2, green, colour3, fourth, out))
        return status;
    bytes = StripBytes(columns, rows);
    return sdk_status::kOk;
}

uint32_t RawStripWorker::StripBytes(int32_t columns, int32_t rows) const
{
    SdkOutputWriter writer;
    writer.Setup(0, static_cast<float>(common_.Rotation()), 0, 0, common_.PadBytes(), columns, rows, 0, 0);
    return writer.GetStripPadBytes() + static_cast<uint32_t>(rows) * static_cast<uint32_t>(columns) *
                                           static_cast<uint32_t>(common_.BytesPerSample() * common_.Channels());
}

}  // namespace TethrixSdk
