// Purgeable blocks, their pool and the allocation-failure hook.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "foundation/AllocFailureHook.h"
#include "foundation/BlockOMemory.h"
#include "foundation/BlockOMemoryLock.h"
#include "foundation/BlockOMemoryPool.h"
#include "foundation/OrxErrp.h"
#include "foundation/PixelArray.h"
#include "foundation/StBlockOMemoryPoolExceptionDisabler.h"
#include "foundation/testing/AllocFailureInjector.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"

using namespace PictavelCore;
using PictavelCore::AllocFailureInjector;

namespace {

constexpr uint32_t KB = 1024;

template <class F>
int32_t OrxCodeOf(F&& f, std::string* origin = nullptr) {
    try {
        f();
    } catch (const OrxErrp& e) {
        if (origin) *origin = e->GetOrigin();
        return e->GetCode();
    }
    return 0;
}

// Each test gets a pool of its own (with the hook installed) and a clock whose wall
// seconds it moves, so use times are under its control.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        delete BlockOMemoryPool::GetPool(false);
        pool_ = BlockOMemoryPool::GetPool(true);
    }
    void TearDown() override {
        blocks_.clear();
        delete BlockOMemoryPool::GetPool(false);
    }

    // A block of `kb` KB at `level`, used one second after the one made before it.
    BlockOMemory* MakeBlock(uint32_t kb, int32_t level) {
        clock_.SetWallSeconds(++now_);
        blocks_.push_back(std::make_unique<BlockOMemory>(level));
        blocks_.back()->Create(kb * KB);
        return blocks_.back().get();
    }
    std::vector<bool> Allocated() const {
        std::vector<bool> out;
        for (const auto& b : blocks_) out.push_back(b->IsAllocated());
        return out;
    }

    Platform::FakeClock clock_{1000, 1000};
    Platform::ScopedClock scoped_{clock_};
    int64_t now_ = 1000;
    BlockOMemoryPool* pool_ = nullptr;
    std::vector<std::unique_ptr<BlockOMemory>> blocks_;
};

struct FlushCase {
    const char* name;
    std::vector<std::pair<uint32_t, int32_t>> blocks;  // KB and purge level, oldest first
    uint32_t requestKb;
    uint64_t freedKb;
    std::vector<bool> stillAllocated;
};

TEST_F(PoolTest, FlushPrefersOneCoveringBlockThenFreesOldestFirst) {
    const FlushCase cases[] = {
        {"one level-2 block covers the request", {{10, 2}, {50, 2}, {30, 2}}, 40, 50, {true, false, true}},
        {"a covering level-1 block beats several level-2 ones",
         {{10, 2}, {20, 2}, {30, 1}},
         25,
         30,
         {true, true, false}},
        {"accumulates level 2, then level 1", {{10, 2}, {20, 2}, {30, 1}}, 45, 60, {false, false, false}},
        {"accumulation stops as soon as it is enough", {{10, 2}, {10, 2}, {10, 2}}, 15, 20, {false, false, true}},
        {"pinned and level-1 blocks wait while level 2 suffices",
         {{10, 0}, {10, 1}, {10, 2}, {10, 2}},
         20,
         20,
         {true, true, false, false}},
        {"request 0 frees the oldest level-2 block", {{10, 1}, {10, 2}, {10, 2}}, 0, 10, {true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [kb, level] : c.blocks) MakeBlock(kb, level);
        EXPECT_EQ(pool_->Flush(uint64_t(c.requestKb) * KB), c.freedKb * KB);
        EXPECT_EQ(Allocated(), c.stillAllocated);
        blocks_.clear();
        EXPECT_EQ(pool_->BlockCount(), 0u);
    }
}

TEST_F(PoolTest, FlushOrderFollowsLastUseNotRegistration) {
    BlockOMemory* a = MakeBlock(10, 2);
    BlockOMemory* b = MakeBlock(10, 2);
    BlockOMemory* c = MakeBlock(10, 2);
    clock_.SetWallSeconds(++now_);
    a->Touch();  // a is now the most recently used
    EXPECT_EQ(pool_->Flush(15 * KB), 20 * KB);
    EXPECT_TRUE(a->IsAllocated());
    EXPECT_FALSE(b->IsAllocated());
    EXPECT_FALSE(c->IsAllocated());
}

TEST_F(PoolTest, EqualUseTimesFollowRegistrationOrder) {
    std::vector<BlockOMemory*> made;
    for (int i = 0; i < 3; ++i) {
        blocks_.push_back(std::make_unique<BlockOMemory>());
        blocks_.back()->Create(10 * KB);  // same wall second for all three
    }
    EXPECT_EQ(pool_->Flush(10 * KB), 10 * KB);
    EXPECT_EQ(Allocated(), (std::vector<bool>{false, true, true}));
}

TEST_F(PoolTest, ShortFlushThrows1500OrReturnsTheTotalUnderTheDisabler) {
    MakeBlock(10, 2);
    MakeBlock(20, 1);
    std::string origin;
    EXPECT_EQ(OrxCodeOf([&] { pool_->Flush(100 * KB); }, &origin), 1500);
    EXPECT_EQ(origin, "BlockOMemoryPool::Flush");
    EXPECT_EQ(Allocated(), (std::vector<bool>{false, false}));  // what was freed stays freed

    MakeBlock(10, 2);
    MakeBlock(20, 1);
    {
        StBlockOMemoryPoolExceptionDisabler quiet;
        EXPECT_EQ(pool_->GetExceptionsEnabled(), 0);
        EXPECT_EQ(pool_->Flush(100 * KB), 30 * KB);
    }
    EXPECT_EQ(pool_->GetExceptionsEnabled(), 1);
}

TEST_F(PoolTest, PinnedBlockSurvivesAndComesBackUsedNow) {
    BlockOMemory* pinned = MakeBlock(50, 1);
    MakeBlock(10, 2);
    {
        BlockOMemoryLock lock(pinned);
        EXPECT_EQ(pinned->GetPurgeLevel(), 0);
        StBlockOMemoryPoolExceptionDisabler quiet;
        EXPECT_EQ(pool_->Flush(40 * KB), 10 * KB);
        EXPECT_TRUE(pinned->IsAllocated());
        clock_.SetWallSeconds(5000);
    }
    EXPECT_EQ(pinned->GetPurgeLevel(), 1);
    EXPECT_EQ(pinned->GetUseTime(), 5000u);
}

// The flush runs inside a failed allocation, so it must not allocate itself.
TEST_F(PoolTest, FlushAllocatesNothing) {
    for (int i = 0; i < 20; ++i) MakeBlock(1, i % 2 ? 1 : 2);
    AllocFailureInjector refuseAll(AllocFailureInjector::Mode::kFailAtLeast, 0);
    EXPECT_EQ(pool_->Flush(15 * KB), 15 * KB);
    EXPECT_EQ(pool_->Flush(1 * KB), 1 * KB);
    EXPECT_EQ(refuseAll.FailureCount(), 0u);
}

TEST_F(PoolTest, FailedNewPurgesTheLeastRecentlyUsedBlockAndSucceeds) {
    BlockOMemory* older = MakeBlock(64, 2);
    BlockOMemory* newer = MakeBlock(64, 2);
    AllocFailureInjector failOnce(AllocFailureInjector::Mode::kFailNext, 1, 64 * KB);
    std::unique_ptr<char[]> buffer(new char[64 * KB]);
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(failOnce.FailureCount(), 1u);
    EXPECT_FALSE(older->IsAllocated());
    EXPECT_TRUE(newer->IsAllocated());
}

TEST_F(PoolTest, BudgetShortagePurgesInLeastRecentlyUsedOrder) {
    // Only allocations of 4 KB and more draw on the budget.
    AllocFailureInjector budget(AllocFailureInjector::Mode::kBudget, 100 * KB, 4 * KB);
    BlockOMemory* a = MakeBlock(30, 2);
    BlockOMemory* b = MakeBlock(30, 2);
    BlockOMemory* c = MakeBlock(30, 2);
    clock_.SetWallSeconds(++now_);
    a->Touch();  // order of use now: b, c, a
    EXPECT_EQ(budget.BudgetLeft(), 10 * KB);

    // 40 KB: no single block covers it, so the two least recently used go.
    std::unique_ptr<char[]> first(new char[40 * KB]);
    EXPECT_EQ(Allocated(), (std::vector<bool>{true, false, false}));

    // 50 KB more: a alone is left to purge and is not enough.
    std::string origin;
    EXPECT_EQ(OrxCodeOf([&] { std::unique_ptr<char[]> more(new char[50 * KB]); }, &origin), 1500);
    EXPECT_FALSE(a->IsAllocated());
    EXPECT_EQ(budget.BudgetLeft(), 60 * KB);

    // A block the owner recreates draws on the budget again.
    b->Create(30 * KB);
    EXPECT_EQ(budget.BudgetLeft(), 30 * KB);
    (void)c;
}

TEST_F(PoolTest, UnderTheDisablerAShortageFailsQuietly) {
    AllocFailureInjector budget(AllocFailureInjector::Mode::kBudget, 64 * KB, 4 * KB);
    BlockOMemory* pinned = MakeBlock(32, 2);
    MakeBlock(16, 2);
    BlockOMemoryLock lock(pinned);
    StBlockOMemoryPoolExceptionDisabler quiet;

    char* none = new (std::nothrow) char[48 * KB];
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Allocated(), (std::vector<bool>{true, false}));  // purged what it could, then gave up
    EXPECT_THROW({ std::unique_ptr<char[]> p(new char[48 * KB]); }, std::bad_alloc);
    EXPECT_EQ(PictavelCore::Malloc(48 * KB), nullptr);

    BlockOMemory fresh;
    std::string origin;
    EXPECT_EQ(OrxCodeOf([&] { fresh.Create(48 * KB); }, &origin), 1502);
    EXPECT_EQ(origin, "BlockOMemory::Create");
    EXPECT_FALSE(fresh.IsAllocated());
    EXPECT_EQ(fresh.GetSize(), 0u);
    EXPECT_EQ(fresh.GetUseTime(), 0u);
}

// The hook asks for another try only when the flush freed something: a request of 0 bytes
// is "covered" by an empty flush, and a yes then would spin the allocator for ever.
TEST_F(PoolTest, HookAsksForAnotherTryOnlyAfterMemoryCameFree) {
    PictavelCore::AllocFailureHookFn hook = PictavelCore::GetAllocFailureHook();
    ASSERT_NE(hook, nullptr);
    // Asserted: without them the allocations below would retry for ever.
    ASSERT_EQ(hook(0), 0);  // nothing registered
    MakeBlock(8, 2);
    EXPECT_EQ(hook(0), 1);  // the one purgeable block went
    EXPECT_EQ(Allocated(), (std::vector<bool>{false}));
    ASSERT_EQ(hook(0), 0);

    MakeBlock(8, 2);
    bool threw = false;
    char* quiet = reinterpret_cast<char*>(1);
    {
        AllocFailureInjector refuseAll(AllocFailureInjector::Mode::kFailAtLeast, 0);
        try {
            delete[] new char[0];
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        quiet = new (std::nothrow) char[0];
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(quiet, nullptr);
    EXPECT_EQ(Allocated(), (std::vector<bool>{false, false}));
}

// Like a pin, a disabler that outlives the pool lets go without making a new one, which
// with no memory left would throw out of its destructor.
TEST_F(PoolTest, ADisablerThatOutlivesThePoolMakesNoNewOne) {
    {
        StBlockOMemoryPoolExceptionDisabler quiet;
        EXPECT_EQ(pool_->GetExceptionsEnabled(), 0);
    }
    EXPECT_EQ(pool_->GetExceptionsEnabled(), 1);
    {
        AllocFailureInjector nothing(AllocFailureInjector::Mode::kFailAtLeast, 0);
        StBlockOMemoryPoolExceptionDisabler quiet;
        delete pool_;
        pool_ = nullptr;
    }
    EXPECT_EQ(BlockOMemoryPool::Existing(), nullptr);
}

TEST_F(PoolTest, NothrowNewTurnsThePools1500IntoNull) {
    MakeBlock(8, 2);
    AllocFailureInjector refuse(AllocFailureInjector::Mode::kFailAtLeast, 32 * KB);
    EXPECT_EQ(new (std::nothrow) char[32 * KB], nullptr);
    EXPECT_EQ(PictavelCore::Malloc(32 * KB), nullptr);
    EXPECT_EQ(Allocated(), (std::vector<bool>{false}));
}

TEST_F(PoolTest, FailedRegistrationReleasesTheBlockAndKeepsThePoolSound) {
    // Fill the register to its capacity, so the next registration must grow it.
    std::vector<std::unique_ptr<BlockOMemory>> filler;
    for (int i = 0; i < 128; ++i) {
        filler.push_back(std::make_unique<BlockOMemory>());
        filler.back()->Create(16);
    }
    ASSERT_EQ(pool_->BlockCount(), 128u);
    BlockOMemory late;
    // The block's 16 bytes are granted each time. Over 1 KB the register cannot grow; over
    // 4 KB it grows, but the flush's sorting room for it cannot.
    for (uint64_t refusedFrom : {1024u, 4096u}) {
        SCOPED_TRACE(refusedFrom);
        {
            AllocFailureInjector refuse(AllocFailureInjector::Mode::kFailAtLeast, refusedFrom);
            EXPECT_EQ(OrxCodeOf([&] { late.Create(16); }), 1502);
            EXPECT_GE(refuse.FailureCount(), 1u);
        }
        EXPECT_FALSE(late.IsAllocated());
        EXPECT_EQ(late.GetData(), nullptr);
        EXPECT_EQ(pool_->BlockCount(), 128u);
    }
    late.Create(16);
    EXPECT_EQ(pool_->BlockCount(), 129u);
    {
        // With room for every registered block, flushes allocate nothing.
        AllocFailureInjector refuseAll(AllocFailureInjector::Mode::kFailAtLeast, 0);
        EXPECT_EQ(pool_->Flush(16), 16u);  // one covering block
        pool_->SetExceptionsEnabled(0);
        EXPECT_EQ(pool_->Flush(1 << 20), 128u * 16);
        pool_->SetExceptionsEnabled(1);
        EXPECT_EQ(refuseAll.FailureCount(), 0u);
    }
    EXPECT_EQ(pool_->BlockCount(), 0u);
}

TEST_F(PoolTest, NoHookAfterThePoolIsGone) {
    EXPECT_NE(PictavelCore::GetAllocFailureHook(), nullptr);
    delete BlockOMemoryPool::GetPool(false);
    EXPECT_EQ(PictavelCore::GetAllocFailureHook(), nullptr);
    pool_ = BlockOMemoryPool::GetPool(false);
    EXPECT_EQ(PictavelCore::GetAllocFailureHook(), nullptr);
}

// Blocks and pins that outlive the pool (the program deletes it at exit) let go without
// making a new pool, so their destructors need no memory and never throw.
TEST_F(PoolTest, BlocksOutlivingThePoolLetGoWithoutANewPool) {
    BlockOMemory* block = MakeBlock(4, 2);
    auto pin = std::make_unique<BlockOMemoryLock>(block);
    delete BlockOMemoryPool::GetPool(false);
    int32_t levelAfterPin = -1;
    uint64_t refused = 1;
    {
        AllocFailureInjector nothing(AllocFailureInjector::Mode::kFailAtLeast, 0);
        pin.reset();
        levelAfterPin = block->GetPurgeLevel();
        blocks_.clear();  // a throw in a destructor here would end the process
        refused = nothing.FailureCount();
    }
    EXPECT_EQ(levelAfterPin, 2);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(BlockOMemoryPool::Existing(), nullptr);
    EXPECT_EQ(PictavelCore::GetAllocFailureHook(), nullptr);
}

TEST_F(PoolTest, BlockLifecycle) {
    BlockOMemory block;
    EXPECT_FALSE(block.IsAllocated());
    EXPECT_EQ(block.GetPurgeLevel(), 2);

    block.Create(100);
    void* first = block.GetData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(block.GetSize(), 100u);
    EXPECT_EQ(pool_->BlockCount(), 1u);
    block.Create(500);  // already allocated: unchanged
    EXPECT_EQ(block.GetData(), first);
    EXPECT_EQ(block.GetSize(), 100u);
    block.EnsureSize(50);
    EXPECT_EQ(block.GetData(), first);
    block.EnsureSize(200);
    EXPECT_EQ(block.GetSize(), 200u);
    EXPECT_EQ(pool_->BlockCount(), 1u);

    {
        BlockOMemoryLock lock(&block);
        block.Free();  // a free under a lock still resets the level
        EXPECT_EQ(block.GetPurgeLevel(), 2);
        EXPECT_FALSE(block.IsAllocated());
        EXPECT_EQ(block.GetSize(), 0u);
        EXPECT_EQ(block.GetUseTime(), 0u);
        EXPECT_EQ(pool_->BlockCount(), 0u);
    }
}

TEST_F(PoolTest, FillsLeaveAShortTailAlone) {
    struct Case {
        const char* name;
        void (*fill)(BlockOMemory&);
        std::vector<uint8_t> expected;
    } cases[] = {
        {"Fill8", [](BlockOMemory& b) { b.Fill8(0x1AB); }, {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}},
        {"Fill16", [](BlockOMemory& b) { b.Fill16(0x5A5A1234); }, {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0xEE}},
        {"Fill32", [](BlockOMemory& b) { b.Fill32(0x04030201); }, {1, 2, 3, 4, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlockOMemory block;
        block.Create(7);
        std::memset(block.GetData(), 0xEE, 7);
        c.fill(block);
        std::vector<uint8_t> got(static_cast<uint8_t*>(block.GetData()), static_cast<uint8_t*>(block.GetData()) + 7);
        EXPECT_EQ(got, c.expected);
    }
    BlockOMemory empty;
    empty.Fill32(1);  // no memory: nothing to do
    BlockOMemory tiny;
    tiny.Create(1);
    static_cast<uint8_t*>(tiny.GetData())[0] = 9;
    tiny.Fill16(0);
    tiny.Fill32(0);
    EXPECT_EQ(static_cast<uint8_t*>(tiny.GetData())[0], 9);
}

// Blocks owned, dropped and made again by several threads while another flushes: pinned
// blocks are never freed, no block is freed twice or after its owner destroyed it.
TEST_F(PoolTest, OwnersAndFlushesOnManyThreads) {
    std::atomic<bool> stop{false};
    std::atomic<int> pinnedLosses{0};
    std::vector<std::thread> owners;
    for (int t = 0; t < 4; ++t) {
        owners.emplace_back([&] {
            auto mine = std::make_unique<BlockOMemory>();
            for (int i = 0; i < 300; ++i) {
                mine->EnsureSize(4 * KB);
                {
                    BlockOMemoryLock lock(mine.get());
                    if (!mine->IsAllocated()) mine->Create(4 * KB);
                    mine->Fill8(uint32_t(i));
                    if (static_cast<uint8_t*>(mine->GetData())[4 * KB - 1] != uint8_t(i)) ++pinnedLosses;
                }
                // Owners also drop their blocks while flushes free them: a flush must be done
                // with a block before its destructor lets the object go.
                if (i % 3 == 0) mine = std::make_unique<BlockOMemory>();
            }
        });
    }
    std::thread flusher([&] {
        StBlockOMemoryPoolExceptionDisabler quiet;
        while (!stop) pool_->Flush(8 * KB);
    });
    for (auto& t : owners) t.join();
    stop = true;
    flusher.join();
    EXPECT_EQ(pinnedLosses.load(), 0);
    EXPECT_EQ(pool_->BlockCount(), 0u);
}

class TestPixels : public PixelArray {
public:
    void Create(uint32_t) override {}
    void Free() override {}
    void* GetData() override { return bytes_; }
    uint8_t bytes_[256] = {};
};

TEST(PixelArray, NewArrayDescribesInterleavedEightBitRgb) {
    TestPixels pixels;
    EXPECT_EQ(pixels.GetPixelType(), 1);
    EXPECT_EQ(pixels.GetSamplesPerPixel(), 3);
    EXPECT_EQ(pixels.GetBytesPerSample(), 1);
    EXPECT_EQ(pixels.GetRowStride(), 0);
    EXPECT_TRUE(pixels.GetRect().IsEmpty());
}

TEST(PixelArray, TypeSetsSamplesPerPixelAndAddressesFollowSampleSizeAndStride) {
    struct Case {
        int32_t type;
        int32_t samples;
    };
    const Case cases[] = {{0, 1}, {1, 3}, {2, 3}, {3, 4}, {4, 4}, {5, 3}, {6, 4}, {7, 3}, {-1, 3}};
    for (const Case& c : cases) {
        for (int32_t bytesPerSample : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << bytesPerSample << " bytes per sample");
            TestPixels pixels;
            pixels.SetBytesPerSample(bytesPerSample);
            pixels.SetPixelType(c.type);
            pixels.SetRowStride(40);
            EXPECT_EQ(pixels.GetPixelType(), c.type);
            EXPECT_EQ(pixels.GetSamplesPerPixel(), c.samples);
            EXPECT_EQ(pixels.GetBytesPerSample(), bytesPerSample);  // the type leaves the sample size alone
            const ptrdiff_t pixel = ptrdiff_t(c.samples) * bytesPerSample;
            EXPECT_EQ(pixels.GetPixelAddress(0, 0), pixels.bytes_);
            EXPECT_EQ(pixels.GetPixelAddress(1, 0), pixels.bytes_ + pixel);
            EXPECT_EQ(pixels.GetPixelAddress(3, 2), pixels.bytes_ + 3 * pixel + 2 * 40);
        }
    }
}

TEST(PixelArray, SettersAreKeptAsGiven) {
    TestPixels pixels;
    pixels.SetPixelType(0);
    pixels.SetSamplesPerPixel(3);  // an exporter may widen a grey array before choosing its type
    pixels.SetBytesPerSample(2);
    pixels.SetRowStride(24);
    EXPECT_EQ(pixels.GetPixelType(), 0);
    EXPECT_EQ(pixels.GetSamplesPerPixel(), 3);
    EXPECT_EQ(pixels.GetPixelAddress(2, 0), pixels.bytes_ + 12);
    EXPECT_EQ(pixels.GetPixelAddress(1, 3), pixels.bytes_ + 6 + 72);

    PTRect rect(1, 2, 30, 40);
    pixels.SetRect(rect);
    PTRect copy = pixels.GetRect();
    EXPECT_EQ(copy, rect);
    copy.left = 9;
    EXPECT_EQ(pixels.GetRect().left, 1);  // a copy, not the stored rectangle
}

TEST(PixelArray, NoMemoryGivesNoAddress) {
    class Empty : public PixelArray {
    public:
        void Create(uint32_t) override {}
        void Free() override {}
        void* GetData() override { return nullptr; }
    } empty;
    EXPECT_EQ(empty.GetPixelAddress(3, 4), nullptr);
}

}  // namespace
