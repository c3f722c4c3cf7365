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
#include <optional>
#include <string>
#include <vector>

#include <tethrix_fire.h>
#include "ClientClock.h"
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

class SdkFireFileStreamTest : public FireSourceFixture {
protected:
    ~SdkFireFileStreamTest() override { fs::remove_all(host_); }

    void OpenCard(simfire::CameraConfig config, int32_t pictures = 1) {
        OpenCamera(std::move(config));
        ASSERT_EQ(OpenFolder("\\CARD0\\DCIM\\100", &folder_), 0);
        SdkPollRecord poll;
        ASSERT_EQ(DCPollImages(&folder_, &poll), 0);
        ASSERT_EQ(poll.words[0], pictures);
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
        {"the camera leaves the bus during the fifth read", DC_STATUS_NO_MORE, leaves, -1, false, false},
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

// A bus reset 30, 130 or 330 KB into a copy, while the reads after it are queued and the client
// works at its report (the reconnect is over before it queues the next chunk): the reads the reset
// cut short fail and go once more after the reconnect, and the reads queued meanwhile run in the
// new list the reconnect begins, whatever this copy settles of the old one. The copy is whole and
// takes the time it takes without the reset, the pause before a read is sent again and the time of
// the reads that go again; never a read's time-out.
TEST_F(SdkFireFileStreamTest, ABusResetEarlyInACopyCostsAReconnectNotATimeOut) {
    ClientClock clock(Bus(), Now());
    Platform::ScopedClock scoped(clock);
    constexpr uint64_t kRetryPauseUs = 500000;
    // A client that works 80 ms at each report: the bus goes on meanwhile with the next chunk, whose
    // first read (63.5 ms) ends while the client works.
    constexpr uint32_t kWorkMs = 80;
    constexpr uint64_t kWorkUs = kWorkMs * 1000u;
    struct Client {
        static int32_t Report(int32_t state, int32_t, int32_t, void*) {
            if (state == DC_PROGRESS_RUNNING) Platform::SleepMs(kWorkMs);
            return 1;
        }
    };
    const DCProgressRecord progress{&Client::Report, nullptr};
    // The same copy without a reset, for the time the client's work adds to the bus's.
    OpenCard(Camera());
    uint64_t start = clock.NowUs();
    ASSERT_EQ(DCCopyImageToFolderWithProgressCB(&folder_, 0, host_.c_str(), nullptr, 0, &progress), 0);
    const uint64_t undisturbed = clock.NowUs() - start;
    Stop(true);
    for (const uint32_t offset : {30000u, 130000u, 330000u}) {
        SCOPED_TRACE(offset);
        OpenCard(Camera());
        simfire::FaultRule reset = simfire::ActionOn(simfire::kOpRead, simfire::FaultAction::kResetAfterTotal,
                                                     std::numeric_limits<uint32_t>::max());
        reset.bytes = offset;
        Bus().AddFault(cameraId_, reset);
        const uint32_t resets = Bus().Counters().busResets;
        start = clock.NowUs();
        clock.LetTimeOutsPass(true);
        ASSERT_EQ(DCCopyImageToFolderWithProgressCB(&folder_, 0, host_.c_str(), nullptr, 0, &progress), 0);
        clock.LetTimeOutsPass(false);
        const uint64_t took = clock.NowUs() - start;
        EXPECT_EQ(Bus().Counters().busResets, resets + 1);
        EXPECT_EQ(Copied(), firegen::PatternBytes(kPictureBytes, 10));
        // The read that failed goes again after its pause, while the bus carries the chunks after it;
        // the client's work at its reports, which the pause kept from crossing the bus's time, comes
        // on top at most.
        EXPECT_LT(took, undisturbed + kRetryPauseUs + (kChunks - 1) * kWorkUs) << "a reconnect, never a time-out";
        ExpectNothingQueued();
        Stop(true);
    }
}

// A client that, within a copy's report, copies another picture and stops that copy at its first
// report: the inner copy answers the stop and leaves no file, and the outer copy, whose reads were
// queued all along, goes on and is whole.
TEST_F(SdkFireFileStreamTest, ACopyStoppedWithinAnotherCopysReportLeavesTheOuterCopyWhole) {
    ClientClock clock(Bus(), Now());
    Platform::ScopedClock scoped(clock);
    simfire::CameraConfig config =
        CameraWithCardFiles({{"A001.TIF", kPictureBytes, kTen}, {"A002.TIF", kPictureBytes, kTen + 60}});
    config.bytesPerSecond = kRate;
    OpenCard(std::move(config), 2);
    struct Client {
        SdkSourceDescriptor* folder;
        std::string host;
        int32_t innerResult = -1;
        int32_t reports = 0;
        static int32_t Stop(int32_t state, int32_t, int32_t, void*) { return state == DC_PROGRESS_RUNNING ? 0 : 1; }
        static int32_t Report(int32_t state, int32_t, int32_t, void* user) {
            auto* client = static_cast<Client*>(user);
            if (state == DC_PROGRESS_RUNNING && ++client->reports == 8) {
                const DCProgressRecord stopping{&Client::Stop, nullptr};
                client->innerResult =
                    DCCopyImageToFolderWithProgressCB(client->folder, 1, client->host.c_str(), nullptr, 0, &stopping);
            }
            return 1;
        }
    } client{&folder_, host_.string()};
    std::ofstream(host_ / "A000.TIF") << "an earlier picture";
    const DCProgressRecord progress{&Client::Report, &client};
    EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&folder_, 0, host_.c_str(), nullptr, 0, &progress), 0);
    EXPECT_EQ(client.innerResult, DC_STATUS_STOPPED_BY_CLIENT);
    EXPECT_EQ(Copied(), firegen::PatternBytes(kPictureBytes, 10)) << "the outer copy is whole";
    EXPECT_FALSE(fs::exists(host_ / "A002.TIF")) << "the stopped copy leaves no file";
    std::ifstream earlier(host_ / "A000.TIF");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier picture");
    ExpectNothingQueued();
    Stop(false);
}

// A copy whose client stalls at its reports: for 20 ms once (a flush of the disk's write-back) or
// for 2 ms at every report (a client that draws its progress), on a bus of 40 MB a second (2.56 ms
// a chunk), or for a read of a property of the camera and 1 ms of work at every report, on a bus of
// 10 MB a second (10.24 ms a chunk). The reads queued ahead cover tens of ms of the bus, and the
// property's read is linked behind the two reads on the camera, waits for them only, not for the
// queue, and the reads after it go on: the bus never waits for the client, and the copy takes the
// bus's time and no more.
TEST_F(SdkFireFileStreamTest, TheBusStaysBusyThroughTheClientsStallsAndCommands) {
    constexpr uint32_t kFastChunks = 24;
    constexpr uint32_t kFastBytes = kFastChunks * kChunk;
    ClientClock clock(Bus(), Now());
    Platform::ScopedClock scoped(clock);
    struct Client {
        SdkSourceDescriptor* camera = nullptr;
        int32_t property = 0;  // read at every report when not 0
        uint32_t stallMs = 0;
        int32_t stallAt = 0;  // the report that stalls; 0: every report
        int32_t reports = 0;
        int32_t failedReads = 0;
        static int32_t Report(int32_t state, int32_t, int32_t, void* user) {
            auto* client = static_cast<Client*>(user);
            if (state != DC_PROGRESS_RUNNING) return 1;
            ++client->reports;
            uint8_t value[4] = {};
            if (client->property != 0 && DCGetProperty(client->camera, client->property, 4, value) != 0)
                ++client->failedReads;
            if (client->stallAt == 0 || client->stallAt == client->reports) Platform::SleepMs(client->stallMs);
            return 1;
        }
    };
    struct Row {
        const char* what;
        uint64_t bytesPerSecond;
        uint32_t stallMs;
        int32_t stallAt;
        bool readsProperty;
    };
    const Row rows[] = {
        {"a stall of 20 ms at the fifth report", 40000000, 20, 5, false},
        {"2 ms of work at every report", 40000000, 2, 0, false},
        {"a property read and 1 ms of work at every report", 10000000, 1, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        simfire::CameraConfig config = CameraWithCardFiles({{"A001.TIF", kFastBytes, kTen}});
        config.bytesPerSecond = row.bytesPerSecond;
        OpenCard(std::move(config));
        Client client{&camera_, row.readsProperty ? PropertyId("storageImagesRemaining") : 0, row.stallMs, row.stallAt};
        ASSERT_TRUE(client.property != 0 || !row.readsProperty);
        const DCProgressRecord progress{&Client::Report, &client};
        const uint64_t start = clock.NowUs();
        ASSERT_EQ(DCCopyImageToFolderWithProgressCB(&folder_, 0, host_.c_str(), nullptr, 0, &progress), 0);
        const uint64_t took = clock.NowUs() - start;
        EXPECT_EQ(client.failedReads, 0);
        const uint64_t busUs = uint64_t{kFastBytes} * 1000000u / row.bytesPerSecond;
        // The work of the client's last report may come after the bus has carried everything.
        const uint64_t lastReportUs = row.stallAt == 0 ? row.stallMs * 1000u : 0u;
        EXPECT_GE(took, busUs) << "never faster than the bus";
        EXPECT_LT(took, busUs + lastReportUs + 1000) << "the bus waited for the client";
        EXPECT_EQ(Copied(), firegen::PatternBytes(kFastBytes, 10));
        ExpectNothingQueued();
        Stop(true);
    }
}

// A camera that leaves the bus during a copy, whichever the copy learns of first: the read it waits
// for fails, or the removal comes to the client between two reads (it unplugs the camera at its
// third report). Either way the copy answers that the camera is removed (0x5E0F), at once and
// without asking the camera that left to close the file, and leaves the folder as it was.
TEST_F(SdkFireFileStreamTest, ACameraThatLeavesTheBusIsRemovedAtOnceWhateverTheCopyLearnsFirst) {
    ClientClock clock(Bus(), Now());
    Platform::ScopedClock scoped(clock);
    struct Client {
        simfire::SimFireBus* bus = nullptr;
        uint32_t camera = 0;
        int32_t unplugAt = 0;  // 0: the camera leaves by itself
        int32_t reports = 0;
        static int32_t Report(int32_t state, int32_t, int32_t, void* user) {
            auto* client = static_cast<Client*>(user);
            if (state == DC_PROGRESS_RUNNING && ++client->reports == client->unplugAt)
                client->bus->Unplug(client->camera);
            return 1;
        }
    };
    for (const int32_t unplugAt : {0, 3}) {
        SCOPED_TRACE(unplugAt == 0 ? "the read it waits for fails" : "the removal comes between two reads");
        OpenCard(Camera());
        Client client{&Bus(), cameraId_, unplugAt};
        if (unplugAt == 0) {
            simfire::FaultRule leaves = simfire::ActionOn(simfire::kOpRead, simfire::FaultAction::kUnplugDuringData);
            leaves.occurrence = 5;
            leaves.bytes = 1000;
            Bus().AddFault(cameraId_, leaves);
        }
        std::ofstream(host_ / "A000.TIF") << "an earlier picture";
        const testsupport::FolderSnapshot before = testsupport::SnapshotOf(host_.string());
        Bus().ClearTranscript();
        const DCProgressRecord progress{&Client::Report, &client};
        EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&folder_, 0, host_.c_str(), nullptr, 0, &progress),
                  DC_STATUS_NO_MORE);
        const uint64_t answeredMs = clock.NowMs();
        const std::vector<std::string> unplugs = Lines("unplug");
        ASSERT_EQ(unplugs.size(), 1u);
        uint64_t leftMs = 0;
        for (const std::string& line : Bus().Transcript()) {
            if (line.find(" unplug ") != std::string::npos) leftMs = std::stoull(line);
        }
        EXPECT_LT(answeredMs - leftMs, 100u) << "at once, not after the close's retries a second apart";
        EXPECT_EQ(testsupport::SnapshotOf(host_.string()), before) << "the earlier file stays and no scratch file";
        Stop(false);
    }
}

}  // namespace
