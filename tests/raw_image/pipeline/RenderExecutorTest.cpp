// The render executor over scripted renders: strips rendered on several threads reach the caller
// in order with their progress steps, byte for byte as on one thread; a stop or an error ends the
// render after the strips before it, the earliest status standing; running out of memory with
// several strips in flight goes on with one worker; pad bytes the caller's buffer holds stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/WorkerPool.h"
#include "raw_image/pipeline/RenderExecutor.h"
#include "raw_image/pipeline/StripRunner.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/testing/ScopedStageAllocFailure.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/camera_sdk/ProgressProbe.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/WorkerPools.h"

using namespace TethrixSdk;

namespace {

constexpr uint32_t kRowPixels = 6;
constexpr uint32_t kPad = 2;
constexpr uint32_t kRows = 3;  // output rows of every strip
constexpr uint32_t kStripBytes = kRows * (kRowPixels + kPad);

// A render whose strip k fills its pixel bytes with k + row + column and never writes pad bytes.
// Strips listed in `failures` fail with their status; a worker may be refused its memory.
class ScriptedRender : public StripRender {
public:
    explicit ScriptedRender(int32_t count) : count_(count) {}

    int32_t StripCount() const override { return count_; }
    int32_t SingleStripSteps() const override { return singleStripSteps; }
    std::unique_ptr<StripWorker> NewWorker(SdkStatus& status) override;
    void RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const override
    {
        pixelBytes = kRowPixels;
        padBytes = kPad;
    }

    std::map<int32_t, SdkStatus> failures;
    // The parts a one-strip render counts on; its worker reports kRows of them.
    int32_t singleStripSteps = static_cast<int32_t>(kRows);
    // Workers made after the first `workersWithMemory` are refused (0x6F01).
    int32_t workersWithMemory = 1000;
    // Strip renders that run out of memory while more than one worker exists.
    std::set<int32_t> outOfMemoryWhileParallel;
    std::atomic<int32_t> workersMade{0};
    std::atomic<int32_t> liveWorkers{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;

private:
    int32_t count_;
};

class ScriptedWorker : public StripWorker {
public:
    explicit ScriptedWorker(ScriptedRender& render) : render_(render) { ++render_.liveWorkers; }
    ~ScriptedWorker() override { --render_.liveWorkers; }

    SdkStatus Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps) override
    {
        {
            std::lock_guard<std::mutex> lock(render_.mutex);
            render_.threads.insert(std::this_thread::get_id());
        }
        // Uneven work, so that strips finish out of order.
        std::this_thread::yield();
        if (render_.liveWorkers > 1 && render_.outOfMemoryWhileParallel.count(index) != 0)
            return sdk_status::kProcessingNoMemory;
        const auto failure = render_.failures.find(index);
        if (failure != render_.failures.end()) return failure->second;
        for (uint32_t row = 0; row < kRows; ++row) {
            for (uint32_t x = 0; x < kRowPixels; ++x)
                out[row * (kRowPixels + kPad) + x] = static_cast<uint8_t>(index * 16 + row * 4 + x);
            if (steps != nullptr && !steps->Step()) return sdk_status::kStoppedByClient;
        }
        bytes = kStripBytes;
        return sdk_status::kOk;
    }

private:
    ScriptedRender& render_;
};

std::unique_ptr<StripWorker> ScriptedRender::NewWorker(SdkStatus& status)
{
    if (workersMade++ >= workersWithMemory) {
        status = sdk_status::kProcessingNoMemory;
        return nullptr;
    }
    status = sdk_status::kOk;
    return std::make_unique<ScriptedWorker>(*this);
}

std::vector<uint8_t> Expected(int32_t strips, uint8_t padFill)
{
    std::vector<uint8_t> bytes;
    for (int32_t k = 0; k < strips; ++k) {
        for (uint32_t row = 0; row < kRows; ++row) {
            for (uint32_t x = 0; x < kRowPixels; ++x) bytes.push_back(static_cast<uint8_t>(k * 16 + row * 4 + x));
            bytes.insert(bytes.end(), kPad, padFill);
        }
    }
    return bytes;
}

using testsupport::Pool;

TEST(RenderExecutor, StripsReachTheCallerInOrderOnEveryThreadCount)
{
    for (uint32_t threads : {1u, 2u, 3u, 8u}) {
        for (bool fresh : {false, true}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, fresh buffers " << fresh);
            ScriptedRender render(13);
            StripSink sink(kStripBytes, 0xAA, fresh);
            SdkImageBuffer record = sink.Record();
            ProgressProbe probe;
            const DCProgressRecord progress = probe.Record();
            ASSERT_EQ(RenderExecutor(render, {&Pool(threads), nullptr}).Run(record, &progress), 0u);
            EXPECT_EQ(sink.Joined(), Expected(13, 0xAA)) << "pad bytes keep the caller's fill";
            EXPECT_EQ(sink.StripBytes(), std::vector<uint32_t>(13, kStripBytes));
            EXPECT_EQ(probe.Steps(), 13u);
            EXPECT_EQ(probe.Reports().back().percent, 100);
            EXPECT_LE(render.threads.size(), threads);
            EXPECT_EQ(render.liveWorkers, 0) << "every worker is gone when the render returns";
        }
    }
}

TEST(RenderExecutor, AOneStripRenderReportsItsPartsAndWritesStraightIntoTheBuffer)
{
    // Counted parts the worker reports all of, and more counted than it reports: either way the
    // render's last report is the end at 100 %.
    for (int32_t counted : {3, 5}) {
        SCOPED_TRACE(::testing::Message() << counted << " parts counted");
        ScriptedRender render(1);
        render.singleStripSteps = counted;
        StripSink sink(kStripBytes);
        SdkImageBuffer record = sink.Record();
        ProgressProbe probe;
        const DCProgressRecord progress = probe.Record();
        ASSERT_EQ(RenderExecutor(render, {&Pool(8), nullptr}).Run(record, &progress), 0u);
        EXPECT_EQ(probe.Steps(), counted == 3 ? 3u : 4u) << "the worker's own parts, then the end";
        EXPECT_EQ(probe.Reports()[3].state, counted == 3 ? 2 : 1);
        EXPECT_EQ(probe.Reports().back().state, 2);
        EXPECT_EQ(probe.Reports().back().percent, 100);
        EXPECT_EQ(sink.Deliveries()[0].buffer, sink.FirstBuffer().data());
        EXPECT_EQ(sink.Joined(), Expected(1, 0xAA));
        EXPECT_EQ(render.workersMade, 1) << "no block and no second worker for one strip";
    }
}

TEST(RenderExecutor, AStopOrAnErrorKeepsTheStripsBeforeItAndTheEarliestStatus)
{
    struct Case {
        const char* name;
        int32_t stopAt;  // progress report that answers 0 (-1: none)
        std::map<int32_t, SdkStatus> failures;
        SdkStatus status;
        int32_t delivered;
    };
    const Case cases[] = {
        {"stop at the start report", 0, {}, sdk_status::kStoppedByClient, 0},
        {"stop at step 4", 4, {}, sdk_status::kStoppedByClient, 3},
        {"error in strip 5", -1, {{5, sdk_status::kBadMode}}, sdk_status::kBadMode, 5},
        {"errors in strips 6 and 2",
         -1,
         {{6, sdk_status::kBadMode}, {2, sdk_status::kFileCorrupt}},
         sdk_status::kFileCorrupt,
         2},
        {"stop before the failing strip", 2, {{5, sdk_status::kBadMode}}, sdk_status::kStoppedByClient, 1},
    };
    for (const Case& c : cases) {
        for (uint32_t threads : {1u, 3u, 8u}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads");
            ScriptedRender render(9);
            render.failures = c.failures;
            StripSink sink(kStripBytes);
            SdkImageBuffer record = sink.Record();
            ProgressProbe probe;
            probe.StopAt(c.stopAt);
            const DCProgressRecord progress = probe.Record();
            EXPECT_EQ(RenderExecutor(render, {&Pool(threads), nullptr}).Run(record, &progress), c.status);
            EXPECT_EQ(sink.Joined(), Expected(c.delivered, 0xAA));
        }
    }
}

TEST(RenderExecutor, ACallbackWithoutABufferStopsTheStripsStillToCome)
{
    for (uint32_t threads : {1u, 8u}) {
        ScriptedRender render(5);
        StripSink sink(kStripBytes);
        sink.NullAfter(2);
        SdkImageBuffer record = sink.Record();
        EXPECT_EQ(RenderExecutor(render, {&Pool(threads), nullptr}).Run(record, nullptr), 0x410Du);
        EXPECT_EQ(sink.Deliveries().size(), 2u);

        ScriptedRender last(2);
        StripSink lastSink(kStripBytes);
        lastSink.NullAfter(2);
        record = lastSink.Record();
        EXPECT_EQ(RenderExecutor(last, {&Pool(threads), nullptr}).Run(record, nullptr), 0u)
            << "after the last strip no buffer is needed";
    }
}

TEST(RenderExecutor, RunningOutOfMemoryGoesOnWithOneWorker)
{
    // Only one worker can be had: the strips run one after the other.
    ScriptedRender few(6);
    few.workersWithMemory = 1;
    StripSink sink(kStripBytes);
    SdkImageBuffer record = sink.Record();
    ASSERT_EQ(RenderExecutor(few, {&Pool(8), nullptr}).Run(record, nullptr), 0u);
    EXPECT_EQ(sink.Joined(), Expected(6, 0xAA));

    // Strip 3 runs out of memory while others are in flight: the render goes on from it alone.
    ScriptedRender tight(7);
    tight.outOfMemoryWhileParallel = {3};
    StripSink tightSink(kStripBytes);
    record = tightSink.Record();
    ProgressProbe probe;
    const DCProgressRecord progress = probe.Record();
    ASSERT_EQ(RenderExecutor(tight, {&Pool(8), nullptr}).Run(record, &progress), 0u);
    EXPECT_EQ(tightSink.Joined(), Expected(7, 0xAA));
    EXPECT_EQ(probe.Steps(), 7u) << "one step for every strip, none twice";

    // No block for a strip in flight either: one after the other.
    ScriptedRender blocks(4);
    StripSink blockSink(kStripBytes);
    record = blockSink.Record();
    {
        ScopedStageAllocFailure failure(1);
        ASSERT_EQ(RenderExecutor(blocks, {&Pool(8), nullptr}).Run(record, nullptr), 0u);
        EXPECT_TRUE(failure.Fired());
    }
    EXPECT_EQ(blockSink.Joined(), Expected(4, 0xAA));

    // Not even one worker: its status.
    ScriptedRender none(4);
    none.workersWithMemory = 0;
    record = blockSink.Record();
    EXPECT_EQ(RenderExecutor(none, {&Pool(8), nullptr}).Run(record, nullptr), 0x6F01u);
}

}  // namespace
