#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BareSbp2Host.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/FineClock.h"
#include "sim/fire/ScopedSimFireBus.h"
#include "sim/firegen/CameraFsBuilder.h"

using namespace simfire;
using Platform::fw1394::kNotConnected;

namespace {

class Sbp2TargetTest : public ::testing::Test {
protected:
    Sbp2TargetTest() : scoped_(clock_) {}

    uint32_t Plug(CameraConfig config = {}) { return sim_->Plug(std::move(config)); }

    Platform::FakeClock clock_{1000};
    Platform::ScopedClock scoped_;
    ScopedSimFireBus sim_;
};

uint32_t Xor(const uint8_t* data, uint32_t bytes) {
    uint32_t x = 0;
    for (uint32_t i = 0; i + 4 <= bytes; i += 4) x ^= Be32(data + i);
    return x;
}

TEST_F(Sbp2TargetTest, LoginAnswersWithAgentAndAStatusNamingTheOrb) {
    const uint32_t cam = Plug();
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_EQ(host.OpenError(), 0u);
    EXPECT_EQ(host.ManagementAgent(), 0xFFFFF0010000ull);
    auto status = host.Login();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Resp(), 0u);
    EXPECT_EQ(status->Sbp(), 0u);
    EXPECT_EQ(status->q[0] & 0xFFFF, BareSbp2Host::kRangeId);
    EXPECT_EQ(status->q[1], BareSbp2Host::kOrb);
    EXPECT_NE(host.LoginId(), 0u);
    EXPECT_EQ(host.CommandAgent(), 0xFFFFF0020000ull);
    // A second exclusive login is refused; a logout ends the first.
    BareSbp2Host second(sim_.Bus(), cam, 0x0043);
    auto refused = second.Login();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Sbp(), 4u);
    auto logout = host.Logout();
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->Sbp(), 0u);
    EXPECT_EQ(second.Login()->Sbp(), 0u);
}

TEST_F(Sbp2TargetTest, RomVariantsMoveOrHideTheManagementAgent) {
    struct Row {
        firegen::ConfigRomBuilder rom;
        uint64_t agent;
    };
    std::vector<Row> rows = {
        {firegen::ConfigRomBuilder(), 0xFFFFF0010000ull},
        {firegen::ConfigRomBuilder().AgentOffset(0x100), 0xFFFFF0000400ull},
        {firegen::ConfigRomBuilder().WithoutAgent(), 0},
        {firegen::ConfigRomBuilder().AgentAt(3), 0},  // before the unit directory's index
    };
    for (auto& row : rows) {
        CameraConfig config;
        config.rom = row.rom;
        BareSbp2Host host(sim_.Bus(), Plug(config));
        EXPECT_EQ(host.ManagementAgent(), row.agent);
    }
    const auto q = firegen::ConfigRomBuilder().UnitDirectoryAt(26).Quadlets();
    EXPECT_EQ(q[26] >> 24, 0xD1u);
    EXPECT_NE(q[6] >> 24, 0xD1u);
}

TEST_F(Sbp2TargetTest, ReadsCarryTheDataCheckOverTheRoundedLength) {
    const uint32_t cam = Plug();
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    const auto inquiry = InquiryDescriptor(10);
    std::vector<uint8_t> in;
    auto status = host.Command(inquiry.data(), {}, 12, true, &in);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Sbp(), 0u);
    EXPECT_EQ(status->q[3], 1u);
    EXPECT_EQ(status->q[2], Xor(in.data(), 12));
    EXPECT_EQ(status->q[1], BareSbp2Host::kOrb);
}

TEST_F(Sbp2TargetTest, UnsolicitedStatusesWaitUntilArmedAndEachWriteArmsOne) {
    const uint32_t cam = Plug();
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    sim_->Event(cam, 4);
    sim_->Event(cam, 5);
    EXPECT_FALSE(host.TakeStatus());
    ASSERT_EQ(host.WriteRegister(0x14, 0), 0u);
    auto first = host.TakeStatus();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Unsolicited());
    EXPECT_EQ(first->q[2], 4u);
    EXPECT_FALSE(host.TakeStatus());
    ASSERT_EQ(host.WriteRegister(0x14, 0), 0u);
    auto second = host.TakeStatus();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->q[2], 5u);
    // +0x100 records its value; an unknown register is refused.
    EXPECT_EQ(host.WriteRegister(0x100, 5000), 0u);
    sim_->WithCamera(cam, [](SimFireCamera& c) { EXPECT_EQ(c.Target().RecordedValue(), 5000u); });
    EXPECT_EQ(host.WriteRegister(0x40, 1), 1117u);
}

TEST_F(Sbp2TargetTest, ABusResetDropsTheOrbInFlightAndHoldsTheLogin) {
    CameraConfig config;
    config.opcodeLatencyMs[0x12] = 100;
    config.reconnectHoldMs = 1000;
    const uint32_t cam = Plug(config);
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    sim_->Event(cam, 3);
    ASSERT_EQ(host.WriteRegister(0x14, 0), 0u);  // armed, and the event is delivered at once
    ASSERT_TRUE(host.TakeStatus());
    const auto inquiry = InquiryDescriptor(48);
    ASSERT_EQ(host.SendCommand(inquiry.data(), {}, 48, true), 0u);
    sim_->BusReset();
    clock_.Advance(200);
    sim_->Pump();
    EXPECT_FALSE(host.TakeStatus());  // the ORB got no status
    auto again = host.Reconnect();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Sbp(), 0u);
    // After a reset the hold runs out without a reconnect: the login is gone.
    sim_->BusReset();
    clock_.Advance(1500);
    auto late = host.Reconnect();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->Sbp(), 10u);
}

TEST_F(Sbp2TargetTest, FaultScriptsShapeTheStatusThenTheCameraRecovers) {
    const auto inquiry = InquiryDescriptor(48);
    struct Row {
        const char* name;
        FaultRule rule;
        std::function<void(const std::optional<HostStatus>&, const std::vector<uint8_t>&)> check;
    };
    auto rule = [](FaultAction action, uint32_t bytes = 0, uint32_t code = 0) {
        FaultRule r = ActionOn(0x12, action);
        r.bytes = bytes;
        r.code = code;
        return r;
    };
    std::vector<Row> rows = {
        {"camera error", CameraErrorOn(0x12, 0x50000),
         [](auto& s, auto&) {
             ASSERT_TRUE(s);
             EXPECT_EQ(s->Sbp(), 0xFFu);
             EXPECT_EQ(s->q[2], 0x50000u);
         }},
        {"dropped", rule(FaultAction::kDropStatus), [](auto& s, auto&) { EXPECT_FALSE(s); }},
        {"wrong ORB", rule(FaultAction::kWrongOrbAddress),
         [](auto& s, auto&) {
             ASSERT_TRUE(s);
             EXPECT_NE(s->q[1], BareSbp2Host::kOrb);
         }},
        {"wrong range", rule(FaultAction::kWrongRangeId),
         [](auto& s, auto&) {
             ASSERT_TRUE(s);
             EXPECT_NE(s->q[0] & 0xFFFF, BareSbp2Host::kRangeId);
         }},
        {"bad check", rule(FaultAction::kCorruptXor),
         [](auto& s, auto& in) {
             ASSERT_TRUE(s);
             EXPECT_NE(s->q[2], Xor(in.data(), 48));
         }},
        {"short data", rule(FaultAction::kShortData, 8),
         [](auto& s, auto& in) {
             ASSERT_TRUE(s);
             EXPECT_NE(s->q[2], Xor(in.data(), 48));  // the host sees stale bytes after 8
             EXPECT_EQ(in[20], 0u);
         }},
        {"pair",
         [] {
             FaultRule r = ActionOn(0x12, FaultAction::kStatusPair);
             r.resp = 1;
             r.sbpStatus = 16;
             return r;
         }(),
         [](auto& s, auto&) {
             ASSERT_TRUE(s);
             EXPECT_EQ(s->Resp(), 1u);
             EXPECT_EQ(s->Sbp(), 16u);
         }},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        CameraConfig config;
        config.faults = {row.rule};
        BareSbp2Host host(sim_.Bus(), Plug(config));
        ASSERT_TRUE(host.Login());
        std::vector<uint8_t> in;
        row.check(host.Command(inquiry.data(), {}, 48, true, &in), in);
        std::vector<uint8_t> again;
        auto normal = host.Command(inquiry.data(), {}, 48, true, &again);
        ASSERT_TRUE(normal);
        EXPECT_EQ(normal->Sbp(), 0u);
        EXPECT_EQ(normal->q[1], BareSbp2Host::kOrb);
        EXPECT_EQ(normal->q[2], Xor(again.data(), 48));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&again[16])), "TLXB2C");
    }
}

TEST_F(Sbp2TargetTest, ADelayedStatusComesLateAndOnlyOnce) {
    CameraConfig config;
    FaultRule late = ActionOn(0x12, FaultAction::kDelayStatus);
    late.delayMs = 6000;
    config.faults = {late};
    BareSbp2Host host(sim_.Bus(), Plug(config));
    ASSERT_TRUE(host.Login());
    const auto inquiry = InquiryDescriptor(48);
    EXPECT_FALSE(host.Command(inquiry.data(), {}, 48, true));
    EXPECT_EQ(sim_->NextDueMs(), 7000u);
    clock_.Advance(5999);
    sim_->Pump();
    EXPECT_FALSE(host.TakeStatus());
    clock_.Advance(1);
    sim_->Pump();
    auto status = host.TakeStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->q[1], BareSbp2Host::kOrb);
    EXPECT_FALSE(host.TakeStatus());
}

TEST_F(Sbp2TargetTest, UnplugDuringTheDataPhaseFailsThePendingStatusRead) {
    CameraConfig config;
    FaultRule unplug = ActionOn(0xE2, FaultAction::kUnplugDuringData);
    unplug.bytes = 16;
    config.faults = {unplug};
    const uint32_t cam = Plug(config);
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    const std::string path = "TLX00042\\FIRMWARE\\FW0302.BIN";
    std::vector<uint8_t> name(path.begin(), path.end());
    name.push_back(0);
    const auto open = Descriptor(0xE0, 1, 0, uint32_t(name.size()));
    ASSERT_EQ(host.Command(open.data(), name, uint32_t(name.size() + 3) & ~3u, false)->Sbp(), 0u);
    const auto read = Descriptor(0xE2, 1, 0, 64);
    EXPECT_FALSE(host.Command(read.data(), {}, 64, true));
    EXPECT_EQ(Platform::fw1394::GetResult(host.Handle(), host.FifoRequest(), false, nullptr), kNotConnected);
    EXPECT_TRUE(sim_->Cameras().empty());
    EXPECT_EQ(sim_->Counters().pendingRequests, 0u);
}

TEST_F(Sbp2TargetTest, ResetCommandResetsTheBusOrReturnsAsANewInstance) {
    const auto reset = Descriptor(0xE6, 10, 0, 4);
    {
        const uint32_t cam = Plug();
        BareSbp2Host host(sim_.Bus(), cam);
        ASSERT_TRUE(host.Login());
        const uint32_t before = sim_->Counters().busResets;
        EXPECT_EQ(host.Command(reset.data(), {1, 0, 0, 0}, 4, false)->Sbp(), 0u);
        EXPECT_EQ(sim_->Counters().busResets, before + 1);
    }
    CameraConfig config;
    config.reset = ResetBehaviour::kLeaveAndReturn;
    config.returnMs = 800;
    const uint32_t cam = Plug(config);
    const uint32_t instance = sim_->Instance(cam);
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    EXPECT_EQ(host.Command(reset.data(), {1, 0, 0, 0}, 4, false)->Sbp(), 0u);
    EXPECT_EQ(sim_->Instance(cam), 0u);
    clock_.Advance(800);
    sim_->Pump();
    const auto cameras = sim_->Cameras();
    ASSERT_FALSE(cameras.empty());
    EXPECT_GT(sim_->Instance(cameras.back()), instance);
}

TEST_F(Sbp2TargetTest, HostLatencyLeavesTransfersPendingUntilTheClockGetsThere) {
    const uint32_t cam = Plug();
    sim_->SetHostLatencyMs(20);
    Platform::fw1394::Handle h = 0;
    ASSERT_EQ(Platform::fw1394::Open(sim_->DevicePath(cam), &h), 0u);
    uint8_t rom[108] = {};
    Platform::fw1394::Request read, write, doomed;
    ASSERT_EQ(Platform::fw1394::Read(h, 0xFFFFF0000400ull, rom, sizeof rom, read), Platform::fw1394::kPending);
    const uint8_t quad[4] = {};
    ASSERT_EQ(Platform::fw1394::Write(h, 0xFFFFF0020040ull, quad, 4, write), Platform::fw1394::kPending);
    EXPECT_EQ(sim_->Counters().pendingRequests, 2u);
    clock_.Advance(19);
    sim_->Pump();
    EXPECT_TRUE(read.IsPending());
    clock_.Advance(1);
    sim_->Pump();
    uint32_t bytes = 0;
    EXPECT_EQ(Platform::fw1394::GetResult(h, read, false, &bytes), 0u);
    EXPECT_EQ(bytes, 108u);
    EXPECT_EQ(rom[24], 0xD1);
    EXPECT_EQ(Platform::fw1394::GetResult(h, write, false, nullptr), 1117u);  // no such register
    // A transfer still on its way when the camera leaves fails with 1167.
    ASSERT_EQ(Platform::fw1394::Read(h, 0xFFFFF0000400ull, rom, 4, doomed), Platform::fw1394::kPending);
    sim_->Unplug(cam);
    EXPECT_EQ(Platform::fw1394::GetResult(h, doomed, false, nullptr), kNotConnected);
    Platform::fw1394::Close(h);
}

TEST_F(Sbp2TargetTest, TheLinkThreadRunsDueWorkWithoutPumps) {
    CameraConfig config;
    config.opcodeLatencyMs[0x12] = 300;
    const uint32_t cam = Plug(config);
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    sim_->SetInlinePumping(false);
    sim_->StartLinkThread();
    const auto inquiry = InquiryDescriptor(48);
    const uint64_t sent = clock_.NowMs();
    ASSERT_EQ(host.SendCommand(inquiry.data(), {}, 48, true), 0u);
    // The link fetches the ORB at once; the answer is due the opcode's latency later.
    for (int i = 0; i < 2000 && sim_->NextDueMs() != sent + 300; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(sim_->NextDueMs(), sent + 300);
    EXPECT_FALSE(host.TakeStatus());
    clock_.Advance(300);
    std::optional<HostStatus> status;
    for (int i = 0; i < 2000 && !status; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = host.TakeStatus();
    }
    sim_->StopLinkThread();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Sbp(), 0u);
}

// A bare host on a test clock in microseconds: it sends one command at a time, each `hostUs`
// after the last one's status, and the bus runs until its status comes.
class PacedHost {
public:
    PacedHost(ScopedSimFireBus& sim, Platform::FineClock& clock, uint32_t camera)
        : sim_(sim), clock_(clock), host_(sim.Bus(), camera) {}

    bool Login() { return host_.Login().has_value(); }
    // The command's status (none when the bus ran dry first).
    std::optional<HostStatus> Command(const std::array<uint8_t, 12>& descriptor, const std::vector<uint8_t>& out,
                                      uint32_t size, uint64_t hostUs) {
        clock_.AdvanceUs(hostUs);
        if (host_.SendCommand(descriptor.data(), out, size, out.empty()) != 0) return std::nullopt;
        std::optional<HostStatus> status;
        while (!(status = host_.TakeStatus())) {
            const uint64_t due = sim_->NextDueUs();
            if (due == std::numeric_limits<uint64_t>::max()) return std::nullopt;
            clock_.AdvanceToUs(due);
            sim_->Pump();
        }
        return status;
    }

private:
    ScopedSimFireBus& sim_;
    Platform::FineClock& clock_;
    BareSbp2Host host_;
};

// The microseconds `bytes` take on a bus of `rate` bytes a second.
double BusUs(uint64_t bytes, uint64_t rate) { return double(bytes) * 1e6 / double(rate); }

// The data of each command takes the bus's time to the microsecond, wherever within a
// millisecond the host sends it: delays cut to whole milliseconds made single commands take
// up to a millisecond more or less than their data needs, and the 40 MB/s bus ran at about 33.
// A run of commands takes the time of their data and, on top, the host's time between them: the
// bus is idle until the next command comes, however soon that is.
TEST_F(Sbp2TargetTest, DataCrossesAtTheBusRateWhereverTheHostSendsIt) {
    constexpr uint64_t kRate = 40000000;
    Platform::FineClock clock;
    Platform::ScopedClock fine(clock);
    CameraConfig config;
    config.bytesPerSecond = kRate;
    PacedHost host(sim_, clock, Plug(config));
    ASSERT_TRUE(host.Login());
    const auto inquiry = InquiryDescriptor(48);
    const uint32_t sizes[] = {0xFE00, 37376, 4096, 512};
    for (const uint64_t hostUs : {2500u, 150u}) {
        SCOPED_TRACE(hostUs);
        uint64_t bytes = 0;
        uint64_t pauses = 0;
        const uint64_t start = clock.NowUs();
        for (uint32_t command = 0; command < 64; ++command) {
            const uint32_t size = sizes[command % 4];
            const uint64_t pause = hostUs + 137 * command;
            const uint64_t sent = clock.NowUs() + pause;
            const std::optional<HostStatus> status = host.Command(inquiry, {}, size, pause);
            ASSERT_TRUE(status) << "no status comes";
            EXPECT_EQ(status->Sbp(), 0u);
            EXPECT_NEAR(double(clock.NowUs() - sent), BusUs(size, kRate), 1.0) << size << " bytes";
            bytes += size;
            pauses += pause;
        }
        EXPECT_NEAR(double(clock.NowUs() - start), BusUs(bytes, kRate) + double(pauses), 64.0);
    }
}

// A client that copies a file in pieces, pausing between them (100 us, and 10 ms after every
// eighth, as a busy machine does): with one command at a time, the bus is idle through every
// pause, so the copy takes its bytes' time on the bus plus all its pauses. The camera may read
// its card meanwhile, but that brings no data across the bus sooner.
TEST_F(Sbp2TargetTest, APacedClientsCopyTakesItsBytesOverTheRatePlusItsPauses) {
    constexpr uint64_t kRate = 40000000;
    constexpr uint32_t kPiece = 0xFE00;
    constexpr uint32_t kPieces = 64;
    Platform::FineClock clock;
    Platform::ScopedClock fine(clock);
    CameraConfig config;
    config.bytesPerSecond = kRate;
    config.tree =
        firegen::CameraFsBuilder::Typical().File("CARD0\\BIG.TIF", firegen::PatternBytes(kPiece * kPieces, 3)).Build();
    PacedHost host(sim_, clock, Plug(config));
    ASSERT_TRUE(host.Login());
    const std::string path = "TLX00042\\CARD0\\BIG.TIF";
    std::vector<uint8_t> name(path.begin(), path.end());
    name.resize((name.size() + 4) & ~size_t(3), 0);
    ASSERT_TRUE(host.Command(Descriptor(0xE0, 1, 0, uint32_t(path.size() + 1)), name, uint32_t(name.size()), 0));
    const uint64_t start = clock.NowUs();
    uint64_t pauses = 0;
    for (uint32_t piece = 0; piece < kPieces; ++piece) {
        const uint64_t pause = piece % 8 == 0 && piece != 0 ? 10000 : 100;
        const std::optional<HostStatus> status =
            host.Command(Descriptor(0xE2, 1, piece * kPiece, kPiece), {}, kPiece, pause);
        ASSERT_TRUE(status) << "no status comes";
        EXPECT_EQ(status->Sbp(), 0u);
        pauses += pause;
    }
    const double floor = BusUs(uint64_t{kPiece} * kPieces, kRate) + double(pauses);
    EXPECT_GE(double(clock.NowUs() - start), floor);
    EXPECT_LE(double(clock.NowUs() - start), floor + kPieces) << "at the bus's rate, to the microsecond";
}

// 48 bytes of INQUIRY data at 3600 bytes a second take 13 1/3 ms each, from when the host sends
// the command. This host looks for statuses once a millisecond, so it sends each next command at
// the next whole millisecond: the bus stays idle for the parts of a millisecond in between.
TEST_F(Sbp2TargetTest, DataTakesTheTimeOfTheBusFromWhenTheHostSendsIt) {
    CameraConfig config;
    config.bytesPerSecond = 3600;
    const uint32_t cam = Plug(config);
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    const auto inquiry = InquiryDescriptor(48);
    const uint64_t start = clock_.NowMs();
    std::vector<uint64_t> answered;
    for (int command = 0; command < 6; ++command) {
        ASSERT_EQ(host.SendCommand(inquiry.data(), {}, 48, true), 0u);
        std::optional<HostStatus> status;
        for (int ms = 0; ms < 100 && !(status = host.TakeStatus()); ++ms) {
            clock_.Advance(1);
            sim_->Pump();
        }
        ASSERT_TRUE(status);
        EXPECT_EQ(status->Sbp(), 0u);
        answered.push_back(clock_.NowMs() - start);
    }
    EXPECT_EQ(answered.front(), 14u) << "the first command's data, to the next whole millisecond";
    EXPECT_EQ(answered.back(), 84u) << "each command's 13 1/3 ms from its own start";

    // Without a speed the data moves at once.
    BareSbp2Host other(sim_.Bus(), Plug());
    ASSERT_TRUE(other.Login());
    const uint64_t before = clock_.NowMs();
    ASSERT_TRUE(other.Command(inquiry.data(), {}, 48, true));
    EXPECT_EQ(clock_.NowMs(), before);
}
}  // namespace
