// The SBP-2 initiator and the camera commands against the simulated camera.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FireSimFixture.h"
#include "camera_sdk/fire/CindraCamera.h"
#include "camera_sdk/fire/Sbp2Initiator.h"
#include "platform/ByteOrder.h"
#include "sim/firegen/CameraFsBuilder.h"

using namespace TethrixSdk;

namespace {

using simfire::FaultAction;
using simfire::FaultRule;

constexpr const char* kBigFile = "TLX00042\\CARD0\\BIG.TIF";
constexpr uint32_t kBigSize = 300000;

std::vector<uint8_t> BigContent() { return firegen::PatternBytes(kBigSize, 7); }

simfire::CameraConfig WithBigFile() {
    simfire::CameraConfig config;
    config.tree = firegen::CameraFsBuilder::Typical().File("CARD0\\BIG.TIF", BigContent()).Build();
    return config;
}

FaultRule StatusPair(uint8_t opcode, uint32_t resp, uint32_t sbpStatus, uint32_t times) {
    FaultRule rule = simfire::ActionOn(opcode, FaultAction::kStatusPair, times);
    rule.resp = resp;
    rule.sbpStatus = sbpStatus;
    return rule;
}

class CindraCameraTest : public FireSimFixture {
protected:
    // A logged-in camera on a newly plugged simulated camera.
    std::unique_ptr<CindraCamera> Camera(simfire::CameraConfig config = WithBigFile()) {
        camera_ = Plug(std::move(config));
        auto camera = std::make_unique<CindraCamera>(Bus().Instance(camera_));
        EXPECT_EQ(camera->Create(OpenDevice(camera_)), 0u);
        return camera;
    }

    // ORB lines of the transcript for one opcode, e.g. "ORB E2".
    std::vector<std::string> OrbLines(const char* opcode) {
        std::vector<std::string> lines;
        const std::string key = std::string("ORB ") + opcode;
        for (const std::string& line : Bus().Transcript()) {
            const size_t at = line.find(key);
            if (at != std::string::npos) lines.push_back(line.substr(at));
        }
        return lines;
    }

    bool TargetLoggedIn() {
        bool in = false;
        Bus().WithCamera(camera_, [&](simfire::SimFireCamera& c) { in = c.Target().LoggedIn(); });
        return in;
    }

    uint32_t camera_ = 0;
};

TEST_F(CindraCameraTest, TheRomNamesTheManagementAgentOrTheConnectionFails) {
    struct Row {
        const char* what;
        firegen::ConfigRomBuilder rom;
        uint32_t result;
    };
    const Row rows[] = {
        {"default", firegen::ConfigRomBuilder(), 0},
        {"unit directory last", firegen::ConfigRomBuilder().UnitDirectoryAt(26), 13},
        {"no unit directory", firegen::ConfigRomBuilder().WithoutUnitDirectory(), 13},
        {"unit directory value 27", firegen::ConfigRomBuilder().UnitDirectoryValue(27), 13},
        {"no agent", firegen::ConfigRomBuilder().WithoutAgent(), 13},
        {"agent before the directory", firegen::ConfigRomBuilder().AgentAt(5), 13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        simfire::CameraConfig config;
        config.rom = row.rom;
        const uint32_t camera = Plug(config);
        const uint32_t handle = OpenDevice(camera);
        {
            Sbp2Initiator initiator;
            EXPECT_EQ(initiator.Initialize(handle), row.result);
            if (row.result == 0) {
                EXPECT_EQ(initiator.ManagementAgentLow(), 0xF0010000u);
                EXPECT_EQ(initiator.StatusThreadPriority(), 15);
                EXPECT_NE(initiator.RangeId(), 0);
            }
            initiator.Shutdown();
            Platform::fw1394::Close(handle);
        }
        CindraCamera cindra(Bus().Instance(camera));
        EXPECT_EQ(cindra.Create(OpenDevice(camera)), row.result);
        EXPECT_EQ(cindra.IsOpen(), row.result == 0) << "a camera without a connection is not open";
        cindra.Remove();
        Bus().Unplug(camera);
    }
    ExpectCleanBus();
}

TEST_F(CindraCameraTest, CamerasOpenedInOneMillisecondExposeTheirBuffersAtDifferentAddresses) {
    std::vector<std::unique_ptr<CindraCamera>> cameras;
    std::set<uint16_t> rangeIds;
    for (int i = 0; i < 4; ++i) {
        const uint32_t plugged = Plug();
        cameras.push_back(std::make_unique<CindraCamera>(Bus().Instance(plugged)));
        ASSERT_EQ(cameras.back()->Create(OpenDevice(plugged)), 0u);
        rangeIds.insert(cameras.back()->Connection()->RangeId());
    }
    EXPECT_EQ(rangeIds.size(), cameras.size()) << "the fake clock stood still throughout";
}

TEST_F(CindraCameraTest, CreateLogsInAndRemoveLogsOutLeavingTheBusClean) {
    auto camera = Camera();
    EXPECT_TRUE(camera->IsOpen());
    EXPECT_TRUE(TargetLoggedIn());
    Bus().WithCamera(camera_, [](simfire::SimFireCamera& c) { EXPECT_EQ(c.Target().RecordedValue(), 5000u); });
    const uint64_t high = uint64_t(camera->Connection()->RangeId()) << 32;
    // The callers' ORBs are exposed only while they are outstanding.
    const std::vector<simfire::SimExposedRange> ranges = {
        {high | 0, 32, 2, 2},        // status FIFO
        {high | 64, 32, 2, 2},       // management status
        {high | 32, 12, 3, 0},       // login response
        {high | 96, 32, 3, 0},       // ORB
        {high | 128, 0xFFFC, 3, 0},  // data
    };
    EXPECT_EQ(Bus().ExposedRanges(camera->GetDeviceHandle()), ranges);
    EXPECT_EQ(camera->Remove(), 0u);
    EXPECT_FALSE(TargetLoggedIn());
    EXPECT_EQ(camera->Remove(), 0x1190000u);
    uint8_t buffer[4];
    EXPECT_EQ(camera->Read(buffer, 4, kFileId, 0), 0x1190000u);
    camera.reset();
    ExpectCleanBus();
}

TEST_F(CindraCameraTest, AFailedLoginIsTriedOnceMoreThenTheCameraStaysClosed) {
    struct Row {
        uint32_t refusals;
        uint32_t result;
        size_t attempts;
    };
    const Row rows[] = {{1, 0, 2}, {2, 0x110317, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.refusals);
        simfire::CameraConfig config;
        FaultRule refuse;
        refuse.function = 0;
        refuse.action = FaultAction::kStatusPair;
        refuse.sbpStatus = 4;
        refuse.times = row.refusals;
        config.faults.push_back(refuse);
        const uint32_t plugged = Plug(config);
        Bus().ClearTranscript();
        {
            CindraCamera camera(Bus().Instance(plugged));
            EXPECT_EQ(camera.Create(OpenDevice(plugged)), row.result);
            EXPECT_EQ(camera.IsOpen(), row.result == 0);
            size_t logins = 0;
            for (const std::string& line : Bus().Transcript()) {
                logins += line.find("LOGIN id") != std::string::npos || line.find("sbp 4") != std::string::npos;
            }
            EXPECT_EQ(logins, row.attempts);
            if (row.result != 0) {
                EXPECT_EQ(Platform::fw1394::OpenHandleCount(), 0u) << "the camera closes its handle";
            }
        }
        Bus().Unplug(plugged);
    }
    ExpectCleanBus();
}

TEST_F(CindraCameraTest, ABusResetDuringLoginIsFollowedByAnotherLogin) {
    simfire::CameraConfig config;
    config.faults.push_back(FaultRule{});
    config.faults.back().function = 0;
    config.faults.back().action = FaultAction::kResetBeforeStatus;
    const uint64_t before = Now();
    auto camera = Camera(config);
    EXPECT_TRUE(camera->IsOpen());
    EXPECT_TRUE(TargetLoggedIn());
    EXPECT_EQ(Now(), before) << "no time-out was waited for";
    EXPECT_EQ(camera->Connection()->ResetGeneration(), 1u);
    uint8_t value[4] = {};
    EXPECT_EQ(camera->Get(value, 4, 2), 0u);
}

TEST_F(CindraCameraTest, EachCommandRoundTrips) {
    auto camera = Camera();
    uint8_t inquiry[48] = {};
    ASSERT_EQ(camera->Inquiry(inquiry), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&inquiry[16])), "TLXB2C");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&inquiry[32])), "3.02");

    ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
    std::vector<uint8_t> firmware(4096);
    ASSERT_EQ(camera->Read(firmware.data(), 4096, kFileId, 0), 0u);
    EXPECT_EQ(firmware, firegen::PatternBytes(4096, 1));
    // A card file is written in place (a firmware file only takes whole uploads).
    constexpr uint16_t kCardId = kFileId + 1;
    ASSERT_EQ(camera->Open(kBigFile, kCardId), 0u);
    uint8_t patch[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(camera->Write(patch, 8, kCardId, 100), 0u);
    uint8_t back[8] = {};
    ASSERT_EQ(camera->Read(back, 8, kCardId, 100), 0u);
    EXPECT_EQ(0, std::memcmp(back, patch, 8));
    EXPECT_EQ(camera->Close(kCardId), 0u);
    EXPECT_EQ(camera->Close(kFileId), 0u);
    EXPECT_EQ(camera->Close(kFileId), 0x70000u) << "the id is no longer bound";

    uint8_t value[4] = {};
    ASSERT_EQ(camera->Get(value, 4, 2), 0u);
    EXPECT_EQ(Platform::LoadBig32(value), 250u);
    uint8_t off = 0;
    ASSERT_EQ(camera->Set(&off, 1, 8), 0u);
    uint8_t saveEnable = 9;
    ASSERT_EQ(camera->Get(&saveEnable, 1, 8), 0u);
    EXPECT_EQ(saveEnable, 0);

    char folder[] = "TLX00042\\CARD0\\DCIM";
    ASSERT_EQ(camera->Execute(reinterpret_cast<uint8_t*>(folder), sizeof folder, 2), 0u);
    EXPECT_EQ(camera->Open(folder, kFileId), 0u);
    uint8_t one = 1;
    ASSERT_EQ(camera->ExecuteAsync(&one, 1, 7), 0u);
    ASSERT_EQ(camera->Get(value, 1, 5), 0u);
    EXPECT_EQ(value[0], 1u) << "the format runs (\"asyncCommandBusy\" is one byte)";
}

TEST_F(CindraCameraTest, ReadsAreSplitIntoChunksOf0xFE00) {
    struct Row {
        uint32_t length;
        uint32_t offset;
        std::vector<std::string> orbs;
    };
    const Row rows[] = {
        {0, 0, {"ORB E2 id 5 offset 0 length 0 size 0 in"}},
        {0xFE00, 0, {"ORB E2 id 5 offset 0 length 65024 size 65024 in"}},
        {0xFE01, 0, {"ORB E2 id 5 offset 0 length 65024 size 65024 in", "ORB E2 id 5 offset 65024 length 4 size 4 in"}},
        {200000,
         0x10,
         {"ORB E2 id 5 offset 16 length 65024 size 65024 in", "ORB E2 id 5 offset 65040 length 65024 size 65024 in",
          "ORB E2 id 5 offset 130064 length 65024 size 65024 in",
          "ORB E2 id 5 offset 195088 length 4928 size 4928 in"}},
    };
    auto camera = Camera();
    ASSERT_EQ(camera->Open(kBigFile, kFileId), 0u);
    const std::vector<uint8_t> content = BigContent();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        Bus().ClearTranscript();
        std::vector<uint8_t> buffer(row.length + 1, 0xEE);
        ASSERT_EQ(camera->Read(buffer.data(), row.length, kFileId, row.offset), 0u);
        EXPECT_EQ(OrbLines("E2"), row.orbs);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + row.length, content.begin() + row.offset));
        EXPECT_EQ(buffer[row.length], 0xEE) << "nothing beyond the caller's length";
    }
}

TEST_F(CindraCameraTest, OddLengthsTravelAsWholeQuadletsAndTheCallerGetsItsOwn) {
    constexpr uint32_t kOddSize = 0xFE03;
    const std::vector<uint8_t> content = firegen::PatternBytes(kOddSize, 9);
    simfire::CameraConfig config;
    config.tree = firegen::CameraFsBuilder::Typical().File("CARD0\\ODD.TIF", content).Build();
    auto camera = Camera(config);
    ASSERT_EQ(camera->Open("TLX00042\\CARD0\\ODD.TIF", kFileId), 0u);
    struct Row {
        uint32_t offset;
        uint32_t length;
        std::vector<std::string> orbs;
    };
    const Row rows[] = {
        {0, 10, {"ORB E2 id 5 offset 0 length 12 size 12 in"}},
        {kOddSize - 3, 3, {"ORB E2 id 5 offset 65024 length 4 size 4 in"}},
        {0,
         kOddSize,
         {"ORB E2 id 5 offset 0 length 65024 size 65024 in", "ORB E2 id 5 offset 65024 length 4 size 4 in"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.offset) + "+" + std::to_string(row.length));
        Bus().ClearTranscript();
        std::vector<uint8_t> buffer(row.length + 4, 0xEE);
        ASSERT_EQ(camera->Read(buffer.data(), row.length, kFileId, row.offset), 0u) << "the data check covers the pad";
        EXPECT_EQ(OrbLines("E2"), row.orbs);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + row.length, content.begin() + row.offset));
        EXPECT_EQ(buffer[row.length], 0xEE) << "nothing beyond the caller's length";
    }
}

TEST_F(CindraCameraTest, TransientResultsAreRetriedAfterTheirPause) {
    struct Row {
        const char* what;
        FaultRule rule;
        uint32_t result;
        size_t attempts;
        uint64_t pausedMs;
    };
    auto xor_ = [](uint32_t times) { return simfire::ActionOn(simfire::kOpRead, FaultAction::kCorruptXor, times); };
    FaultRule shortData = simfire::ActionOn(simfire::kOpRead, FaultAction::kShortData, 9);
    shortData.bytes = 8;
    FaultRule resetBeforeStatus = simfire::ActionOn(simfire::kOpRead, FaultAction::kResetBeforeStatus, 1);
    FaultRule resetDuringData = simfire::ActionOn(simfire::kOpRead, FaultAction::kResetAfterBytes, 1);
    resetDuringData.bytes = 32;
    const Row rows[] = {
        {"busy twice", simfire::CameraErrorOn(simfire::kOpRead, 0x50000, 2), 0, 3, 1000},
        {"busy always", simfire::CameraErrorOn(simfire::kOpRead, 0x50000, 9), 0x50000, 5, 2000},
        {"not ready once", simfire::CameraErrorOn(simfire::kOpRead, 0xD0000, 1), 0, 2, 250},
        {"camera busy code", simfire::CameraErrorOn(simfire::kOpRead, 0x11021A, 1), 0, 2, 500},
        {"retry once", StatusPair(simfire::kOpRead, 1, 16, 9), 0x110328, 2, 250},
        {"transport busy", StatusPair(simfire::kOpRead, 1, 13, 1), 0, 2, 500},
        {"past the end", simfire::CameraErrorOn(simfire::kOpRead, 0x120000, 1), 0x120000, 1, 0},
        {"bad data check once", xor_(1), 0, 2, 500},
        {"bad data check always", xor_(9), 0x5701, 5, 2000},
        {"short data always", shortData, 0x5701, 5, 2000},
        {"bus reset before the status", resetBeforeStatus, 0, 2, 500},
        {"bus reset during the data phase", resetDuringData, 0, 2, 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto camera = Camera();
        ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
        Bus().AddFault(camera_, row.rule);
        Bus().ClearTranscript();
        std::vector<uint8_t> buffer(64, 0xEE);
        const uint64_t before = Now();
        EXPECT_EQ(camera->Read(buffer.data(), 64, kFileId, 0), row.result);
        EXPECT_EQ(Now() - before, row.pausedMs);
        EXPECT_EQ(OrbLines("E2").size(), row.attempts);
        const std::vector<uint8_t> expected = firegen::PatternBytes(4096, 1);
        if (row.result == 0) {
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), expected.begin()));
        } else {
            EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0xEE)) << "a failed read leaves the caller's bytes alone";
        }
        camera.reset();
        Bus().Unplug(camera_);
    }
}

TEST_F(CindraCameraTest, AResourceForkThatIsNotThereIsNoFailure) {
    auto camera = Camera();
    char fork[] = "TLX00042\\CARD0\\resource.frk\\A001.TIF";
    EXPECT_EQ(camera->Execute(reinterpret_cast<uint8_t*>(fork), sizeof fork, 5), 0u);
    char plain[] = "TLX00042\\CARD0\\A001.TIF";
    EXPECT_EQ(camera->Execute(reinterpret_cast<uint8_t*>(plain), sizeof plain, 5), 0x70000u);
}

TEST_F(CindraCameraTest, LengthsTheDescriptorOrTheDataBufferCannotCarryAreRefused) {
    auto camera = Camera();
    ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
    std::vector<uint8_t> buffer(0x10000);
    Bus().ClearTranscript();
    EXPECT_EQ(camera->Read(buffer.data(), 2, kFileId, 0xFFFFFF), 223u);
    EXPECT_EQ(camera->Read(buffer.data(), 0x1000001, kFileId, 0), 223u);
    EXPECT_EQ(camera->Write(buffer.data(), 0xFFFD, kFileId, 0), 87u);
    EXPECT_TRUE(OrbLines("E").empty()) << "nothing was sent";
}

TEST_F(CindraCameraTest, TheQuadletPadOfAWriteIsZero) {
    auto camera = Camera();
    ASSERT_EQ(camera->Open(kBigFile, kFileId), 0u);
    std::vector<uint8_t> stale(16, 0xAB);
    ASSERT_EQ(camera->Write(stale.data(), 16, kFileId, 0), 0u);
    uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Bus().ClearTranscript();
    ASSERT_EQ(camera->Write(ten, 10, kFileId, 0), 0u);
    EXPECT_EQ(OrbLines("E3"), std::vector<std::string>{"ORB E3 id 5 offset 0 length 12 size 12 out"});
    uint8_t back[12] = {};
    ASSERT_EQ(camera->Read(back, 12, kFileId, 0), 0u);
    EXPECT_EQ(back[10], 0);
    EXPECT_EQ(back[11], 0);
}

TEST_F(CindraCameraTest, ATimedOutCommandNeverTakesAnotherCommandsStatus) {
    struct Row {
        const char* what;
        FaultRule rule;
        uint32_t strays;  // statuses that answered no outstanding ORB of ours
    };
    FaultRule late = simfire::ActionOn(simfire::kOpRead, FaultAction::kDelayStatus, 1);
    late.delayMs = 30000;
    const Row rows[] = {
        {"status dropped", simfire::ActionOn(simfire::kOpRead, FaultAction::kDropStatus, 1), 0},
        {"status late", late, 1},
        {"other range id", simfire::ActionOn(simfire::kOpRead, FaultAction::kWrongRangeId, 1), 1},
        {"other ORB address", simfire::ActionOn(simfire::kOpRead, FaultAction::kWrongOrbAddress, 1), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto camera = Camera();
        ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
        Bus().AddFault(camera_, row.rule);
        uint8_t first[16] = {};
        {
            ClockDriver driver(clock_, Bus());
            EXPECT_EQ(camera->Read(first, 16, kFileId, 0), 258u);
        }
        // Whatever the camera still sends for the old ORB arrives while nothing is outstanding.
        clock_.Advance(30000);
        Bus().Pump();
        Sbp2Initiator& connection = *camera->Connection();
        ASSERT_TRUE(Eventually([&] { return connection.StrayStatuses() == row.strays; }));
        uint8_t second[16] = {};
        ASSERT_EQ(camera->Read(second, 16, kFileId, 32), 0u);
        const std::vector<uint8_t> expected = firegen::PatternBytes(4096, 1);
        EXPECT_TRUE(std::equal(second, second + 16, expected.begin() + 32));
        EXPECT_EQ(connection.StrayStatuses(), row.strays);
        camera.reset();
        Bus().Unplug(camera_);
    }
}

TEST_F(CindraCameraTest, ADuplicatedStatusNeverAnswersTheNextCommand) {
    auto camera = Camera();
    ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Bus().AddFault(camera_, simfire::ActionOn(simfire::kOpWrite, FaultAction::kDuplicateStatus, 1));
        Bus().AddFault(camera_, simfire::CameraErrorOn(simfire::kOpGet, 0x120000, 1));
        ASSERT_EQ(camera->Write(bytes, 8, kFileId, 0), 0u);
        // The camera answers this one with an error; the copy of the write's status must not.
        ASSERT_EQ(camera->Get(bytes, 4, 2), 0x120000u);
    }
}

TEST_F(CindraCameraTest, ABusResetWhileIdleLeavesTheNextCommandAlone) {
    auto camera = Camera();
    ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
    Bus().BusReset();
    ASSERT_TRUE(Eventually([&] { return camera->Connection()->ResetGeneration() == 1; }));
    Bus().ClearTranscript();
    uint8_t bytes[8];
    const uint64_t before = Now();
    EXPECT_EQ(camera->Read(bytes, 8, kFileId, 0), 0u);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(OrbLines("E2").size(), 1u);
}

TEST_F(CindraCameraTest, EventsAfterABusResetReachAnIdleHost) {
    auto camera = Camera();
    Bus().BusReset();
    ASSERT_TRUE(Eventually([&] { return camera->Connection()->ResetGeneration() == 1; }));
    Bus().ClearTranscript();
    Bus().Event(camera_, 5);
    uint8_t status[24] = {};
    ASSERT_TRUE(Eventually([&] { return camera->GetStatus(status, 24) == 0; })) << "no command was needed";
    EXPECT_EQ(Platform::LoadBig32(status), 5u);
    EXPECT_TRUE(OrbLines("E").empty());
}

TEST_F(CindraCameraTest, AFailedReconnectIsFollowedByANewLogin) {
    simfire::CameraConfig config = WithBigFile();
    FaultRule refuse;
    refuse.function = 3;
    refuse.action = FaultAction::kStatusPair;
    refuse.sbpStatus = 10;
    config.faults.push_back(refuse);
    auto camera = Camera(config);
    Bus().BusReset();
    ASSERT_TRUE(Eventually([&] { return !camera->Connection()->IsLoggedIn(); }));
    // The target still holds the old login: the initiator logs out and in again.
    uint8_t value[4] = {};
    EXPECT_EQ(camera->Get(value, 4, 2), 0u);
    EXPECT_TRUE(camera->Connection()->IsLoggedIn());
    EXPECT_EQ(Platform::LoadBig32(value), 250u);
}

// Closing a camera right after a bus reset: the LOGOUT waits for the status thread's
// RECONNECT instead of overwriting its ORB, goes once the reconnect is over, and nothing
// waits out a time-out (the fake clock stands still unless a wait would need it to move).
TEST_F(CindraCameraTest, ACameraClosedRightAfterABusResetReconnectsThenLogsOut) {
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        auto camera = Camera();
        Bus().ClearTranscript();
        const uint64_t before = Now();
        Bus().BusReset();
        std::atomic<bool> removed{false};
        std::thread closing([&] {
            camera->Remove();
            removed = true;
        });
        // Only a wrong wait needs the clock to move; then it is moved, so that the case ends.
        const bool quick = Eventually([&] { return removed.load(); });
        if (!quick) {
            ClockDriver driver(clock_, Bus());
            while (!removed.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        closing.join();
        EXPECT_TRUE(quick) << "Remove waited for a time-out";
        EXPECT_EQ(Now(), before) << "Remove took simulated time";
        EXPECT_FALSE(TargetLoggedIn()) << "the LOGOUT reached the camera";
        std::vector<std::string> management;
        for (const std::string& line : Bus().Transcript()) {
            for (const char* key : {"RECONNECT", "LOGOUT", "LOGIN"}) {
                if (line.find(key) != std::string::npos) management.push_back(key);
            }
        }
        EXPECT_EQ(management, (std::vector<std::string>{"RECONNECT", "LOGOUT"}));
        camera.reset();
        Bus().Unplug(camera_);
        ASSERT_FALSE(HasFailure());
    }
    ExpectCleanBus();
}

TEST_F(CindraCameraTest, UnsolicitedStatusesAreKeptInOrderAndAFloodIsCounted) {
    auto camera = Camera();
    Bus().Event(camera_, 4, {9, 8, 7});
    uint8_t status[24] = {};
    ASSERT_TRUE(Eventually([&] { return camera->GetStatus(status, 24) == 0; }));
    EXPECT_EQ(Platform::LoadBig32(status), 4u);
    EXPECT_EQ(status[4], 9);
    EXPECT_EQ(camera->GetStatus(status, 24), 0x1010000u);

    Bus().Flood(camera_, 300);
    Sbp2Initiator& connection = *camera->Connection();
    ASSERT_TRUE(Eventually([&] { return connection.DroppedStatuses() == 45; }));
    uint32_t delivered = 0;
    uint32_t previous = 0;
    while (camera->GetStatus(status, 24) == 0) {
        EXPECT_EQ(Platform::LoadBig32(status), 3u);
        const uint32_t code = Platform::LoadBig32(status + 4);
        if (delivered > 0) {
            EXPECT_GT(code, previous);
        }
        previous = code;
        ++delivered;
    }
    EXPECT_EQ(delivered, 255u);
}

TEST_F(CindraCameraTest, AnotherHolderOfCindraMutexMakesACommandTimeOut) {
    auto camera = Camera();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        Platform::NamedMutex mutex("CindraMutex");
        ASSERT_EQ(mutex.Lock(), 0u);
        held = true;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mutex.Unlock();
    });
    ASSERT_TRUE(Eventually([&] { return held.load(); }));
    uint8_t value[4];
    const uint64_t before = Now();
    {
        ClockDriver driver(clock_, Bus(), 50);
        EXPECT_EQ(camera->Get(value, 4, 2), 258u);
    }
    EXPECT_GE(Now() - before, 5000u);
    release = true;
    holder.join();
    EXPECT_EQ(camera->Get(value, 4, 2), 0u);
}

TEST_F(CindraCameraTest, AnUnplugDuringTheDataPhaseFailsTheCommand) {
    auto camera = Camera();
    ASSERT_EQ(camera->Open(kBigFile, kFileId), 0u);
    FaultRule unplug = simfire::ActionOn(simfire::kOpRead, FaultAction::kUnplugDuringData, 1);
    unplug.bytes = 100;
    Bus().AddFault(camera_, unplug);
    std::vector<uint8_t> buffer(0x1000, 0xEE);
    uint32_t rc = 0;
    const uint64_t before = Now();
    {
        // Only moves the clock should the command wrongly wait for a status.
        ClockDriver driver(clock_, Bus());
        rc = camera->Read(buffer.data(), 0x1000, kFileId, 0);
    }
    EXPECT_EQ(rc, Platform::fw1394::kNotConnected) << "the device's own error, not a time-out";
    EXPECT_LT(Now() - before, 20000u) << "the read's time-out was not waited out";
    EXPECT_EQ(buffer, std::vector<uint8_t>(0x1000, 0xEE));
    EXPECT_EQ(camera->Get(buffer.data(), 4, 2), Platform::fw1394::kNotConnected) << "later commands fail at once";
    camera.reset();
    ExpectCleanBus();
}

}  // namespace
