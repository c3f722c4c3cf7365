// A copy from a camera folder reads ahead: while one chunk is written and reported, the reads of
// the next chunks are queued on the camera behind each other, so the bus carries them meanwhile.
// Whatever stops a copy, nothing stays queued and nothing of a read queued before the stop
// reaches the disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include <tethrix_fire.h>
#include "FireSourceFixture.h"
#include "camera_sdk/fire/CindraCamera.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/support/camera_sdk/ProgressProbe.h"
#include "tests/support/common/FolderSnapshot.h"

using namespace TethrixSdk;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kChunk = 102400;
constexpr uint32_t kChunks = 10;
constexpr uint32_t kPictureBytes = kChunks * kChunk;

// A clock in microseconds that moves only while the test's thread (the client's) waits, and only
// once every status thread has handled what reached it: to the bus's next due work, which it then
// runs. Sleeps on the client's thread (its own work) move it by their length. So every run sees
// the same timeline, however the machine schedules the threads.
class ClientClock final : public Platform::Clock {
public:
    ClientClock(simfire::SimFireBus& bus, uint64_t startMs) : bus_(bus), nowUs_(startMs * 1000u) {}

    uint64_t NowMs() override { return NowUs() / 1000u; }
    uint64_t NowUs() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return nowUs_;
    }
    int64_t WallSeconds() override { return 1700000000 + int64_t(NowUs() / 1000000u); }
    void SleepMs(uint32_t ms) override { MoveTo(NowUs() + uint64_t{ms} * 1000u); }
    void BusyWaitMs(uint32_t ms) override { SleepMs(ms); }
    bool IsVirtual() const override { return true; }
    bool AdvanceForWait(uint64_t deadline) override {
        if (std::this_thread::get_id() != client_ || !Sbp2InitiatorProbe::StatusThreadsCaughtUp()) return false;
        const uint64_t due = bus_.NextDueUs();
        if (due == std::numeric_limits<uint64_t>::max() || due / 1000u > deadline) return false;
        MoveTo(due);
        bus_.Pump();
        return true;
    }

private:
    void MoveTo(uint64_t us) {
        std::lock_guard<std::mutex> lock(mutex_);
        nowUs_ = std::max(nowUs_, us);
    }

    simfire::SimFireBus& bus_;
    const std::thread::id client_ = std::this_thread::get_id();
    std::mutex mutex_;
    uint64_t nowUs_;
};

class SdkFireFileStreamTest : public FireSourceFixture {
protected:
    ~SdkFireFileStreamTest() override { fs::remove_all(host_); }

    void OpenCard(simfire::CameraConfig config) {
        OpenCamera(std::move(config));
        ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder_), 0);
        SdkPollRecord poll;
        ASSERT_EQ(DCPollImages(&folder_, &poll), 0);
        ASSERT_EQ(poll.words[0], 1);
        fs::remove_all(host_);
        fs::create_directories(host_);
    }

    std::vector<uint8_t> Copied() {
        std::ifstream file(host_ / "A001.TIF", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    // No read is queued any more, and of the host's memory the camera reaches only the five
    // buffers of the connection.
    void ExpectNothingQueued() {
        CindraCamera* camera = ProTethrix::GetFirstCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->Connection()->QueuedReads(), 0u);
        EXPECT_EQ(Bus().ExposedRanges(camera->GetDeviceHandle()).size(), 5u);
    }

    SdkSourceDescriptor folder_{};
    fs::path host_ = fs::temp_directory_path() / ("tethrix-fire-stream-" + std::to_string(getpid()));
};

// 100 ms of the bus for each chunk.
constexpr uint64_t kRate = 1024000;

simfire::CameraConfig Camera() {
    simfire::CameraConfig config = CameraWithCardFiles({{"A001.TIF", kPictureBytes, kTen}});
    config.bytesPerSecond = kRate;
    return config;
}

// The bus carries 100 ms of data per chunk; the client works 50 ms at each of its nine reports
// while the copy runs. The copy takes the bus's time, never less, and the client's work no more:
// the chunks after each reported one cross the bus meanwhile. Read chunk by chunk, the copy
// took the bus's time and all of the client's on top.
TEST_F(SdkFireFileStreamTest, TheBusCarriesTheNextChunksWhileTheClientWorksOnOne) {
    constexpr uint32_t kWorkMs = 50;
    ClientClock clock(Bus(), Now());
    Platform::ScopedClock scoped(clock);
    OpenCard(Camera());
    struct Client {
        static int32_t Report(int32_t state, int32_t, int32_t, void*) {
            if (state == DC_PROGRESS_RUNNING) Platform::SleepMs(kWorkMs);
            return 1;
        }
    };
    const DCProgressRecord progress{&Client::Report, nullptr};
    const uint64_t start = clock.NowUs();
    ASSERT_EQ(DCCopyImageToFolderWithProgressCB(&folder_, 0, host_.c_str(), nullptr, 0, &progress), 0);
    const uint64_t took = clock.NowUs() - start;
    const uint64_t busUs = uint64_t{kPictureBytes} * 1000000u / kRate;
    EXPECT_GE(took, busUs) << "never faster than the bus";
    EXPECT_LT(took, busUs + kWorkMs * 1000u) << "the client's work crosses the bus's time";
    EXPECT_EQ(Copied(), firegen::PatternBytes(kPictureBytes, 10));
    ExpectNothingQueued();
    Stop(false);
}

// A stop from the client, a failed read, a camera that leaves the bus and a full disk, each in
// the middle of a copy: the copy answers as a copy read chunk by chunk answers, leaves no file,
// and keeps nothing queued; no read goes to the camera after the stop, and the next copy of the
// same camera is whole. A read that fails its data check, or that a bus reset drops, is sent once
// more, as any read is, and the copy is whole.
TEST_F(SdkFireFileStreamTest, EveryStopLeavesNothingQueuedAndNoFile) {
    ClientClock clock(Bus(), Now());
    Platform::ScopedClock scoped(clock);
    struct Row {
        const char* what;
        int32_t result;
        std::optional<simfire::FaultRule> fault;
        int32_t stopAtReport;  // -1: the client goes on
        bool diskFull;
        bool cameraStays;
    };
    auto onTheFifthRead = [](simfire::FaultRule rule) {
        rule.opcode = simfire::kOpRead;
        rule.occurrence = 5;
        return rule;
    };
    simfire::FaultRule leaves = onTheFifthRead(simfire::ActionOn(0, simfire::FaultAction::kUnplugDuringData));
    leaves.bytes = 1000;
    const Row rows[] = {
        {"the client stops at its second report", DC_STATUS_STOPPED_BY_CLIENT, std::nullopt, 2, false, true},
        {"the fifth read fails", 0x220000, onTheFifthRead(simfire::CameraErrorOn(0, 0x220000)), -1, false, true},
        {"the camera leaves the bus during the fifth read", 1167, leaves, -1, false, false},
        {"the disk is full at the third chunk", 112, std::nullopt, -1, true, true},
        {"the fifth read fails its data check", 0,
         onTheFifthRead(simfire::ActionOn(0, simfire::FaultAction::kCorruptXor)), -1, false, true},
        {"a bus reset comes instead of the fifth read's status", 0,
         onTheFifthRead(simfire::ActionOn(0, simfire::FaultAction::kResetBeforeStatus)), -1, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OpenCard(Camera());
        if (row.fault) Bus().AddFault(cameraId_, *row.fault);
        Bus().ClearTranscript();
        ProgressProbe probe;
        probe.StopAt(row.stopAtReport);
        const DCProgressRecord progress = probe.Record();
        std::ofstream(host_ / "A000.TIF") << "an earlier picture";
        const testsupport::FolderSnapshot before = testsupport::SnapshotOf(host_.string());
        {
            std::optional<Platform::ScopedFsFault> full;
            if (row.diskFull) full.emplace(Platform::FsOp::kWrite, ENOSPC, std::string(), 1000, 2);
            EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&folder_, 0, host_.c_str(), nullptr, 0, &progress), row.result);
        }
        if (row.result == 0) {
            EXPECT_EQ(Copied(), firegen::PatternBytes(kPictureBytes, 10));
            fs::remove(host_ / "A001.TIF");
        }
        EXPECT_FALSE(fs::exists(host_ / "A001.TIF"));
        EXPECT_EQ(testsupport::SnapshotOf(host_.string()), before) << "the earlier file stays and no scratch file";
        ASSERT_FALSE(probe.Reports().empty());
        EXPECT_EQ(probe.Reports().back().state, DC_PROGRESS_DONE);
        if (row.cameraStays) {
            ExpectNothingQueued();
            if (row.stopAtReport > 0) {
                // The second report comes with the second chunk, when at most the three after it
                // are queued.
                EXPECT_LE(Lines("ORB E2").size(), 2u * (uint32_t(row.stopAtReport) + 3u)) << "no read after the stop";
            }
            ASSERT_EQ(DCCopyImageToFolder(&folder_, 0, host_.c_str(), nullptr, 0), 0);
            EXPECT_EQ(Copied(), firegen::PatternBytes(kPictureBytes, 10));
        }
        Stop(row.cameraStays);
    }
}

}  // namespace
