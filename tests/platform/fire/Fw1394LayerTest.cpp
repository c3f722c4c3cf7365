#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Fw1394.h"
#include "platform/testing/FakeClock.h"
#include "sim/fire/ScopedSimFireBus.h"

using namespace Platform;
using namespace Platform::fw1394;

namespace {

constexpr uint64_t kRom = 0xFFFFF0000400ull;
constexpr uint64_t kFifo = BusAddress(0x1234, 0);

class Fw1394Layer : public ::testing::Test {
protected:
    Fw1394Layer() : scoped_(clock_) {}

    Handle OpenCamera(uint32_t camera) {
        Handle h = 0;
        EXPECT_EQ(Open(sim_->DevicePath(camera), &h), 0u);
        return h;
    }
    uint32_t ExposeFifo(Handle h, uint8_t* buffer) {
        RangeRecord r;
        r.length = 32;
        r.addressHigh = 0x1234;
        r.mode1 = r.mode2 = 2;
        r.buffer = buffer;
        return Control(h, kIoctlExpose, &r, nullptr);
    }
    uint32_t PostWaitWrite(Handle h, uint8_t* buffer, Request& request) {
        RangeRecord r;
        r.length = 32;
        r.addressHigh = 0x1234;
        r.buffer = buffer;
        return Control(h, kIoctlWaitWrite, &r, &request);
    }
    FakeClock clock_{1000};
    ScopedClock scoped_;
    simfire::ScopedSimFireBus sim_;
};

TEST_F(Fw1394Layer, HandlesAreNeverZeroNorReusedAndPathsOpenSeveralTimes) {
    const uint32_t cam = sim_->Plug({});
    const Handle a = OpenCamera(cam);
    const Handle b = OpenCamera(cam);
    EXPECT_NE(a, 0u);
    EXPECT_GT(a, 0x1000u);  // never a device instance number
    EXPECT_NE(a, b);
    EXPECT_EQ(Close(a), 0u);
    EXPECT_EQ(Close(a), kInvalidHandle);
    const Handle c = OpenCamera(cam);
    EXPECT_GT(c, b);
    Handle none = 77;
    EXPECT_EQ(Open("sim1394#cam99#{6EC46377-81C0-4739-881F-4F36EE329D66}", &none), kNoSuchDevice);
    EXPECT_EQ(none, 0u);
    Close(b);
    Close(c);
    EXPECT_EQ(OpenHandleCount(), 0u);
}

TEST_F(Fw1394Layer, ReadsTheConfigRomAndRefusesUnknownAddresses) {
    const uint32_t cam = sim_->Plug({});
    const Handle h = OpenCamera(cam);
    Event done(true);
    Request request(&done);
    uint8_t rom[108] = {};
    const uint32_t rc = Read(h, kRom, rom, sizeof rom, request);
    ASSERT_TRUE(rc == 0 || rc == kPending);
    uint32_t bytes = 0;
    EXPECT_EQ(GetResult(h, request, true, &bytes), 0u);
    EXPECT_EQ(bytes, 108u);
    EXPECT_TRUE(done.IsSet());
    EXPECT_EQ(rom[6 * 4], 0xD1);
    EXPECT_EQ(rom[12 * 4], 0x54);
    EXPECT_EQ(rom[12 * 4 + 1], 0x00);
    EXPECT_EQ(rom[12 * 4 + 2], 0x40);
    const uint8_t quad[4] = {};
    Request write;
    EXPECT_EQ(Write(h, BusAddress(0xFFFF, 0xF0000800), quad, 4, write), kUnknownAddress);
    Request never;
    EXPECT_EQ(GetResult(h, never, false, nullptr), kInvalidParameter);
    Close(h);
}

TEST_F(Fw1394Layer, ResetCompletesWaitResetButLeavesWaitWritePending) {
    const uint32_t cam = sim_->Plug({});
    const Handle h = OpenCamera(cam);
    uint8_t fifo[32] = {};
    ASSERT_EQ(ExposeFifo(h, fifo), 0u);
    Event writeDone(true), resetDone(true);
    Request waitWrite(&writeDone), waitReset(&resetDone);
    EXPECT_EQ(PostWaitWrite(h, fifo, waitWrite), kPending);
    EXPECT_EQ(Control(h, kIoctlWaitReset, nullptr, &waitReset), kPending);
    EXPECT_EQ(GetResult(h, waitReset, false, nullptr), kIncomplete);
    sim_->BusReset();
    EXPECT_TRUE(resetDone.IsSet());
    EXPECT_EQ(GetResult(h, waitReset, false, nullptr), 0u);
    EXPECT_FALSE(writeDone.IsSet());
    EXPECT_TRUE(waitWrite.IsPending());
    EXPECT_EQ(sim_->Counters().pendingRequests, 1u);
    // Closing the handle aborts what is still pending.
    Close(h);
    EXPECT_EQ(GetResult(h, waitWrite, true, nullptr), kAborted);
    EXPECT_EQ(sim_->Counters().pendingRequests, 0u);
}

TEST_F(Fw1394Layer, UnplugFailsPendingAndLaterCallsAndTheOldPath) {
    const uint32_t cam = sim_->Plug({});
    const std::string path = sim_->DevicePath(cam);
    const Handle h = OpenCamera(cam);
    uint8_t fifo[32] = {};
    ASSERT_EQ(ExposeFifo(h, fifo), 0u);
    Request waitWrite, waitReset;
    ASSERT_EQ(PostWaitWrite(h, fifo, waitWrite), kPending);
    ASSERT_EQ(Control(h, kIoctlWaitReset, nullptr, &waitReset), kPending);
    ASSERT_TRUE(sim_->Unplug(cam));
    EXPECT_EQ(GetResult(h, waitWrite, false, nullptr), kNotConnected);
    EXPECT_EQ(GetResult(h, waitReset, false, nullptr), kNotConnected);
    uint8_t rom[4];
    Request read;
    EXPECT_EQ(Read(h, kRom, rom, 4, read), kNotConnected);
    EXPECT_EQ(ExposeFifo(h, fifo), kNotConnected);
    Handle again = 0;
    EXPECT_EQ(Open(path, &again), kNoSuchDevice);
    EXPECT_EQ(Close(h), 0u);
    EXPECT_EQ(sim_->Counters().openHandles, 0u);
}

TEST_F(Fw1394Layer, StatusWritesWithoutAWaitQueueUpTo64AndThenDrop) {
    simfire::CameraConfig config;
    const uint32_t cam = sim_->Plug(config);
    const Handle h = OpenCamera(cam);
    uint8_t fifo[32] = {};
    ASSERT_EQ(ExposeFifo(h, fifo), 0u);
    for (uint8_t i = 0; i < 70; ++i) {
        std::array<uint8_t, 32> block{};
        block[0] = i;
        ASSERT_TRUE(sim_->DeviceWriteForTesting(cam, kFifo, block.data(), 32));
    }
    EXPECT_EQ(sim_->Counters().droppedWrites, 6u);
    // Each WaitWrite then takes the oldest queued write at once.
    for (uint8_t i = 0; i < 64; ++i) {
        Request r;
        ASSERT_EQ(PostWaitWrite(h, fifo, r), 0u);
        ASSERT_EQ(fifo[0], i);
    }
    Request last;
    EXPECT_EQ(PostWaitWrite(h, fifo, last), kPending);
    Close(h);
}

TEST_F(Fw1394Layer, EachWaitWriteKeepsItsStatusInItsOwnBuffer) {
    const uint32_t cam = sim_->Plug({});
    const Handle h = OpenCamera(cam);
    uint8_t fifo[32] = {};
    ASSERT_EQ(ExposeFifo(h, fifo), 0u);
    auto block = [](uint8_t tag) {
        std::array<uint8_t, 32> b{};
        b.fill(tag);
        return b;
    };
    // Two statuses back to back while two reads wait: the second overwrites the exposed
    // buffer, never the first read's record.
    std::array<uint8_t, 32> first{}, second{};
    Request firstRead, secondRead;
    ASSERT_EQ(PostWaitWrite(h, first.data(), firstRead), kPending);
    ASSERT_EQ(PostWaitWrite(h, second.data(), secondRead), kPending);
    ASSERT_TRUE(sim_->DeviceWriteForTesting(cam, kFifo, block(1).data(), 32));
    ASSERT_TRUE(sim_->DeviceWriteForTesting(cam, kFifo, block(2).data(), 32));
    EXPECT_EQ(GetResult(h, firstRead, false, nullptr), 0u);
    EXPECT_EQ(GetResult(h, secondRead, false, nullptr), 0u);
    EXPECT_EQ(first, block(1));
    EXPECT_EQ(second, block(2));
    EXPECT_EQ(fifo[0], 2);
    // A status that waited in the driver's queue goes to the record's buffer as well.
    ASSERT_TRUE(sim_->DeviceWriteForTesting(cam, kFifo, block(3).data(), 32));
    ASSERT_TRUE(sim_->DeviceWriteForTesting(cam, kFifo, block(4).data(), 32));
    std::array<uint8_t, 32> third{};
    Request thirdRead;
    ASSERT_EQ(PostWaitWrite(h, third.data(), thirdRead), 0u);
    EXPECT_EQ(third, block(3));
    EXPECT_EQ(second, block(2)) << "an earlier record is never written again";
    Close(h);
}

TEST_F(Fw1394Layer, ExposedRangesNeverOverlap) {
    const uint32_t cam = sim_->Plug({});
    const Handle h = OpenCamera(cam);
    std::array<uint8_t, 64> buffer{};
    auto expose = [&](uint32_t low, uint32_t length) {
        RangeRecord r;
        r.length = length;
        r.addressHigh = 0x1234;
        r.addressLow = low;
        r.mode1 = 3;
        r.buffer = buffer.data();
        return Control(h, kIoctlExpose, &r, nullptr);
    };
    ASSERT_EQ(expose(100, 32), 0u);
    EXPECT_EQ(expose(90, 32), kInvalidParameter) << "ends inside";
    EXPECT_EQ(expose(131, 4), kInvalidParameter) << "starts inside";
    EXPECT_EQ(expose(96, 64), kInvalidParameter) << "covers it";
    EXPECT_EQ(expose(68, 32), 0u) << "ends where it starts";
    EXPECT_EQ(expose(132, 8), 0u) << "starts where it ends";
    EXPECT_EQ(sim_->Counters().exposedRanges, 3u);
    Close(h);
}

}  // namespace
