// The output writer: every pixel format on fixed samples, the four walks with pad bytes that are
// never written, and every type and rotation against the reference model.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raw_image/pipeline/SdkOutputWriter.h"
#include "sim/rawgen/Pcg32.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using Plane = std::vector<int16_t>;
using Bytes = std::vector<uint8_t>;

int16_t S(uint16_t value) { return static_cast<int16_t>(value); }

struct Format {
    int32_t bytes;
    int32_t channels;
};

Format FormatOf(int32_t type)
{
    static const Format kTable[21] = {{2, 1}, {0, 0}, {1, 1}, {2, 1}, {1, 3}, {1, 4}, {2, 3},
                                      {2, 4}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {1, 3}, {2, 3},
                                      {2, 3}, {1, 1}, {2, 1}, {1, 4}, {2, 4}, {1, 3}, {2, 3}};
    return kTable[type];
}

Bytes WriteOne(int32_t type, int32_t bytesPerSample, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    const Format format = type == 0 ? Format{bytesPerSample, 1} : FormatOf(type);
    Bytes out(static_cast<size_t>(format.bytes * format.channels) + 2, 0xAA);
    SdkOutputWriter writer;
    writer.Setup(type, 0.0f, 0, 0, 0, 1, 1, format.bytes, format.channels);
    const Plane p1 = {S(a)}, p2 = {S(b)}, p3 = {S(c)}, p4 = {S(d)};
    const bool four = type == 17 || type == 18;
    EXPECT_EQ(writer.WriteStrip(p1.data(), p2.data(), p3.data(), four ? p4.data() : nullptr, out.data()), 0u) << type;
    return out;
}

TEST(OutputWriter, EveryFormatOnFixedSamples)
{
    struct Case {
        int32_t type;
        int32_t bytesPerSample;  // for type 0
        Bytes expected;          // the pixel, then two untouched bytes
    } cases[] = {
        {0, 1, {0xAB, 0xAA, 0xAA}},
        {0, 2, {0xCD, 0xAB, 0xAA, 0xAA}},
        {2, 0, {0xAB, 0xAA, 0xAA}},
        {3, 0, {0xCD, 0xAB, 0xAA, 0xAA}},
        {4, 0, {0x12, 0xAB, 0x56, 0xAA, 0xAA}},
        {5, 0, {0x00, 0x12, 0xAB, 0x56, 0xAA, 0xAA}},
        {6, 0, {0x34, 0x12, 0xCD, 0xAB, 0x78, 0x56, 0xAA, 0xAA}},
        {7, 0, {0x00, 0x00, 0x34, 0x12, 0xCD, 0xAB, 0x78, 0x56, 0xAA, 0xAA}},
        {8, 0, {0x56, 0xAB, 0x12, 0xAA, 0xAA}},
        {9, 0, {0x56, 0xAB, 0x12, 0x00, 0xAA, 0xAA}},
        {10, 0, {0x78, 0x56, 0xCD, 0xAB, 0x34, 0x12, 0xAA, 0xAA}},
        {11, 0, {0x78, 0x56, 0xCD, 0xAB, 0x34, 0x12, 0x00, 0x00, 0xAA, 0xAA}},
        {12, 0, {0x12, 0xAB, 0x56, 0xAA, 0xAA}},
        {13, 0, {0x34, 0x12, 0xCD, 0xAB, 0x78, 0x56, 0xAA, 0xAA}},
        {14, 0, {0x23, 0x01, 0xBC, 0x0A, 0x67, 0x05, 0xAA, 0xAA}},
        {15, 0, {0xAB, 0xAA, 0xAA}},
        {16, 0, {0xCD, 0xAB, 0xAA, 0xAA}},
        {17, 0, {0x12, 0xAB, 0x56, 0x9A, 0xAA, 0xAA}},
        {18, 0, {0x34, 0x12, 0xCD, 0xAB, 0x78, 0x56, 0xBC, 0x9A, 0xAA, 0xAA}},
        {19, 0, {0x12, 0x2B, 0xD7, 0xAA, 0xAA}},
        {20, 0, {0x34, 0x12, 0xCD, 0xAB, 0x78, 0x56, 0xAA, 0xAA}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteOne(c.type, c.bytesPerSample, 0x1234, 0xABCD, 0x5678, 0x9ABC), c.expected) << "type " << c.type;
}

TEST(OutputWriter, TwelveBitAndSignedDifferenceLimits)
{
    EXPECT_EQ(WriteOne(14, 0, 0xFFFF, 0, 16, 0), (Bytes{0xFF, 0x0F, 0x00, 0x00, 0x01, 0x00, 0xAA, 0xAA}));
    EXPECT_EQ(WriteOne(6, 0, 0xFFFF, 0, 0, 0), (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0xAA, 0xAA}));
    EXPECT_EQ(WriteOne(19, 0, 0, 0, 32768, 0), (Bytes{0x00, 0x80, 0x00, 0xAA, 0xAA}));
    EXPECT_EQ(WriteOne(19, 0, 0, 65535, 32767, 0), (Bytes{0x00, 0x7F, 0x00, 0xAA, 0xAA}));
}

TEST(OutputWriter, QuarterTurnOfTwoColumnsAndThreeRowsWithAPadByte)
{
    // Columns 0 and 1 of source row r hold r x 10 + 1 and r x 10 + 2 in the high byte.
    Plane plane(6);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            plane[static_cast<size_t>(r * 2 + c)] = S(static_cast<uint16_t>((r * 10 + c + 1) << 8));
    Bytes out(20, 0xAA);
    SdkOutputWriter writer;
    writer.Setup(4, 90.0f, 0, 0, 1, 2, 3, 1, 3);
    ASSERT_EQ(writer.WriteStrip(plane.data(), plane.data(), plane.data(), nullptr, out.data()), 0u);
    EXPECT_EQ(writer.GetStripPadBytes(), 2u);
    const Bytes expected = {21, 21, 21, 11, 11, 11, 1, 1, 1, 0xAA, 22, 22, 22, 12, 12, 12, 2, 2, 2, 0xAA};
    EXPECT_EQ(out, expected) << "source row 0 is the last pixel of output rows 0 and 1";
}

TEST(OutputWriter, EveryTypeAndRotationMatchesTheModel)
{
    rawgen::Pcg32 random(3);
    const int32_t columns = 5, rows = 4, left = 2, right = 1, row = left + columns + right;
    Plane planes[4];
    for (Plane& plane : planes) {
        plane.resize(static_cast<size_t>(row * rows));
        for (int16_t& v : plane) v = S(static_cast<uint16_t>(random.Next()));
    }
    for (int32_t type = 0; type <= 20; ++type) {
        if (type == 1) continue;
        for (int32_t rotation : {0, 90, 180, 270}) {
            for (int32_t pad : {0, 3}) {
                const Format format = FormatOf(type);
                refmodels::WriterModel model;
                model.type = type;
                model.bytesPerSample = format.bytes;
                model.channels = format.channels;
                model.rotation = rotation;
                model.pad = pad;
                model.columns = columns;
                model.rows = rows;
                model.left = left;
                model.right = right;
                Bytes expected(refmodels::RefStripBytes(model) + 4, 0xAA);
                const Plane* fourth = type == 17 || type == 18 ? &planes[3] : nullptr;
                ASSERT_EQ(refmodels::RefWriteStrip(model, planes[0], planes[1], planes[2], fourth, expected), 0u);
                Bytes out(expected.size(), 0xAA);
                SdkOutputWriter writer;
                writer.Setup(type, static_cast<float>(rotation), left, right, pad, columns, rows, format.bytes,
                             format.channels);
                ASSERT_EQ(writer.WriteStrip(planes[0].data(), planes[1].data(), planes[2].data(),
                                            fourth ? fourth->data() : nullptr, out.data()),
                          0u);
                EXPECT_EQ(out, expected) << "type " << type << " rotation " << rotation << " pad " << pad;
                const uint32_t lines = rotation == 0 || rotation == 180 ? rows : columns;
                EXPECT_EQ(writer.GetStripPadBytes(), lines * static_cast<uint32_t>(pad));
            }
        }
    }
}

TEST(OutputWriter, RefusedStrips)
{
    Plane plane(4, 0);
    Bytes out(32, 0xAA);
    SdkOutputWriter writer;
    writer.Setup(1, 0.0f, 0, 0, 0, 2, 2, 1, 1);
    EXPECT_EQ(writer.ThreePlanePacker(), nullptr);
    EXPECT_EQ(writer.WriteStrip(plane.data(), plane.data(), plane.data(), nullptr, out.data()), 0x6F0Au);
    writer.Setup(21, 0.0f, 0, 0, 0, 2, 2, 1, 1);
    EXPECT_EQ(writer.WriteStrip(plane.data(), plane.data(), plane.data(), nullptr, out.data()), 0x6F0Au);
    writer.Setup(17, 0.0f, 0, 0, 0, 2, 2, 1, 4);
    EXPECT_EQ(writer.WriteStrip(plane.data(), plane.data(), plane.data(), nullptr, out.data()), 0x6F0Au)
        << "four channels need the fourth plane";
    writer.Setup(4, 45.0f, 0, 0, 1, 2, 2, 1, 3);
    EXPECT_EQ(writer.WriteStrip(plane.data(), plane.data(), plane.data(), nullptr, out.data()), 0x4308u);
    EXPECT_EQ(writer.GetStripPadBytes(), 0u);
    writer.Setup(4, 0.0f, 0, 0, 0, 2, 2, 1, 1);
    EXPECT_EQ(writer.WriteStrip(plane.data(), plane.data(), plane.data(), nullptr, out.data()), 0x4113u)
        << "a channel count the format does not have";
    EXPECT_EQ(out, Bytes(32, 0xAA));
}

}  // namespace
