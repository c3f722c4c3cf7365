// What goes on the wire for each command, LOGIN and LOGOUT: its own ORB slot at an address of its
// own, so that a status still on its way for one that timed out can never answer a later one; the
// descriptor as the command block has it; and a camera that no longer knows the login is logged
// in again.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClientClock.h"
#include "FireSimFixture.h"
#include "camera_sdk/fire/CindraCamera.h"
#include "camera_sdk/fire/Sbp2Initiator.h"
#include "platform/ByteOrder.h"
#include "sdk_base/status/FireStatus.h"
#include "sim/firegen/CameraFsBuilder.h"

using namespace TethrixSdk;

namespace {

using simfire::FaultAction;
using simfire::FaultRule;

class Sbp2OrbSlotsTest : public FireSimFixture {
protected:
    std::unique_ptr<CindraCamera> Camera(simfire::CameraConfig config = {}) {
        camera_ = Plug(std::move(config));
        auto camera = std::make_unique<CindraCamera>(Bus().Instance(camera_));
        EXPECT_EQ(camera->Create(OpenDevice(camera_)), 0u);
        return camera;
    }

    std::vector<std::string> Lines(const std::string& key) {
        std::vector<std::string> lines;
        for (const std::string& line : Bus().Transcript()) {
            const size_t at = line.find(key);
            if (at != std::string::npos) lines.push_back(line.substr(at));
        }
        return lines;
    }

    uint32_t camera_ = 0;
};

// A read's status comes after its 20 s time-out while a later command waits for its own answer:
// the next command (a Get), or the 16th ORB after the read, which lies in the read's slot as the
// slots wrap (a Set, whose status has no data check to give the late one away). The late status
// names the read's ORB, whose address the later ORB's is not: it is a stray status, and the later
// command waits on for its own answer. The clock moves only when the test moves it, from one point
// of the timeline to the next, each once the commands are where that point expects them.
TEST_F(Sbp2OrbSlotsTest, ALateStatusNeverAnswersALaterCommand) {
    struct Row {
        const char* what;
        uint8_t opcode;      // of the later command
        uint32_t latencyMs;  // of its answer, within its time-out
        uint32_t lateMs;     // the read's status, after the read went
        uint32_t between;    // commands between the read and the later one
        uint32_t answer;     // the later command's result
    };
    const Row rows[] = {
        {"the next command, a Get", simfire::kOpGet, 8000, 25000, 0, 0},
        {"the 16th ORB on, in the read's slot: a Set the camera refuses", simfire::kOpSet, 30000, 38000,
         Sbp2Initiator::kOrbSlots - 1, 0x220000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        simfire::CameraConfig config;
        config.opcodeLatencyMs[row.opcode] = row.latencyMs;
        auto camera = Camera(config);
        ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
        FaultRule late = simfire::ActionOn(simfire::kOpRead, FaultAction::kDelayStatus, 1);
        late.delayMs = row.lateMs;
        Bus().AddFault(camera_, late);
        if (row.answer != 0) Bus().AddFault(camera_, simfire::CameraErrorOn(row.opcode, row.answer));
        const uint64_t start = Now();
        std::atomic<uint32_t> readResult{1};
        std::thread reading([&] {
            uint8_t bytes[16] = {};
            readResult = camera->Read(bytes, 16, kFileId, 0);
        });
        // The read's status is on its way; the read gives up at 20 s.
        ASSERT_TRUE(Eventually([&] { return Bus().NextDueMs() == start + row.lateMs; }));
        clock_.Advance(20000);
        reading.join();
        ASSERT_EQ(readResult.load(), 258u);
        uint8_t value[4] = {};
        for (uint32_t orb = 0; orb < row.between; ++orb) ASSERT_EQ(camera->Get(value, 4, 2), 0u) << orb;
        Bus().ClearTranscript();
        std::atomic<uint32_t> laterResult{1};
        std::thread later(
            [&] { laterResult = row.opcode == simfire::kOpGet ? camera->Get(value, 4, 2) : camera->Set(value, 4, 2); });
        ASSERT_TRUE(Eventually([&] { return Lines("command ORB fetch").size() == 1; }));
        clock_.Advance(row.lateMs - 20000);
        Bus().Pump();
        EXPECT_TRUE(Eventually([&] { return camera->Connection()->StrayStatuses() == 1; }));
        EXPECT_EQ(laterResult.load(), 1u) << "the later command waits on";
        clock_.Advance(20000 + row.latencyMs - row.lateMs);
        Bus().Pump();
        later.join();
        EXPECT_EQ(laterResult.load(), row.answer) << "the camera's own answer";
        if (row.opcode == simfire::kOpGet) {
            EXPECT_EQ(Platform::LoadBig32(value), 250u) << "storageImagesRemaining";
        }
        EXPECT_EQ(camera->Connection()->StrayStatuses(), 1u);
        EXPECT_EQ(camera->Remove(), 0u);
        Bus().Unplug(camera_);
    }
}

// A LOGIN or LOGOUT whose status comes after its time-out, while the management ORB after it
// waits for its own status (due later): the late status names its own slot, so the next ORB
// waits on for the camera's answer to itself. The clock moves only when the test moves it.
TEST_F(Sbp2OrbSlotsTest, ALateLoginOrLogoutStatusDoesNotAnswerTheNextManagementOrb) {
    constexpr uint32_t kLogin = 0, kLogout = 7;
    struct Row {
        const char* what;
        uint32_t late;
        uint32_t next;
    };
    const Row rows[] = {
        {"a LOGIN's status during the LOGOUT after it", kLogin, kLogout},
        {"a LOGOUT's status during the LOGIN after it", kLogout, kLogin},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const uint32_t plugged = Plug();
        const uint32_t handle = OpenDevice(plugged);
        Sbp2Initiator initiator;
        ASSERT_EQ(initiator.Initialize(handle), 0u);
        if (row.late == kLogout) {
            ASSERT_EQ(initiator.Login(), 0u);
        }
        // The late status comes 3 s after its ORB (the time-out is 2 s), the next ORB's 1.5 s
        // after that ORB went, at the first one's time-out.
        for (const auto& [function, delayMs] : {std::pair{row.late, 3000u}, std::pair{row.next, 1500u}}) {
            FaultRule delay;
            delay.function = function;
            delay.action = FaultAction::kDelayStatus;
            delay.delayMs = delayMs;
            delay.times = 1;
            Bus().AddFault(plugged, delay);
        }
        auto run = [&initiator](uint32_t function) {
            if (function == kLogin) return initiator.Login();
            initiator.Logout();
            return 0u;
        };
        const uint64_t start = Now();
        Bus().ClearTranscript();
        std::thread late([&] { run(row.late); });
        ASSERT_TRUE(Eventually([&] { return Bus().NextDueMs() == start + 3000; }));
        clock_.Advance(2000);
        late.join();
        std::atomic<bool> nextDone{false};
        std::atomic<uint32_t> nextResult{1};
        std::thread next([&] {
            nextResult = run(row.next);
            nextDone = true;
        });
        ASSERT_TRUE(Eventually([&] { return Lines("management ORB at").size() == 2; }));
        clock_.Advance(1000);
        Bus().Pump();
        EXPECT_TRUE(Eventually([&] { return initiator.StrayStatuses() == 1; })) << "the late status answered nothing";
        EXPECT_FALSE(nextDone.load()) << "the next ORB waits for its own status";
        clock_.Advance(500);
        Bus().Pump();
        next.join();
        EXPECT_EQ(nextResult.load(), 0u);
        EXPECT_EQ(initiator.IsLoggedIn(), row.next == kLogin);
        EXPECT_EQ(initiator.StrayStatuses(), 1u);
        const std::vector<std::string> orbs = Lines("management ORB at");
        EXPECT_NE(orbs[0], orbs[1]) << "each in a slot of its own";
        initiator.Shutdown();
        Platform::fw1394::Close(handle);
        Bus().Unplug(plugged);
    }
}

TEST_F(Sbp2OrbSlotsTest, CommandsTakeTurnsInTheirSlotsAwayFromTheManagementOrb) {
    auto camera = Camera();
    ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
    Bus().ClearTranscript();
    uint8_t bytes[8];
    for (int i = 0; i < 3; ++i) ASSERT_EQ(camera->Read(bytes, 8, kFileId, 0), 0u);
    const std::vector<std::string> fetches = Lines("fetch");
    ASSERT_EQ(fetches.size(), 3u);
    EXPECT_NE(fetches[0], fetches[1]);
    EXPECT_NE(fetches[1], fetches[2]);
    for (const std::string& fetch : fetches) EXPECT_EQ(fetch.find(" at 60"), std::string::npos) << fetch;
    // The status thread's RECONNECT uses the management buffer, never a command's slot.
    Bus().ClearTranscript();
    Bus().BusReset();
    ASSERT_TRUE(Eventually([&] { return camera->Connection()->ResetGeneration() == 1; }));
    ASSERT_TRUE(Eventually([&] { return !Lines("RECONNECT id").empty(); }));
    ASSERT_EQ(camera->Read(bytes, 8, kFileId, 0), 0u);
    const std::vector<std::string> management = Lines("management ORB at");
    ASSERT_FALSE(management.empty());
    EXPECT_NE(management.back().find(" at 60"), std::string::npos);
}

// Reads queued behind each other go in linked ORBs (a list begins at ORB_POINTER, a DOORBELL rings
// for each link), two at a time on the camera, and each read's data lands where its caller asked. A
// command sent meanwhile, as a client's call within a copy's progress report sends one, is linked
// behind the two reads on the camera and waits for them only: it goes before the reads queued behind
// them, which the list then goes on with, and every read's result waits for its caller.
TEST_F(Sbp2OrbSlotsTest, ACommandMeanwhileWaitsForTheReadsOnTheCameraOnly) {
    constexpr uint32_t kLatencyMs = 100;
    simfire::CameraConfig config;
    config.opcodeLatencyMs[simfire::kOpRead] = kLatencyMs;
    auto camera = Camera(config);
    ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
    // From here on the clock moves only while this thread waits: the Get is on its way before the
    // first read ends. The camera's transcript stamps each ORB with the clock's ms.
    ClientClock clock(Bus(), Now());
    const Platform::ScopedClock scoped(clock);
    const std::vector<uint8_t> firmware = firegen::PatternBytes(4096, 1);
    Bus().ClearTranscript();
    constexpr uint32_t kPart = 1000;
    std::array<std::vector<uint8_t>, 4> parts;
    std::array<uint64_t, 4> tickets{};
    for (uint32_t i = 0; i < parts.size(); ++i) {
        parts[i].assign(kPart, 0xEE);
        ASSERT_EQ(camera->QueueRead(parts[i].data(), kPart, kFileId, kPart * i, &tickets[i]), 0u);
    }
    // The first at ORB_POINTER, the second linked behind it; the other two wait.
    EXPECT_EQ(Lines("command ORB fetch").size(), 1u);
    EXPECT_EQ(Lines("DOORBELL").size(), 1u);
    const uint64_t start = clock.NowMs();
    uint8_t value[4] = {};
    ASSERT_EQ(camera->Get(value, 4, 2), 0u);
    EXPECT_EQ(Platform::LoadBig32(value), 250u);
    // The camera ran the Get once the two reads had taken their time, not four.
    uint64_t getMs = 0;
    for (const std::string& line : Bus().Transcript()) {
        if (line.find("ORB E4") != std::string::npos) getMs = std::stoull(line);
    }
    EXPECT_EQ(getMs - start, 2 * kLatencyMs) << "the Get went after two reads, not four";
    for (uint32_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(camera->WaitQueuedRead(tickets[i]), 0u) << i;
        EXPECT_EQ(parts[i], std::vector<uint8_t>(firmware.begin() + kPart * i, firmware.begin() + kPart * (i + 1)));
    }
    EXPECT_EQ(Lines("DOORBELL").size(), 4u) << "one list: each ORB after the first linked";
    std::vector<std::string> orbs;
    for (const std::string& orb : Lines("ORB E")) orbs.push_back(orb.substr(0, 6));
    EXPECT_EQ(orbs, (std::vector<std::string>{"ORB E2", "ORB E2", "ORB E4", "ORB E2", "ORB E2"}));
    EXPECT_EQ(camera->Connection()->QueuedReads(), 0u);
    EXPECT_EQ(Bus().ExposedRanges(camera->GetDeviceHandle()).size(), 5u);
    EXPECT_EQ(camera->Remove(), 0u);
}

// A bus reset, or a status that never comes, while three reads are queued (two on the camera): the
// reads on the camera that it did not answer fail (0x110313 after the reset, to be sent again; 258 at
// the time-out), the read waiting behind them goes in a list of its own and is answered, the camera
// reaches none of their buffers any more, and a read queued afterwards begins a list of its own.
TEST_F(Sbp2OrbSlotsTest, AQueueCutShortFailsWhatWasNotAnsweredAndTheNextBeginsAfresh) {
    struct Row {
        const char* what;
        FaultAction action;
        std::array<uint32_t, 3> results;
    };
    const Row rows[] = {
        {"a bus reset instead of the first status",
         FaultAction::kResetBeforeStatus,
         {fire_status::kBusReset, fire_status::kBusReset, 0}},
        {"the first status never comes", FaultAction::kDropStatus, {258, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        simfire::CameraConfig config;
        config.opcodeLatencyMs[simfire::kOpRead] = 100;
        auto camera = Camera(config);
        ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
        Bus().AddFault(camera_, simfire::ActionOn(simfire::kOpRead, row.action));
        std::array<std::vector<uint8_t>, 3> parts;
        std::array<uint64_t, 3> tickets{};
        for (uint32_t i = 0; i < parts.size(); ++i) {
            parts[i].assign(16, 0);
            ASSERT_EQ(camera->QueueRead(parts[i].data(), 16, kFileId, 16 * i, &tickets[i]), 0u);
        }
        // The clock moves once all three are queued: the first read's 100 ms have not begun.
        const ClockDriver driver(clock_, Bus());
        for (uint32_t i = 0; i < parts.size(); ++i) EXPECT_EQ(camera->WaitQueuedRead(tickets[i]), row.results[i]) << i;
        EXPECT_EQ(Bus().ExposedRanges(camera->GetDeviceHandle()).size(), 5u);
        Bus().ClearTranscript();
        uint64_t ticket = 0;
        ASSERT_EQ(camera->QueueRead(parts[0].data(), 16, kFileId, 0, &ticket), 0u);
        EXPECT_EQ(camera->WaitQueuedRead(ticket), 0u);
        EXPECT_EQ(parts[0], firegen::PatternBytes(16, 1));
        EXPECT_TRUE(Lines("DOORBELL").empty()) << "the new list begins at ORB_POINTER";
        EXPECT_EQ(camera->Remove(), 0u);
        Bus().Unplug(camera_);
    }
}

// Bytes 7 to 9 carry a rounded length only when the length is not whole quadlets.
TEST_F(Sbp2OrbSlotsTest, TheDescriptorGoesAsTheCommandHasIt) {
    auto camera = Camera();
    ASSERT_EQ(camera->Open(kFirmware, kFileId), 0u);
    Bus().ClearTranscript();
    uint8_t inquiry[48];
    ASSERT_EQ(camera->Inquiry(inquiry), 0u);
    uint8_t bytes[12];
    ASSERT_EQ(camera->Read(bytes, 10, kFileId, 0), 0u);
    ASSERT_EQ(camera->Read(bytes, 12, kFileId, 0), 0u);
    EXPECT_EQ(Lines("descriptor"), (std::vector<std::string>{
                                       "descriptor 12 00 00 00 30 00 00 00 00 00 00 00",
                                       "descriptor E2 00 00 05 00 00 00 00 00 0C 00 00",
                                       "descriptor E2 00 00 05 00 00 00 00 00 0C 00 00",
                                   }));
}

TEST_F(Sbp2OrbSlotsTest, ACameraThatForgotTheLoginIsLoggedInAgain) {
    simfire::CameraConfig config;
    config.reconnectHoldMs = 0;
    FaultRule noReconnect;
    noReconnect.function = 3;
    noReconnect.action = FaultAction::kDropStatus;
    noReconnect.times = 1;
    config.faults.push_back(noReconnect);
    auto camera = Camera(config);
    // The camera logs the host out behind its back: the next command is refused, then the
    // initiator logs in and sends it again.
    Bus().WithCamera(camera_, [](simfire::SimFireCamera& c) { c.Target().ForgetLoginForTesting(); });
    uint8_t value[4] = {};
    ASSERT_EQ(camera->Get(value, 4, 2), 0u);
    EXPECT_EQ(Platform::LoadBig32(value), 250u);
    EXPECT_EQ(Lines("ORB refused").size(), 1u);
    EXPECT_EQ(Lines("LOGIN id").size(), 2u);
}

}  // namespace
