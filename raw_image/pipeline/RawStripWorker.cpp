#include "raw_image/pipeline/RawStripWorker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

#include "platform/WorkerPool.h"
#include "raw_image/image/ImageStatus.h"
#include "raw_image/pipeline/RawImageRender.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/stages/SdkCfaFilter.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "raw_image/stages/SdkSigmaNoiseFilter.h"
#include "raw_image/stages/StageExecution.h"
#include "raw_image/stages/StageStatus.h"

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

uint32_t RawStripWorker::SourceRect(SdkImagePipeline& pipeline, int32_t index, StripRect& rect) const
{
    const SdkRect16& window = common_.Window();
    return pipeline.GetStripSourceRect(index, common_.Plan(), window.x, window.y, window.width, window.height, rect,
                                       common_.Rotation(), common_.Clip());
}

void RawStripWorker::CopyStoredSamples(const SdkImagePipeline& pipeline, const StripRect& rect, int16_t* strip,
                                       RegionClip& clip)
{
    const PipelineParams& p = pipeline.Params();
    pipeline.CopyRegion(rect.x, rect.y, rect.width, rect.height, reinterpret_cast<uint8_t*>(strip), p.StoredSampleBytes,
                        2, p.RasterLeadBytes, clip);
}

uint32_t RawStripWorker::RenderWindow(const StripRect&, const StripRows&, const StripWindow&, uint8_t*, StripSteps*)
{
    return image_status::kBadArgument;
}

std::vector<StripWindow> RawStripWorker::BandWindows(const StripRows& rows) const
{
    const int32_t band = common_.BandRows();
    if (band <= 0 || rows.outputRows <= band) return {{0, rows.height, 0, rows.outputRows}};

    const int32_t halo = common_.BandHalo();
    const int32_t count = (rows.outputRows + band - 1) / band;
    std::vector<StripWindow> windows(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        StripWindow& window = windows[static_cast<size_t>(k)];
        window.outputFirst = k * band;
        window.outputEnd = std::min(window.outputFirst + band, rows.outputRows);
        const int32_t first = rows.outputTop + window.outputFirst - halo;
        window.first = first <= 0 ? 0 : first - first % 4;
        const int32_t end = rows.outputTop + window.outputEnd + halo;
        window.end = end + 2 * StripWindow::kMosaicEdge >= rows.height ? rows.height : end + (4 - end % 4) % 4;
    }
    return windows;
}

std::vector<RawStripWorker*> RawStripWorker::BandWorkers(size_t bands)
{
    const int64_t threads = PoolOf(common_.Execution()).Size();
    const int64_t stripsInFlight = std::clamp<int64_t>(common_.StripCount(), 1, threads);
    const auto wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(bands), threads / stripsInFlight));
    while (siblings_.size() + 1 < wanted) {
        uint32_t status = 0;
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
    for (size_t i = 0; workers.size() < wanted && i < siblings_.size(); ++i)
        workers.push_back(siblings_[i].get());
    return workers;
}

uint32_t RawStripWorker::RenderWindows(const StripRect& strip, const StripRows& rows, uint8_t* out,
                                       StripSteps* steps, int32_t stepCount)
{
    const std::vector<StripWindow> windows = BandWindows(rows);
    if (windows.size() == 1) return RenderWindow(strip, rows, windows.front(), out, steps);
    std::vector<RawStripWorker*> workers = BandWorkers(windows.size());
    return RenderBandsAtOnce(strip, rows, windows, out, steps, stepCount, workers);
}

// Bands claim a free worker, render and give it back. Only the caller's thread reports progress,
// for the bands finished in order; a failure or a stop leaves the bands not yet begun undone, and
// the earliest failing band's status stands.
uint32_t RawStripWorker::RenderBandsAtOnce(const StripRect& strip, const StripRows& rows,
                                           const std::vector<StripWindow>& windows, uint8_t* out,
                                           StripSteps* steps, int32_t stepCount,
                                           std::vector<RawStripWorker*>& workers)
{
    const size_t count = windows.size();
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<char> done(count, 0);
    size_t doneInOrder = 0;
    size_t failedBand = count;
    uint32_t failure = 0;
    std::atomic<bool> ending{false};
    bool stopped = false;
    int32_t reported = 0;
    const std::thread::id caller = std::this_thread::get_id();

    const auto report = [&] {
        size_t finished = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            while (doneInOrder < count && done[doneInOrder] != 0)
                ++doneInOrder;
            finished = doneInOrder;
        }
        for (const auto due = static_cast<int32_t>(stepCount * static_cast<int64_t>(finished) / static_cast<int64_t>(count));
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
        uint32_t status = 0;
        try {
            status = worker->RenderWindow(strip, rows, windows[k], out, nullptr);
        } catch (...) {
            // Only the memory a stage asks for can fail this way.
            status = image_status::kOutOfMemory;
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
        for (size_t k = 0; k < count && !ending.load(); ++k)
            renderBand(k);
    } else {
        PoolOf(common_.Execution()).ParallelFor(count, 1, [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k)
                renderBand(k);
        });
    }
    if (stopped) return stage_status::kRenderStopped;
    if (failure != 0) return failure;
    return report() ? image_status::kOk : stage_status::kRenderStopped;
}

uint32_t RawStripWorker::SplitMosaic(int16_t* strip, int32_t width, int32_t top, int32_t bandRows, int32_t innerRows,
                                     int32_t innerColumns, int32_t passThrough, int16_t*& green, int16_t*& colour2,
                                     int16_t*& colour3)
{
    int16_t* band = strip + static_cast<ptrdiff_t>(top) * width;
    const int16_t* above = top >= 3 ? band - 3 * static_cast<ptrdiff_t>(width) : band;
    const int16_t* below = band + static_cast<ptrdiff_t>(bandRows) * width;
    mosaic_->SetBuffers(above, band, below, plane1_.get(), plane2_.get(), plane3_.get(),
                        static_cast<int16_t>(bandRows), static_cast<int16_t>(width), passThrough);
    if (const uint32_t status = mosaic_->Process(green, colour2, colour3)) return status;
    const int32_t s = common_.SubSample();
    if (passThrough != 0 && s > 1) {
        SampleMosaicCells(band, width, innerRows / s, innerColumns / s);
        green = colour2 = colour3 = plane1_.get();
    }
    return image_status::kOk;
}

void RawStripWorker::SampleMosaicCells(const int16_t* band, int32_t bandWidth, int32_t rows, int32_t columns) const
{
    const int32_t s = common_.SubSample();
    for (int32_t i = 0; i < rows; ++i) {
        const int16_t* row = band + static_cast<ptrdiff_t>(i / 2 * 2 * s + i % 2) * bandWidth;
        int16_t* out = plane1_.get() + static_cast<ptrdiff_t>(i) * columns;
        for (int32_t j = 0; j < columns; ++j)
            out[j] = row[j / 2 * 2 * s + j % 2];
    }
}

uint32_t RawStripWorker::FilterNoise(const SdkImagePipeline& pipeline, int16_t* strip, int32_t width, int32_t height,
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

uint32_t RawStripWorker::Sharpen(const SdkImagePipeline& pipeline, const SharpenSettings& settings, int32_t width,
                                 int32_t rows, int16_t* colour2, int16_t* green, int16_t* colour3)
{
    SdkSharpenFilter sharpen;
    sharpen.SetExecution(pipeline.Execution());
    sharpen.Settings() = settings;
    sharpen.Settings().width = static_cast<uint16_t>(width);
    sharpen.Settings().height = static_cast<uint16_t>(rows);
    return sharpen.Apply(colour2, green, colour3);
}

uint32_t RawStripWorker::ConvertColour(std::mutex& lock, int16_t* colour2, int16_t* green, int16_t* colour3,
                                       int16_t* fourth, uint16_t columns, uint16_t rows) const
{
    const SdkColorConvertStage& colour = common_.Colour();
    std::unique_lock<std::mutex> held(lock, std::defer_lock);
    if (colour.Settings().colorMode == 4) held.lock();
    return colour.ApplyStrip(colour2, green, colour3, fourth, columns, rows);
}

uint32_t RawStripWorker::WriteRows(int32_t type, int32_t margin, int32_t columns, int32_t rows,
                                   const StripWindow& window, const int16_t* colour2, const int16_t* green,
                                   const int16_t* colour3, const int16_t* fourth, uint8_t* out) const
{
    SdkOutputWriter writer;
    writer.Setup(type, static_cast<float>(common_.Rotation()), margin, margin, common_.PadBytes(), columns, rows,
                 common_.BytesPerSample(), common_.Channels());
    // Rows go to places of their own in the output, so ranges of them are packed side by side.
    const ptrdiff_t rowLength = ptrdiff_t{columns} + 2 * margin;
    std::atomic<uint32_t> failure{0};
    ForEachRowRange(common_.Execution(), window.outputFirst, window.outputEnd, [&](int32_t first, int32_t end) {
        const ptrdiff_t skip = (first - window.outputFirst) * rowLength;
        const uint32_t status = writer.WriteRows(colour2 + skip, green + skip, colour3 + skip,
                                                 fourth != nullptr ? fourth + skip : nullptr, out, first, end);
        uint32_t none = 0;
        if (status != 0) failure.compare_exchange_strong(none, status);
    });
    return failure.load();
}

uint32_t RawStripWorker::WriteStrip(int32_t type, int32_t margin, int32_t columns, int32_t rows, const int16_t* colour2,
                                    const int16_t* green, const int16_t* colour3, const int16_t* fourth, uint8_t* out,
                                    uint32_t& bytes) const
{
    if (const uint32_t status =
            WriteRows(type, margin, columns, rows, {0, 0, 0, rows}, colour2, green, colour3, fourth, out))
        return status;
    bytes = StripBytes(columns, rows);
    return image_status::kOk;
}

uint32_t RawStripWorker::StripBytes(int32_t columns, int32_t rows) const
{
    SdkOutputWriter writer;
    writer.Setup(0, static_cast<float>(common_.Rotation()), 0, 0, common_.PadBytes(), columns, rows, 0, 0);
    return writer.GetStripPadBytes() + static_cast<uint32_t>(rows) * static_cast<uint32_t>(columns) *
                                           static_cast<uint32_t>(common_.BytesPerSample() * common_.Channels());
}
