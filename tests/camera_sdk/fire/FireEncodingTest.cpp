// Command blocks, status mapping, configuration ROMs and retries, without a bus.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "camera_sdk/fire/CindraEventQueue.h"
#include "camera_sdk/fire/CindraRetryPolicy.h"
#include "camera_sdk/fire/Sbp2ConfigRom.h"
#include "camera_sdk/fire/Sbp2Status.h"
#include "camera_sdk/fire/Sbp2UnsolicitedRing.h"
#include "camera_sdk/fire/TlxCommandBlock.h"
#include "platform/ByteOrder.h"

using namespace TethrixSdk;

namespace {

using Bytes12 = std::array<uint8_t, 12>;

TEST(TlxCommandBlock, DescriptorCarriesOpcodeIdOffsetAndLengthBigEndian) {
    EXPECT_EQ(MakeTlxDescriptor(0xE2, 0x1234, 0x10, 0xFE00),
              (Bytes12{0xE2, 0, 0x12, 0x34, 0x00, 0x00, 0x10, 0x00, 0xFE, 0x00, 0, 0}));
    // Offsets and lengths keep their low 24 bits.
    EXPECT_EQ(MakeTlxDescriptor(0xE3, 1, 0x1ABCDEF, 0x2000001),
              (Bytes12{0xE3, 0, 0, 1, 0xAB, 0xCD, 0xEF, 0x00, 0x00, 0x01, 0, 0}));
    EXPECT_EQ(MakeInquiryDescriptor(), (Bytes12{0x12, 0, 0, 0, 48, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TlxCommandBlock, BlocksCarryTheirDirectionAndTimeOut) {
    struct Row {
        uint8_t opcode;
        uint32_t direction;
        uint32_t timeout;
    };
    const Row rows[] = {{kOpOpen, kToCamera, 10000},    {kOpClose, kToCamera, 10000},
                        {kOpRead, kFromCamera, 20000},  {kOpWrite, kToCamera, 30000},
                        {kOpGet, kFromCamera, 10000},   {kOpSet, kToCamera, 45000},
                        {kOpExecute, kToCamera, 60000}, {kOpExecuteAsync, kToCamera, 60000}};
    uint8_t buffer[8] = {};
    for (const Row& row : rows) {
        const TlxCommandBlock block = MakeTlxCommand(row.opcode, 7, buffer, 8, 4);
        EXPECT_EQ(block.signature, 0x544C5831u);
        EXPECT_EQ(block.version, 3u);
        EXPECT_EQ(block.command, row.opcode);
        EXPECT_EQ(block.direction, row.direction) << int(row.opcode);
        EXPECT_EQ(block.timeoutMs, row.timeout) << int(row.opcode);
        EXPECT_EQ(block.DescriptorLength(), 8u);
    }
    uint8_t inquiry[48];
    const TlxCommandBlock block = MakeInquiryCommand(inquiry);
    EXPECT_EQ(block.command, 2u);
    EXPECT_EQ(block.direction, uint32_t(kFromCamera));
    EXPECT_EQ(block.length, 48u);
    EXPECT_EQ(block.timeoutMs, 10000u);
}

TEST(Sbp2Status, MapsRespAndSbpStatusToResults) {
    struct Row {
        uint32_t resp;
        uint32_t sbpStatus;
        uint32_t q2;
        uint32_t result;
    };
    // clang-format off
    const Row rows[] = {
        {0, 0, 0x50000, 0},          {0, 11, 0, 0},
        {0, 1, 0, 0x110314},         {0, 6, 0, 0x110319},
        {0, 8, 0, 0x11031A},         {0, 10, 0, 0x11031C},
        {0, 12, 0, 0x11031D},        {0, 7, 0x70000, 0x70000},
        {0, 0xFF, 0x50000, 0x50000}, {0, 13, 0x11021A, 0x110325},
        {0, 0xFF, 0, 0},             {1, 4, 0, 0x110325},
        {1, 12, 0, 0x11031F},        {1, 13, 0, 0x110326},
        {1, 15, 0, 0x110327},        {1, 16, 0, 0x110328},
        // clang-format on
        // A transport failure with an unlisted detail is still a failure.
        {1, 2, 0, 0x110325},
        {1, 0, 0, 0x110325},
        {2, 0, 0, 0x110320},
        {3, 0xFF, 0, 0x110321},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MapSbp2Status(row.resp, row.sbpStatus, row.q2), row.result)
            << "resp " << row.resp << " sbp_status " << row.sbpStatus << " q2 " << std::hex << row.q2;
    }
}

TEST(Sbp2Status, DecodesTheWireBlockAndKnowsItsOrb) {
    std::array<uint8_t, 32> wire{};
    Platform::StoreBig32(&wire[0], 0x80FF0000u | 0x1234u);  // unsolicited, resp 0, sbp 0xFF
    Platform::StoreBig32(&wire[4], 96);
    Platform::StoreBig32(&wire[8], 0x00000005);
    Platform::StoreBig32(&wire[28], 0xA1B2C3D4);
    const Sbp2Status status = Sbp2Status::FromWire(wire.data());
    EXPECT_TRUE(status.IsUnsolicited());
    EXPECT_EQ(status.SbpStatus(), 0xFFu);
    EXPECT_TRUE(status.BelongsTo(0x1234));
    EXPECT_FALSE(status.BelongsTo(0x1235));
    const std::array<uint8_t, 24> payload = status.Payload();
    EXPECT_EQ(payload[3], 5);
    EXPECT_EQ(payload[20], 0xA1);
    EXPECT_EQ(payload[23], 0xD4);
}

std::array<uint8_t, 108> Rom(std::vector<std::pair<int, uint32_t>> quadlets) {
    std::array<uint8_t, 108> rom{};
    for (const auto& [index, value] : quadlets) Platform::StoreBig32(&rom[4 * index], value);
    return rom;
}

TEST(Sbp2ConfigRom, FindsTheManagementAgentThroughTheUnitDirectory) {
    EXPECT_EQ(FindManagementAgent(Rom({{6, 0xD1000008}, {12, 0x54004000}}).data()), 0xF0010000u);
    struct Refusal {
        const char* what;
        std::vector<std::pair<int, uint32_t>> quadlets;
    };
    const Refusal refusals[] = {
        {"unit directory key in the last quadlet", {{26, 0xD1000008}, {12, 0x54004000}}},
        {"no unit directory key", {{12, 0x54004000}}},
        {"unit directory beyond the ROM", {{6, 0xD100001B}, {12, 0x54004000}}},
        {"no agent key", {{6, 0xD1000008}}},
        {"agent key before the directory", {{6, 0xD1000008}, {7, 0x54004000}}},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_FALSE(FindManagementAgent(Rom(refusal.quadlets).data()).has_value()) << refusal.what;
    }
}

// The pauses a command sees for a run of results; the last result ends it.
std::vector<uint32_t> Pauses(std::vector<uint32_t> results, int* attempts) {
    CindraRetryPolicy policy;
    std::vector<uint32_t> pauses;
    for (uint32_t result : results) {
        const std::optional<uint32_t> pause = policy.After(result);
        if (!pause) break;
        pauses.push_back(*pause);
    }
    *attempts = policy.Attempts();
    return pauses;
}

TEST(CindraRetryPolicy, RetriesTransientResultsAfterTheirPause) {
    struct Row {
        std::vector<uint32_t> results;
        std::vector<uint32_t> pauses;
        int attempts;
    };
    const uint32_t busy = 0x50000;
    const Row rows[] = {
        {{0}, {}, 1},
        {{0x70000}, {}, 1},
        {{busy, busy, busy, busy, busy, busy}, {500, 500, 500, 500}, 5},
        // clang-format off
        {{0xD0000, 0}, {250}, 2},
        {{0x5701, 0x110313, 0x110325, 0x110326, 0}, {500, 500, 500, 500}, 5},
        {{0x110328, 0x110328}, {250}, 2},
        {{0x50000, 0x110328, 0x50000}, {500, 250}, 3},
        // clang-format on
        {{258}, {}, 1},
    };
    for (const Row& row : rows) {
        int attempts = 0;
        EXPECT_EQ(Pauses(row.results, &attempts), row.pauses);
        EXPECT_EQ(attempts, row.attempts);
    }
}

TEST(Sbp2UnsolicitedRing, AFloodKeepsTheFirst255InOrderAndCountsTheRest) {
    Sbp2UnsolicitedRing ring;
    for (uint32_t i = 0; i < 300; ++i) {
        Sbp2UnsolicitedRing::Record record{};
        Platform::StoreBig32(record.data(), i);
        ring.Put(record);
    }
    EXPECT_EQ(ring.Dropped(), 45u);
    for (uint32_t i = 0; i < 255; ++i) {
        const auto record = ring.Take();
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(Platform::LoadBig32(record->data()), i);
    }
    EXPECT_FALSE(ring.Take().has_value());
}

TEST(CindraEventQueue, ElevenUndeliveredEventsAreAllKept) {
    CindraEventQueue queue;
    for (uint32_t i = 1; i <= 11; ++i) queue.Push({i, kCindraCameraAdded});
    for (uint32_t i = 1; i <= 11; ++i) {
        const auto event = queue.Pop();
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->device, i);
    }
    EXPECT_FALSE(queue.Pop().has_value());
}

}  // namespace
