// The ASPI transport on the simulated bus: status mapping, addressing, chunking, time-outs
// and aborted requests, and a missing ASPI module.
#include <gtest/gtest.h>

#include <cstring>

#include "ScsiSimFixture.h"
#include "camera_sdk/scsi/SdkAspiTransport.h"
#include "platform/Modules.h"
#include "platform/testing/FineClock.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

using simscsi::ScsiFaultKind;
using simscsi::ScsiFaultRule;

class SdkAspiTransportTest : public ScsiSimFixture {
protected:
    // A transport addressed at the camera on adapter 0, target 2.
    std::unique_ptr<SdkAspiTransport> Transport() {
        auto transport = std::make_unique<SdkAspiTransport>();
        EXPECT_EQ(transport->HostAdapterInquiry(0), 0);
        transport->SetTargetId(2);
        return transport;
    }

    // A transport addressed at a camera whose data crosses the bus at `rate` bytes a second.
    std::unique_ptr<SdkAspiTransport> TransportAtRate(uint64_t rate) {
        AddCamera();
        Bus().SetRate(0, 2, rate);
        return Transport();
    }

    void Fail(uint8_t opcode, simscsi::ScsiFaultAction action) {
        ScsiFaultRule rule;
        rule.match.opcode = opcode;
        rule.action = action;
        Bus().AddFault(rule);
    }

    std::vector<std::pair<uint32_t, uint32_t>> ReadChunks(uint8_t opcode) {
        std::vector<std::pair<uint32_t, uint32_t>> chunks;
        for (const auto& entry : Bus().Commands(opcode)) chunks.emplace_back(entry.Lba(), entry.BlockCount());
        return chunks;
    }
};

struct MapCase {
    const char* name;
    simscsi::ScsiFaultAction action;
    int32_t expected;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class SdkAspiTransportMapping : public SdkAspiTransportTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(SdkAspiTransportMapping, GivesTheStatusOfTheTable) {
    AddCamera();
    auto transport = Transport();
    Fail(0x00, GetParam().action);
    EXPECT_EQ(transport->TestUnitReady(), GetParam().expected);
    EXPECT_EQ(transport->TestUnitReady(), 0) << "the fault lasts one command";
}

simscsi::ScsiFaultAction Check(uint8_t key) { return {ScsiFaultKind::kCheckCondition, key}; }
simscsi::ScsiFaultAction Adapter(uint8_t status) { return {ScsiFaultKind::kAdapterStatus, status}; }
simscsi::ScsiFaultAction Srb(uint8_t status) { return {ScsiFaultKind::kSrbStatus, status}; }

INSTANTIATE_TEST_SUITE_P(
    Grid, SdkAspiTransportMapping,
    ::testing::Values(MapCase{"Busy", {ScsiFaultKind::kBusy}, 0x500B}, MapCase{"NoSense", Check(0x00), 0},
                      MapCase{"Recovered", Check(0x01), 0x5015}, MapCase{"NotReady", Check(0x02), 0x5012},
                      MapCase{"Medium", Check(0x03), 0x7302}, MapCase{"Hardware", Check(0x04), 0x5013},
                      MapCase{"Illegal", Check(0x05), 0x5014}, MapCase{"UnitAttention", Check(0x06), 0x5015},
                      // Flag bits above the key (information valid, end of medium) change nothing.
                      MapCase{"IllegalWithFlag", Check(0x25), 0x5014}, MapCase{"MediumWithFlag", Check(0x23), 0x7302},
                      MapCase{"NotReadyWithFilemark", Check(0x82), 0x5012},
                      MapCase{"SelectionTimeout", Adapter(0x11), 0x11}, MapCase{"Underrun", Adapter(0x12), 0x12},
                      MapCase{"BusFree", Adapter(0x13), 0x13}, MapCase{"PhaseFailure", Adapter(0x14), 0x14},
                      MapCase{"OtherAdapterStatus", Adapter(0x1A), 0x5011}, MapCase{"Aborted", Srb(0x02), 0x02},
                      MapCase{"NoDevice", Srb(0x82), 0x82}, MapCase{"InvalidBlock", Srb(0xE0), 0xE0},
                      MapCase{"BufferTooBig", Srb(0xE6), 0x500C},
                      MapCase{"ShortData", {ScsiFaultKind::kUnderrun, 0, -1, 16}, 0x12}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

TEST_F(SdkAspiTransportTest, ChecksAdapterAndTarget) {
    {
        SdkAspiTransport noAdapters;
        EXPECT_EQ(noAdapters.IsReady(), 0);
        EXPECT_EQ(noAdapters.CheckAddress(0, 0), 0x5016);
    }
    Bus().AddAdapter("BT958 SIM");
    Bus().AddAdapter("BT958 SIM");
    SdkAspiTransport transport;
    EXPECT_EQ(transport.IsReady(), 1);
    EXPECT_EQ(transport.AdapterCount(), 2);
    EXPECT_EQ(transport.CheckAddress(1, 6), 0);
    EXPECT_EQ(transport.CheckAddress(2, 0), 0x5018);
    EXPECT_EQ(transport.CheckAddress(0, 7), 0x5019);
}

TEST_F(SdkAspiTransportTest, ReadsAndWritesInChunksOfTheMaximumTransfer) {
    AddCamera();
    auto transport = Transport();
    std::vector<uint8_t> buffer(200 * 512);
    EXPECT_EQ(transport->ReadBlocks(100, 200, 512, buffer.data()), 0);
    EXPECT_EQ(ReadChunks(0x28), (std::vector<std::pair<uint32_t, uint32_t>>{{100, 120}, {220, 80}}));
    EXPECT_EQ(transport->WriteBlocks(100, 200, 512, buffer.data()), 0);
    EXPECT_EQ(ReadChunks(0x2A), (std::vector<std::pair<uint32_t, uint32_t>>{{100, 120}, {220, 80}}));
    Bus().ClearTranscript();
    EXPECT_EQ(transport->ReadBlocks(0, 0, 512, buffer.data()), 0);
    EXPECT_EQ(transport->ReadBlocks(0, -5, 512, buffer.data()), 0);
    EXPECT_TRUE(Bus().Transcript().empty());
}

TEST_F(SdkAspiTransportTest, ATargetsDataTakesTheTimeOfItsBus) {
    AddCamera();
    auto transport = Transport();
    // 1.024 MB a second: a 512-byte block in half a millisecond.
    Bus().SetRate(0, 2, 1024000);
    std::vector<uint8_t> buffer(200 * 512);
    const uint64_t start = Now();
    EXPECT_EQ(transport->ReadBlocks(100, 200, 512, buffer.data()), 0);
    EXPECT_EQ(Now() - start, 100u) << "120 blocks in 60 ms, then 80 in 40";
    const auto reads = Bus().Commands(0x28);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[1].timeMs - reads[0].timeMs, 60u);
    const uint64_t written = Now();
    EXPECT_EQ(transport->WriteBlocks(100, 20, 512, buffer.data()), 0);
    EXPECT_EQ(Now() - written, 10u) << "data to the camera takes its time too";

    Bus().SetRate(0, 2, 0);
    const uint64_t unlimited = Now();
    EXPECT_EQ(transport->ReadBlocks(100, 200, 512, buffer.data()), 0);
    EXPECT_EQ(Now(), unlimited);
}

// A request's data takes the bus's time to the microsecond, wherever within a millisecond the
// host sends it: sleeps cut up to whole milliseconds made the 10 MB/s bus run at 8 to 10.
TEST_F(SdkAspiTransportTest, DataCrossesAtTheBusRateWhereverTheHostSendsIt) {
    constexpr uint64_t kRate = 10000000;
    auto transport = TransportAtRate(kRate);
    Platform::FineClock clock;
    Platform::ScopedClock scoped(clock);
    std::vector<uint8_t> buffer(120 * 512);
    const int32_t blocks[] = {120, 64, 8, 1};
    uint64_t bytes = 0;
    uint64_t busUs = 0;
    for (uint32_t request = 0; request < 64; ++request) {
        // The host's own time between requests, long enough for the bus to come free.
        clock.AdvanceUs(2500 + 137 * request);
        const int32_t count = blocks[request % 4];
        const uint64_t start = clock.NowUs();
        ASSERT_EQ(transport->ReadBlocks(100, count, 512, buffer.data()), 0);
        busUs += clock.NowUs() - start;
        bytes += uint64_t(count) * 512u;
    }
    const double rate = double(bytes) * 1e6 / double(busUs);
    EXPECT_NEAR(rate, double(kRate), 0.05 * double(kRate)) << bytes << " bytes in " << busUs << " us";
}

// A client that reads in pieces, one request at a time, and works 1 to 2 ms between them, as the
// SDK's copies do: the bus is idle through every pause, however short, so the run takes its
// bytes' time on the bus plus all its pauses, each request its own time to the microsecond.
TEST_F(SdkAspiTransportTest, APacedClientsReadsTakeTheirBytesOverTheRatePlusItsPauses) {
    constexpr uint64_t kRate = 3000000;
    auto transport = TransportAtRate(kRate);
    Platform::FineClock clock;
    Platform::ScopedClock scoped(clock);
    const auto busUs = [](uint64_t bytes) { return double(bytes) * 1e6 / double(kRate); };
    std::vector<uint8_t> buffer(120 * 512);
    const int32_t blocks[] = {120, 64, 8, 1};
    uint64_t bytes = 0;
    uint64_t pauses = 0;
    const uint64_t start = clock.NowUs();
    for (uint32_t request = 0; request < 64; ++request) {
        const uint64_t pause = 1000 + 15 * request;
        clock.AdvanceUs(pause);
        const uint64_t sent = clock.NowUs();
        const int32_t count = blocks[request % 4];
        ASSERT_EQ(transport->ReadBlocks(100, count, 512, buffer.data()), 0);
        EXPECT_NEAR(double(clock.NowUs() - sent), busUs(uint64_t(count) * 512u), 1.0) << count << " blocks";
        bytes += uint64_t(count) * 512u;
        pauses += pause;
    }
    const double floor = busUs(bytes) + double(pauses);
    EXPECT_GE(double(clock.NowUs() - start), floor);
    EXPECT_LE(double(clock.NowUs() - start), floor + 64.0) << "rounded up to the microsecond once a request";
}

TEST_F(SdkAspiTransportTest, SmallAdaptersGetChunksOfHalfTheSize) {
    AddCamera({}, 2, "aha1542 SIM");
    auto transport = Transport();
    EXPECT_EQ(transport->MaxTransfer(), 0x8000u);
    std::vector<uint8_t> buffer(200 * 512);
    EXPECT_EQ(transport->ReadBlocks(0, 200, 512, buffer.data()), 0);
    EXPECT_EQ(ReadChunks(0x28), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 64}, {64, 64}, {128, 64}, {192, 8}}));
}

TEST_F(SdkAspiTransportTest, VendorReadsAdvanceTheByteAddress) {
    simscsi::ScsiTargetConfig config;
    auto camera = AddCamera(config);
    camera->SetMemoryImages({hostfix::PatternFile::Bytes(0x20000, 3)});
    auto transport = Transport();
    std::vector<uint8_t> buffer(0x10000);
    EXPECT_EQ(transport->VendorRead(0x100, 0x10000, 0, buffer.data()), 0);
    const auto reads = Bus().Commands(0xED);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].dataLength, 0xF000u);
    EXPECT_EQ(reads[1].dataLength, 0x1000u);
    EXPECT_EQ(reads[1].cdb[1] << 24 | reads[1].cdb[2] << 16 | reads[1].cdb[3] << 8 | reads[1].cdb[4], 0xF100);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), camera->MemoryImages()[0].begin() + 0x100));
}

TEST_F(SdkAspiTransportTest, VerifyReportsTheFailingBlockOfAMediumError) {
    auto camera = AddCamera();
    camera->Card().SetBadSectors({5000});
    auto transport = Transport();
    uint32_t failing = 77;
    EXPECT_EQ(transport->VerifyBlocks(4000, 1024, &failing), 0x7302);
    EXPECT_EQ(failing, 5000u);
    EXPECT_EQ(transport->VerifyBlocks(0, 1024, &failing), 0);
    EXPECT_EQ(failing, 0u);
    failing = 77;
    Fail(0x2F, {ScsiFaultKind::kBusy});
    EXPECT_EQ(transport->VerifyBlocks(0, 16, &failing), 0x500B);
    EXPECT_EQ(failing, 77u);
}

TEST_F(SdkAspiTransportTest, AVendorCommandThatFindsTheCameraNotReadySaysSo) {
    AddCamera();
    auto transport = Transport();
    Fail(0xEE, Check(0x02));
    EXPECT_EQ(transport->VendorCommand(2, 0, nullptr, 0, 0), 0x5E0E);
}

TEST_F(SdkAspiTransportTest, AFinalStatusIsNotWaitedFor) {
    AddCamera();
    auto transport = Transport();
    const uint64_t before = Now();
    EXPECT_EQ(transport->TestUnitReady(), 0);
    EXPECT_EQ(Now(), before);
}

TEST_F(SdkAspiTransportTest, ALaterCompletionIsWaitedFor) {
    auto camera = AddCamera();
    camera->Card().WriteSector(7, hostfix::PatternFile::Bytes(512, 9).data());
    auto transport = Transport();
    Fail(0x28, {ScsiFaultKind::kDelay, 0, -1, 0, 300});
    std::vector<uint8_t> sector(512);
    const uint64_t before = Now();
    EXPECT_EQ(transport->ReadBlocks(7, 1, 512, sector.data()), 0);
    EXPECT_EQ(Now() - before, 300u);
    EXPECT_EQ(sector, hostfix::PatternFile::Bytes(512, 9));
}

TEST_F(SdkAspiTransportTest, ARequestThatNeverCompletesIsAbortedAfterTenSeconds) {
    AddCamera();
    auto transport = Transport();
    Fail(0x28, {ScsiFaultKind::kNeverComplete});
    std::vector<uint8_t> sector(512, 0xAB);
    const uint64_t before = Now();
    EXPECT_EQ(transport->ReadBlocks(0, 1, 512, sector.data()), 0x501A);
    EXPECT_EQ(Now() - before, 10000u);
    EXPECT_EQ(Bus().Counters().aborts, 1u);
    EXPECT_EQ(transport->TestUnitReady(), 0) << "the transport is usable after the abort";
}

TEST_F(SdkAspiTransportTest, ALateCompletionAfterTheAbortIsDiscarded) {
    auto camera = AddCamera();
    camera->Card().WriteSector(3, hostfix::PatternFile::Bytes(512, 4).data());
    auto transport = Transport();
    Fail(0x28, {ScsiFaultKind::kLateAfterAbort, 0, -1, 0, 15000});
    const uint32_t discardedBefore = Platform::aspi::Counters().lateDiscarded;
    {
        std::vector<uint8_t> sector(512, 0xAB);
        EXPECT_EQ(transport->ReadBlocks(3, 1, 512, sector.data()), 0x501A);
        EXPECT_EQ(sector, std::vector<uint8_t>(512, 0xAB));
    }
    // The device answers after all; nothing of it may reach the freed block or buffer.
    clock_.RunUntil(Now() + 10000);
    EXPECT_EQ(Bus().Counters().lateDeliveries, 1u);
    EXPECT_EQ(Platform::aspi::Counters().lateDiscarded, discardedBefore + 1);
}

TEST_F(SdkAspiTransportTest, AnInquiryThatStaysPendingGivesUpAfterTenSeconds) {
    AddCamera();
    Bus().SetInquiryPending(0, true);
    SdkAspiTransport transport;
    const uint64_t before = Now();
    EXPECT_EQ(transport.HostAdapterInquiry(0), 0x501A);
    EXPECT_GE(Now() - before, 10000u);
    EXPECT_LT(Now() - before, 10100u);
}

TEST_F(SdkAspiTransportTest, WithoutTheModuleOrAnEntryPointEveryRequestFails) {
    AddCamera();
    Platform::UnregisterBuiltinModule(Platform::aspi::kModuleName);
    {
        SdkAspiTransport transport;
        EXPECT_EQ(transport.IsReady(), 0);
        EXPECT_EQ(transport.TestUnitReady(), 0x410D);
        EXPECT_EQ(transport.HostAdapterInquiry(0), 0x410D);
    }
    Platform::RegisterBuiltinModule(Platform::aspi::kModuleName, [](const std::string& entry) -> void* {
        if (entry == Platform::aspi::kSupportEntry)
            return reinterpret_cast<void*>(&Platform::aspi::GetASPI32SupportInfo);
        return nullptr;
    });
    SdkAspiTransport transport;
    EXPECT_EQ(transport.AdapterCount(), 1);
    EXPECT_EQ(transport.IsReady(), 0);
    EXPECT_EQ(transport.TestUnitReady(), 0x410D);
}

}  // namespace
