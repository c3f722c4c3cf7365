// The blocks a camera JPEG's rows are decoded into: taken as the rows arrive, joined in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "raw_image/pipeline/JpegRowBlocks.h"

using namespace TethrixSdk;

namespace {

// Rows of `rowBytes` bytes, each filled with its index.
void FillRows(JpegRowBlocks& rows, uint64_t count, uint64_t rowBytes)
{
    for (uint64_t r = 0; r < count; ++r) {
        uint8_t* row = rows.Row(r);
        ASSERT_NE(row, nullptr) << r;
        std::memset(row, static_cast<int>(r), static_cast<size_t>(rowBytes));
    }
}

TEST(JpegRowBlocks, RowsAcrossSeveralBlocksJoinInOrder)
{
    // Five rows of 3 MiB fit a block: twelve rows take three blocks, the last one of two rows.
    const uint64_t rowBytes = uint64_t{3} << 20, count = 12;
    JpegRowBlocks rows;
    ASSERT_TRUE(rows.Begin(rowBytes, count));
    FillRows(rows, count, rowBytes);
    EXPECT_EQ(rows.Row(count), nullptr) << "past the frame";
    const std::unique_ptr<uint8_t[]> all = rows.Join();
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(rows.Bytes(), rowBytes * count);
    for (uint64_t r = 0; r < count; ++r) {
        EXPECT_EQ(all[r * rowBytes], r);
        EXPECT_EQ(all[(r + 1) * rowBytes - 1], r);
    }
}

TEST(JpegRowBlocks, OneBlockIsHandedOverItself)
{
    JpegRowBlocks rows;
    ASSERT_TRUE(rows.Begin(48 * 3, 32));
    const uint8_t* first = rows.Row(0);
    FillRows(rows, 32, 48 * 3);
    const std::unique_ptr<uint8_t[]> all = rows.Join();
    EXPECT_EQ(all.get(), first);
    EXPECT_EQ(all[31 * 48 * 3], 31);
}

TEST(JpegRowBlocks, MemoryComesWithTheRowsNotWithTheFrame)
{
    JpegRowBlocks rows;
    EXPECT_FALSE(rows.Begin(0, 10));
    EXPECT_FALSE(rows.Begin(10, 0));
    EXPECT_FALSE(rows.Begin(65535 * 3, 65535)) << "a frame beyond 1 GiB";
    // A frame just below 1 GiB takes a block for the rows that came, and no more.
    ASSERT_TRUE(rows.Begin(32767, 32767));
    EXPECT_NE(rows.Row(0), nullptr);
    EXPECT_EQ(rows.Row(5000), nullptr) << "rows arrive in order, block by block";
    EXPECT_EQ(rows.Join(), nullptr) << "the frame's rows are not all there";
}

}  // namespace
