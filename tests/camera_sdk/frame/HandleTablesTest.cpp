// Handle allocation of the three tables: never 0, never low 16 bits 0, never reused, and
// the transfer table's id rules.

#include <memory>

#include "camera_sdk/fire/SdkTransferTable.h"
#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

class HandleTablesTest : public SdkFrameFixture {};

TEST_F(HandleTablesTest, AllocationStepsOverEveryHandleWhoseLowHalfIsZero) {
    struct Case {
        uint32_t counter;
        int32_t first;
        int32_t second;
    };
    const Case cases[] = {
        {0, 1, 2},
        {0xFFFE, 0xFFFF, 0x10001},
        {0x1FFFE, 0x1FFFF, 0x20001},
        {0x7FFFFFFE, 0x7FFFFFFF, static_cast<int32_t>(0x80000001u)},
        {0xFFFFFFFE, static_cast<int32_t>(0xFFFFFFFFu), 1},
    };
    OpenSdk();
    SdkSourceTable& sources = *SdkFrame::Sources();
    FakeSdkSource a;
    FakeSdkSource b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        SdkFrameTesting::SetHandleCounters(c.counter, c.counter, 0);
        const int32_t first = SdkFrameTesting::RegisterSource(&a);
        const int32_t second = SdkFrameTesting::RegisterSource(&b);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(sources.Find(first), &a);
        EXPECT_EQ(sources.Find(second), &b);
        SdkFrameTesting::UnregisterSource(first);
        SdkFrameTesting::UnregisterSource(second);
    }
}

TEST_F(HandleTablesTest, NullObjectAdvancesTheCounterAndRegistersNothing) {
    OpenSdk();
    SdkFrameTesting::SetHandleCounters(10, 10, 0);
    SdkImageTable& images = *SdkFrame::Images();
    EXPECT_EQ(images.Add(nullptr), 0);
    EXPECT_EQ(images.Count(), 0u);
    FakeSdkSource source;
    EXPECT_EQ(SdkFrame::Sources()->Add(nullptr), 0);
    EXPECT_EQ(SdkFrameTesting::RegisterSource(&source), 12);
    SdkFrameTesting::UnregisterSource(12);
}

TEST_F(HandleTablesTest, HandlesAreNotReusedAcrossCloseAndReopen) {
    OpenSdk();
    const int32_t before = SdkFrame::Sources()->Add(std::make_unique<FakeSdkSource>());
    EXPECT_EQ(SdkFrame::Sources()->Remove(before), 0u);
    CloseSdk();
    OpenSdk();
    const int32_t after = SdkFrame::Sources()->Add(std::make_unique<FakeSdkSource>());
    EXPECT_GT(static_cast<uint32_t>(after), static_cast<uint32_t>(before));
    EXPECT_EQ(SdkFrame::Sources()->Find(before), nullptr);
    SdkFrame::Sources()->Remove(after);
}

TEST_F(HandleTablesTest, FirstAndLastIdFollowUnsignedOrder) {
    OpenSdk();
    SdkSourceTable& sources = *SdkFrame::Sources();
    EXPECT_EQ(sources.FirstId(), 0u);
    EXPECT_EQ(sources.LastId(), 0u);
    FakeSdkSource low;
    FakeSdkSource high;
    SdkFrameTesting::SetHandleCounters(0x10, 0, 0);
    const int32_t lowHandle = SdkFrameTesting::RegisterSource(&low);
    SdkFrameTesting::SetHandleCounters(0x90000000u, 0, 0);
    const int32_t highHandle = SdkFrameTesting::RegisterSource(&high);
    EXPECT_LT(highHandle, 0);
    EXPECT_EQ(sources.FirstId(), 0x11u);
    EXPECT_EQ(sources.LastId(), 0x90000001u);
    SdkFrameTesting::UnregisterSource(lowHandle);
    SdkFrameTesting::UnregisterSource(highHandle);
}

TEST_F(HandleTablesTest, TransferIdsSkipZeroAndTakenIds) {
    SdkTransferTable table;
    SdkFolderRecord records[3]{};
    SdkFrameTesting::SetHandleCounters(0, 0, 0xFFFE);
    EXPECT_EQ(table.Add(&records[0]), 0xFFFF);
    EXPECT_EQ(table.Add(&records[1]), 1) << "0x10000 truncates to 0, which is never an id";
    SdkFrameTesting::SetHandleCounters(0, 0, 0xFFFE);
    EXPECT_EQ(table.Add(&records[2]), 2) << "0xFFFF and 1 are taken";
    EXPECT_EQ(table.Add(nullptr), 0);
    EXPECT_EQ(table.Count(), 3u);
}

TEST_F(HandleTablesTest, PutNeverLosesTheRecordThatHoldsAnId) {
    SdkTransferTable table;
    SdkFolderRecord first{};
    SdkFolderRecord second{};
    ASSERT_EQ(table.Put(5, &first), 0);
    ASSERT_EQ(table.Put(6, &second), 0);

    EXPECT_EQ(table.Put(5, &second), DC_STATUS_INVALID) << "id 5 belongs to another record";
    EXPECT_EQ(table.Find(5), &first);
    EXPECT_EQ(table.Find(6), &second) << "the refused record keeps its own id";

    EXPECT_EQ(table.Put(7, &second), 0) << "a free id takes the record from its old id";
    EXPECT_EQ(table.Find(6), nullptr);
    EXPECT_EQ(table.Find(7), &second);
    EXPECT_EQ(table.Put(7, &second), 0);
    EXPECT_EQ(table.Put(8, nullptr), DC_STATUS_INVALID);

    EXPECT_EQ(table.RemoveRecord(&first), 1u);
    EXPECT_EQ(table.Remove(7), 0u);
    EXPECT_EQ(table.Clear(), 0);
}

}  // namespace
