// Device faults during a copy from the camera's card, on the simulator's virtual clock: each
// gives its status, and a copy that fails leaves no file on the computer.
#include <gtest/gtest.h>

#include "ScsiCameraFixture.h"

using namespace TethrixSdk;

namespace {

using simscsi::ScsiFaultKind;

struct FaultCase {
    const char* name;
    int opcode;  // -1: no scripted fault
    uint32_t occurrence;
    simscsi::ScsiFaultAction action;
    int32_t status;
    uint64_t minimumMs = 0;           // virtual time the copy takes at least
    int64_t badSector = -1;           // a bad sector this far into the file's data
    uint64_t maximumMs = UINT64_MAX;  // virtual time the copy takes at most
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ScsiFaultTable : public ScsiCameraFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ScsiFaultTable, GivesItsStatusAndNoPartialFile) {
    const FaultCase& c = GetParam();
    auto camera = CameraWithCard({File("IMG00001.TIF", 300000, 1, At(1))});
    SdkSourceDescriptor& source = OpenCamera();
    if (c.opcode >= 0) {
        simscsi::ScsiFaultRule rule;
        rule.match.opcode = c.opcode;
        rule.match.occurrence = c.occurrence;
        rule.action = c.action;
        Bus().AddFault(rule);
    }
    if (c.badSector >= 0) {
        const uint64_t first = layout_.ClusterSector(layout_.File("IMG00001.TIF")->clusters[0]);
        camera->Card().SetBadSectors({first + uint64_t(c.badSector)});
    }
    const uint64_t before = Now();
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, host_.Path().c_str(), nullptr, 1), c.status);
    EXPECT_GE(Now() - before, c.minimumMs);
    EXPECT_LE(Now() - before, c.maximumMs);
    if (c.status == 0) {
        EXPECT_EQ(host_.Read("IMG00001.TIF"), hostfix::PatternFile::Bytes(300000, 1));
    } else {
        EXPECT_TRUE(host_.Names().empty());
    }
}

simscsi::ScsiFaultAction Action(ScsiFaultKind kind, uint8_t value = 0, uint32_t delayMs = 0) {
    simscsi::ScsiFaultAction action;
    action.kind = kind;
    action.value = value;
    action.delayMs = delayMs;
    action.residual = 512;
    return action;
}

INSTANTIATE_TEST_SUITE_P(
    Copy, ScsiFaultTable,
    ::testing::Values(
        FaultCase{"Clean", -1, 0, {}, 0}, FaultCase{"Busy", 0x28, 2, Action(ScsiFaultKind::kBusy), 0x500B},
        FaultCase{"MediumErrorWithFlags", 0x28, 2, Action(ScsiFaultKind::kCheckCondition, 0x23), 0x7302},
        FaultCase{"IllegalRequestWithFlags", 0x28, 2, Action(ScsiFaultKind::kCheckCondition, 0x25), 0x5014},
        FaultCase{"NotReady", 0x28, 3, Action(ScsiFaultKind::kCheckCondition, 0x02), 0x5012},
        FaultCase{"HardwareError", 0x28, 2, Action(ScsiFaultKind::kCheckCondition, 0x04), 0x5013},
        FaultCase{"UnexpectedBusFree", 0x28, 2, Action(ScsiFaultKind::kAdapterStatus, 0x13), 0x13},
        FaultCase{"UnknownAdapterStatus", 0x28, 2, Action(ScsiFaultKind::kAdapterStatus, 0x55), 0x5011},
        FaultCase{"NoDevice", 0x28, 2, Action(ScsiFaultKind::kSrbStatus, 0x82), 0x82},
        FaultCase{"BufferTooBig", 0x28, 2, Action(ScsiFaultKind::kSrbStatus, 0xE6), 0x500C},
        FaultCase{"Underrun", 0x28, 2, Action(ScsiFaultKind::kUnderrun), 0x12},
        FaultCase{"NeverCompletes", 0x28, 2, Action(ScsiFaultKind::kNeverComplete), 0x501A, 10000},
        FaultCase{"LateAfterAbort", 0x28, 2, Action(ScsiFaultKind::kLateAfterAbort, 0, 25000), 0x501A, 10000},
        FaultCase{"SlowButInTime", 0x28, 2, Action(ScsiFaultKind::kDelay, 0, 9000), 0, 9000},
        FaultCase{"BadSectorMidFile", -1, 0, {}, 0x7302, 0, 300},
        // A camera that left the bus is not waited for: the copy ends at once.
        FaultCase{"RemovedMidCopy", 0x28, 2, Action(ScsiFaultKind::kRemoveTarget), 0x11, 0, -1, 1000},
        FaultCase{"RemovedAtTheHandshake", 0xEF, 1, Action(ScsiFaultKind::kRemoveTarget), 0x11, 0, -1, 1000},
        FaultCase{"BusyHandshakeIsRetried", 0xEF, 1, Action(ScsiFaultKind::kBusy), 0, 500}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
