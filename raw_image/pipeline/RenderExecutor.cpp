#include "raw_image/pipeline/RenderExecutor.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/WorkerPool.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/source/SdkStepProgress.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

class ProgressSteps : public StripSteps {
public:
    explicit ProgressSteps(SdkStepProgress& progress) : progress_(progress) {}
    bool Step() override { return progress_.Step(false) != 0; }

private:
    SdkStepProgress& progress_;
};

// The caller's side of a render: its progress reports and the buffer the next strip goes to.
class Delivery {
public:
    Delivery(const SdkImageBuffer& buffer, int32_t count) : buffer_(buffer), count_(count)
    {
        out_ = static_cast<uint8_t*>(buffer.buffer);
    }

    void BeginProgress(const DCProgressRecord* progress, int32_t singleStripSteps)
    {
        if (progress != nullptr && progress->callback != nullptr) {
            const int32_t total = count_ == 1 ? singleStripSteps : count_;
            steps_.Begin(progress->user, progress->callback, static_cast<uint32_t>(total), 0, 100);
        }
        goOn_ = steps_.Step(true) != 0;
    }

    bool GoingOn() const { return goOn_; }
    SdkStepProgress& Steps() { return steps_; }
    uint8_t* Out() const { return out_; }

    // The progress step of strip `index` of a render of several; false when it asks to stop.
    bool StripStep()
    {
        goOn_ = steps_.Step(false) != 0;
        return goOn_;
    }

    // Hands strip `index`, already in Out(), to the strip callback; false (0x410D) when the
    // callback gives no buffer for a strip still to come.
    bool Hand(int32_t index, uint32_t bytes)
    {
        if (buffer_.strip == nullptr) return true;
        out_ = static_cast<uint8_t*>(buffer_.strip(out_, bytes, buffer_.user));
        // After the last strip no buffer is needed, so a null answer there stops nothing.
        return out_ != nullptr || index + 1 >= count_;
    }

private:
    const SdkImageBuffer& buffer_;
    int32_t count_;
    uint8_t* out_ = nullptr;
    SdkStepProgress steps_;
    bool goOn_ = true;
};

// Copies a strip rendered in a block into the caller's buffer, leaving its pad bytes alone.
void CopyStrip(uint8_t* out, const uint8_t* block, uint32_t bytes, uint32_t pixelBytes, uint32_t padBytes)
{
    if (padBytes == 0 || pixelBytes == 0) {
        std::memcpy(out, block, bytes);
        return;
    }
    const uint64_t line = uint64_t{pixelBytes} + padBytes;
    for (uint64_t at = 0; at + pixelBytes <= bytes; at += line) std::memcpy(out + at, block + at, pixelBytes);
}

// A finished render always ends its progress with the done report, however many of its
// counted parts it reported on the way.
SdkStatus Finish(SdkStatus status, Delivery& delivery)
{
    if (status == 0 && !delivery.GoingOn()) return sdk_status::kStoppedByClient;
    if (status == 0) delivery.Steps().Complete();
    return status;
}

SdkStatus RenderGuarded(StripWorker& worker, int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps)
{
    try {
        return worker.Render(index, out, bytes, steps);
    } catch (...) {
        // Only the memory a stage asks for can fail this way.
        return sdk_status::kProcessingNoMemory;
    }
}

// Strips `first` to the last, one after the other, each rendered straight into the caller's
// buffer; the progress step of a strip comes before its rendering.
SdkStatus RunInOrder(StripRender& render, StripWorker& worker, int32_t first, Delivery& delivery)
{
    const int32_t count = render.StripCount();
    ProgressSteps stripParts(delivery.Steps());
    for (int32_t index = first; index < count && delivery.GoingOn(); ++index) {
        if (count > 1 && !delivery.StripStep()) break;
        uint32_t bytes = 0;
        const SdkStatus status =
            RenderGuarded(worker, index, delivery.Out(), bytes, count == 1 ? &stripParts : nullptr);
        if (status != 0) return status;
        if (!delivery.Hand(index, bytes)) return sdk_status::kInvalid;
    }
    return sdk_status::kOk;
}

// One place for a strip in flight: its worker, its private block and what came of it.
struct Slot {
    std::unique_ptr<StripWorker> worker;
    std::unique_ptr<uint8_t[]> block;
    int32_t strip = -1;
    bool ready = false;
    SdkStatus status = sdk_status::kOk;
    uint32_t bytes = 0;
};

// What the caller's thread and the helpers on the pool share. Strip k renders in slot
// k % slots, and only while strip k - slots has been handed over, so no two strips ever meet
// in one slot.
struct Flight {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Slot>* slots = nullptr;
    int32_t count = 0;
    int32_t next = 0;
    int32_t delivered = 0;
    int32_t helpers = 0;
    bool abort = false;

    int32_t SlotCount() const { return static_cast<int32_t>(slots->size()); }
    Slot& SlotOf(int32_t strip) { return (*slots)[static_cast<size_t>(strip % SlotCount())]; }
    bool Claimable() const { return !abort && next < count && next < delivered + SlotCount(); }
    int32_t Claim()
    {
        const int32_t strip = next++;
        Slot& slot = SlotOf(strip);
        slot.strip = strip;
        slot.ready = false;
        return strip;
    }
};

void RenderClaimed(Flight& flight, int32_t strip)
{
    Slot& slot = flight.SlotOf(strip);
    uint32_t bytes = 0;
    const SdkStatus status = RenderGuarded(*slot.worker, strip, slot.block.get(), bytes, nullptr);
    std::lock_guard<std::mutex> lock(flight.mutex);
    slot.status = status;
    slot.bytes = bytes;
    slot.ready = true;
    flight.changed.notify_all();
}

void Help(const std::shared_ptr<Flight>& flight)
{
    for (;;) {
        int32_t strip = 0;
        {
            std::lock_guard<std::mutex> lock(flight->mutex);
            if (!flight->Claimable()) {
                --flight->helpers;
                flight->changed.notify_all();
                return;
            }
            strip = flight->Claim();
        }
        RenderClaimed(*flight, strip);
    }
}

class ParallelStrips {
public:
    ParallelStrips(Platform::WorkerPool& pool, std::vector<Slot>& slots, int32_t count)
        : pool_(pool), flight_(std::make_shared<Flight>())
    {
        flight_->slots = &slots;
        flight_->count = count;
    }

    // The helpers have let go of every slot once this returns.
    ~ParallelStrips() { Stop(); }

    void Stop()
    {
        std::unique_lock<std::mutex> lock(flight_->mutex);
        flight_->abort = true;
        flight_->changed.wait(lock, [&] { return flight_->helpers == 0; });
    }

    // Waits for strip k (rendering strips itself meanwhile) and hands back its slot.
    Slot& Take(int32_t strip)
    {
        SpawnHelpers();
        std::unique_lock<std::mutex> lock(flight_->mutex);
        for (;;) {
            Slot& slot = flight_->SlotOf(strip);
            if (slot.strip == strip && slot.ready) return slot;
            if (flight_->Claimable()) {
                const int32_t claimed = flight_->Claim();
                lock.unlock();
                RenderClaimed(*flight_, claimed);
                lock.lock();
                continue;
            }
            flight_->changed.wait(lock);
        }
    }

    void Delivered(int32_t strip)
    {
        std::lock_guard<std::mutex> lock(flight_->mutex);
        flight_->delivered = strip + 1;
        Slot& slot = flight_->SlotOf(strip);
        slot.strip = -1;
        slot.ready = false;
    }

private:
    // One helper per slot beside the caller's own thread, as long as strips wait to be claimed.
    void SpawnHelpers()
    {
        int32_t wanted = 0;
        {
            std::lock_guard<std::mutex> lock(flight_->mutex);
            const int32_t waiting = std::min(flight_->count, flight_->delivered + flight_->SlotCount()) - flight_->next;
            wanted = std::min(flight_->SlotCount() - 1 - flight_->helpers, waiting);
            if (flight_->abort || wanted <= 0) return;
            flight_->helpers += wanted;
        }
        for (int32_t i = 0; i < wanted; ++i) {
            try {
                pool_.Submit([flight = flight_] { Help(flight); });
            } catch (...) {
                std::lock_guard<std::mutex> lock(flight_->mutex);
                --flight_->helpers;
                flight_->changed.notify_all();
            }
        }
    }

    Platform::WorkerPool& pool_;
    std::shared_ptr<Flight> flight_;
};

}  // namespace

RenderExecutor::RenderExecutor(StripRender& render, const StageExecution& execution)
    : render_(render), execution_(execution)
{
}

SdkStatus RenderExecutor::Run(const SdkImageBuffer& buffer, const DCProgressRecord* progress)
{
    const int32_t count = render_.StripCount();
    SdkStatus status = sdk_status::kOk;
    std::unique_ptr<StripWorker> first = render_.NewWorker(status);
    if (!first) return status != 0 ? status : sdk_status::kProcessingNoMemory;

    Delivery delivery(buffer, count);
    Platform::WorkerPool& pool = PoolOf(execution_);
    const auto wanted = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(pool.Size(), count), 1, INT32_MAX));

    // Every strip in flight has a worker and a block of the caller's buffer size; as many as
    // memory allows, at least two, or the strips run one after the other.
    std::vector<Slot> slots;
    if (wanted > 1 && buffer.size > 0) {
        for (int32_t i = 0; i < wanted; ++i) {
            Slot slot;
            slot.worker = i == 0 ? std::move(first) : render_.NewWorker(status);
            if (slot.worker) slot.block = StageAlloc<uint8_t>(buffer.size);
            if (!slot.worker || !slot.block) {
                if (i == 0) first = std::move(slot.worker);
                break;
            }
            slots.push_back(std::move(slot));
        }
        if (slots.size() < 2) {
            if (!first && !slots.empty()) first = std::move(slots.front().worker);
            slots.clear();
        }
    }

    delivery.BeginProgress(progress, render_.SingleStripSteps());
    if (slots.empty()) return Finish(RunInOrder(render_, *first, 0, delivery), delivery);

    uint32_t pixelBytes = 0, padBytes = 0;
    render_.RowLayout(pixelBytes, padBytes);
    int32_t index = 0;
    {
        ParallelStrips strips(pool, slots, count);
        for (; index < count && delivery.GoingOn(); ++index) {
            Slot& slot = strips.Take(index);
            if (slot.status == sdk_status::kProcessingNoMemory) break;
            if (!delivery.StripStep()) break;
            if (slot.status != 0) return slot.status;
            CopyStrip(delivery.Out(), slot.block.get(), std::min<uint32_t>(slot.bytes, buffer.size), pixelBytes,
                      padBytes);
            if (!delivery.Hand(index, slot.bytes)) return sdk_status::kInvalid;
            strips.Delivered(index);
        }
    }
    if (index >= count || !delivery.GoingOn()) return Finish(sdk_status::kOk, delivery);

    // Out of memory with several strips in flight: everything they held goes, and the render goes
    // on from that strip with one worker.
    slots.clear();
    std::unique_ptr<StripWorker> single = render_.NewWorker(status);
    if (!single) return status != 0 ? status : sdk_status::kProcessingNoMemory;
    return Finish(RunInOrder(render_, *single, index, delivery), delivery);
}

}  // namespace TethrixSdk
