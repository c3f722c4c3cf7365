// Integers of a named byte order in byte buffers: every width and order at an odd address,
// appends to both kinds of byte container, the swaps, and the same answers at compile time.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"

namespace {

using Platform::OrderOf;

constexpr uint16_t LoadBigAtCompileTime() {
    constexpr uint8_t bytes[2] = {0x12, 0x34};
    return Platform::LoadBig16(bytes);
}
static_assert(LoadBigAtCompileTime() == 0x1234);
static_assert(Platform::Swap32(0x11223344u) == 0x44332211u);
static_assert(Platform::OrderOf(true) == std::endian::big);

struct Case {
    uint64_t value;
    int width;  // bytes
    bool big;
    std::vector<uint8_t> bytes;
};

const Case kCases[] = {
    {0x1234, 2, true, {0x12, 0x34}},
    {0x1234, 2, false, {0x34, 0x12}},
    {0x89ABCDEF, 4, true, {0x89, 0xAB, 0xCD, 0xEF}},
    {0x89ABCDEF, 4, false, {0xEF, 0xCD, 0xAB, 0x89}},
    {0x0102030405060708, 8, true, {1, 2, 3, 4, 5, 6, 7, 8}},
    {0x0102030405060708, 8, false, {8, 7, 6, 5, 4, 3, 2, 1}},
    {0xFFFE, 2, false, {0xFE, 0xFF}},  // a swapped byte-order mark reads as itself
};

uint64_t Load(const uint8_t* p, const Case& c) {
    const std::endian order = OrderOf(c.big);
    if (c.width == 2) return Platform::Load16(p, order);
    if (c.width == 4) return Platform::Load32(p, order);
    return Platform::Load64(p, order);
}

void Store(uint8_t* p, const Case& c) {
    const std::endian order = OrderOf(c.big);
    if (c.width == 2) Platform::Store16(p, uint16_t(c.value), order);
    if (c.width == 4) Platform::Store32(p, uint32_t(c.value), order);
    if (c.width == 8) Platform::Store64(p, c.value, order);
}

TEST(ByteOrder, LoadsAndStoresEveryWidthAndOrderAtAnOddAddress) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value << (c.big ? " big" : " little"));
        std::array<uint8_t, 11> buffer{};
        buffer.fill(0xAA);
        Store(buffer.data() + 1, c);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 1, buffer.begin() + 1 + c.width), c.bytes);
        EXPECT_EQ(buffer[0], 0xAA);
        EXPECT_EQ(buffer[size_t(1 + c.width)], 0xAA) << "nothing written past the value";
        EXPECT_EQ(Load(c.bytes.data(), c), c.value);
        EXPECT_EQ(Load(buffer.data() + 1, c), c.value);
    }
}

TEST(ByteOrder, NamedFormsMatchTheirOrder) {
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Platform::LoadBig16(bytes), 0x0102u);
    EXPECT_EQ(Platform::LoadLittle16(bytes), 0x0201u);
    EXPECT_EQ(Platform::LoadBig24(bytes), 0x010203u);
    EXPECT_EQ(Platform::LoadBig32(bytes), 0x01020304u);
    EXPECT_EQ(Platform::LoadLittle32(bytes), 0x04030201u);
    EXPECT_EQ(Platform::LoadBig64(bytes), 0x0102030405060708u);
    EXPECT_EQ(Platform::LoadLittle64(bytes), 0x0807060504030201u);
    EXPECT_EQ(Platform::LoadNative32(bytes), std::endian::native == std::endian::big ? 0x01020304u : 0x04030201u);

    uint8_t out[4] = {0, 0, 0, 0xAA};
    Platform::StoreBig24(out, 0xFF123456);  // the low 24 bits
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0xAA}));
}

TEST(ByteOrder, AppendsToVectorsAndStrings) {
    std::vector<uint8_t> bytes;
    Platform::AppendBig16(bytes, 0x0102);
    Platform::AppendBig32(bytes, 0x03040506);
    Platform::AppendLittle16(bytes, 0x0807);
    Platform::AppendLittle32(bytes, 0x0C0B0A09);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    std::string text = "x";
    Platform::AppendLittle64(text, 0x8000000000000041);
    EXPECT_EQ(text, std::string("xA\0\0\0\0\0\0\x80", 9));
}

TEST(ByteOrder, SwapsTurnEachElementAroundAndLeaveAShortTail) {
    EXPECT_EQ(Platform::Swap16(0x1234), 0x3412);
    EXPECT_EQ(Platform::Swap64(0x0102030405060708), 0x0807060504030201u);
    struct Row {
        size_t width;
        std::vector<uint8_t> after;
    };
    const Row rows[] = {
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, {2, 1, 4, 3, 6, 5, 8, 7, 9}},
        {4, {4, 3, 2, 1, 8, 7, 6, 5, 9}},
        {8, {8, 7, 6, 5, 4, 3, 2, 1, 9}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        Platform::SwapEachElement(bytes.data(), bytes.size(), row.width);
        EXPECT_EQ(bytes, row.after) << row.width << "-byte elements";
    }
}

}  // namespace
