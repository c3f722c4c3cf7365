#include <gtest/gtest.h>

#include <cstring>

#include "foundation/BlockOMemoryLock.h"
#include "foundation/BlockOMemoryPool.h"
#include "foundation/OrxErrp.h"
#include "foundation/testing/AllocFailureInjector.h"
#include "imaging/ColorInfoSwatch.h"
#include "imaging/RenderBuffer.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"

using namespace PictavelCore;
using PictavelCore::AllocFailureInjector;

namespace {

class RenderBufferTest : public ::testing::Test {
protected:
    void SetUp() override { pool_ = BlockOMemoryPool::GetPool(true); }
    BlockOMemoryPool* pool_ = nullptr;
};

TEST_F(RenderBufferTest, StartsAsEmptyEightBitRgb) {
    RenderBuffer buffer;
    EXPECT_EQ(buffer.GetPixelType(), PixelArray::kRGB);
    EXPECT_EQ(buffer.GetSamplesPerPixel(), 3);
    EXPECT_EQ(buffer.GetBytesPerSample(), 1);
    EXPECT_EQ(buffer.GetRowStride(), 0);
    EXPECT_TRUE(buffer.GetRect().IsEmpty());
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_FALSE(buffer.IsAllocated());
}

TEST_F(RenderBufferTest, KeepsItsFirstMemoryAndJoinsThePool) {
    Platform::FakeClock clock(1000, 1700000123);
    Platform::ScopedClock useClock(clock);
    const size_t before = pool_->BlockCount();
    RenderBuffer buffer;
    buffer.Create(300);
    void* first = buffer.GetData();
    ASSERT_NE(first, nullptr);
    std::memset(first, 0xAB, 300);
    buffer.Create(4000);
    EXPECT_EQ(buffer.GetData(), first);
    EXPECT_EQ(buffer.GetSize(), 300u);
    EXPECT_EQ(buffer.GetUseTime(), 1700000123u);
    EXPECT_EQ(pool_->BlockCount(), before + 1);

    buffer.Free();
    EXPECT_FALSE(buffer.IsAllocated());
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetUseTime(), 0u);
    EXPECT_EQ(pool_->BlockCount(), before);
    buffer.Create(4000);
    EXPECT_EQ(buffer.GetSize(), 4000u);
}

TEST_F(RenderBufferTest, ARefusedAllocationGives1502AndAnEmptyBufferThatCanBeCreatedAgain) {
    RenderBuffer buffer;
    {
        AllocFailureInjector refuse(AllocFailureInjector::Mode::kFailAtLeast, 1024);
        try {
            buffer.Create(64 * 1024);
            FAIL() << "no error";
        } catch (const OrxErrp& e) {
            EXPECT_EQ(e->GetCode(), 1502);
            EXPECT_EQ(e->GetOrigin(), "RenderBuffer::Create");
            EXPECT_EQ(e->GetFile(), "RenderBuffer");
            EXPECT_EQ(e->GetLine(), 190);
        }
        EXPECT_GE(refuse.FailureCount(), 1u);
    }
    EXPECT_FALSE(buffer.IsAllocated());
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);
    buffer.Create(64 * 1024);
    EXPECT_TRUE(buffer.IsAllocated());
}

// When memory runs short the pool frees an unpinned render buffer; a pinned one survives.
TEST_F(RenderBufferTest, ThePoolPurgesItOnlyWhileItIsNotPinned) {
    RenderBuffer pinned;
    RenderBuffer loose;
    pinned.Create(8192);
    loose.Create(8192);
    {
        BlockOMemoryLock pin(&pinned);
        EXPECT_EQ(pool_->Flush(8192), 8192u);
    }
    EXPECT_TRUE(pinned.IsAllocated());
    EXPECT_FALSE(loose.IsAllocated());
    EXPECT_EQ(loose.GetData(), nullptr);
}

// A swatch is a render buffer with the area it shows, its own parameters and the caller's id.
TEST_F(RenderBufferTest, ASwatchKeepsItsIdAndStartsWithDefaults) {
    ColorInfoSwatch swatch(7);
    EXPECT_EQ(swatch.GetId(), 7);
    EXPECT_TRUE(swatch.area.IsEmpty());
    EXPECT_TRUE(swatch.param.IsSameRendering(ImageProcessParam()));
    EXPECT_EQ(swatch.GetPixelType(), PixelArray::kRGB);
    swatch.SetRect(PTRect(0, 0, 15, 15));
    swatch.SetRowStride(48);
    swatch.Create(48 * 16);
    EXPECT_EQ(swatch.GetPixelAddress(2, 1), static_cast<uint8_t*>(swatch.GetData()) + 6 + 48);
}

}  // namespace
