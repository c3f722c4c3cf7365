// The image layer's free helpers, the SCSI raw geometry and the JPEG error manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/formats/JpegErrorManager.h"
#include "raw_image/image/ScsiRawGeometry.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/CameraJpegBuilder.h"

using namespace TethrixSdk;

TEST(ImageUtilities, TiffTypeSizes)
{
    const std::pair<int, uint16_t> cases[] = {{0, 0}, {1, 1}, {2, 1},  {3, 2},  {4, 4},  {5, 8},  {6, 1}, {7, 1},
                                              {8, 2}, {9, 4}, {10, 8}, {11, 4}, {12, 8}, {13, 0}, {-1, 0}};
    for (const auto& [type, size] : cases) EXPECT_EQ(TiffTypeSize(static_cast<uint16_t>(type)), size) << type;
}

TEST(ImageUtilities, HighestBitIndex)
{
    struct Case {
        int32_t value;
        int32_t index;
        bool powerOfTwo;
    };
    const Case cases[] = {{1, 0, true},     {2, 1, true},     {1 << 30, 30, true}, {0x7FFFFFFF, 30, false},
                          {4096, 12, true}, {1000, 9, false}, {0, 0, false},       {-5, 0, false}};
    for (const Case& c : cases) {
        int32_t index = 99;
        EXPECT_EQ(HighestBitIndex(c.value, index), c.powerOfTwo) << c.value;
        EXPECT_EQ(index, c.index) << c.value;
    }
}

TEST(ImageUtilities, RotateRect)
{
    struct Case {
        float angle;
        SdkStatus status;
        SdkRect16 expected;
    };
    // clang-format off
    const Case cases[] = {
        {0.0f, sdk_status::kOk, {10, 20, 100, 50}},     {90.0f, sdk_status::kOk, {730, 10, 50, 100}},
        {-270.0f, sdk_status::kOk, {730, 10, 50, 100}}, {180.0f, sdk_status::kOk, {890, 730, 100, 50}},
        {-180.0f, sdk_status::kOk, {890, 730, 100, 50}}, {270.0f, sdk_status::kOk, {20, 890, 50, 100}},
        {-90.0f, sdk_status::kOk, {20, 890, 50, 100}},  {90.7f, sdk_status::kOk, {730, 10, 50, 100}},
        {45.0f, sdk_status::kBadRotation, {10, 20, 100, 50}}, {1e30f, sdk_status::kBadRotation, {10, 20, 100, 50}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SdkRect16 rect{10, 20, 100, 50};
        EXPECT_EQ(RotateRect(rect, 1000, 800, c.angle), c.status) << c.angle;
        EXPECT_EQ(rect.x, c.expected.x) << c.angle;
        EXPECT_EQ(rect.y, c.expected.y) << c.angle;
        EXPECT_EQ(rect.width, c.expected.width) << c.angle;
        EXPECT_EQ(rect.height, c.expected.height) << c.angle;
    }
}

TEST(ImageUtilities, NibblesAndByteOrder)
{
    uint8_t packed = 0;
    PackNibbles(20, 3, packed);
    EXPECT_EQ(packed, 0xF3);
    PackNibbles(-1, 256 + 7, packed);  // taken as unsigned bytes: 255 and 7
    EXPECT_EQ(packed, 0xF7);
    uint8_t high = 0, low = 0;
    UnpackNibbles(0xA5, high, low);
    EXPECT_EQ(high, 0xA);
    EXPECT_EQ(low, 0x5);

    uint8_t bytes[2];
    PutUInt16BE(0x1234, bytes);
    EXPECT_EQ(bytes[0], 0x12);
    PutUInt16LE(0x1234, bytes);
    EXPECT_EQ(bytes[0], 0x34);
    uint16_t swapped = 0;
    ToBigEndian16(0x1234, swapped);
    EXPECT_EQ(swapped, 0x3412);
    ToLittleEndian16(0x1234, swapped);
    EXPECT_EQ(swapped, 0x1234);
    EXPECT_EQ(ToBigEndian32(0x11223344), 0x44332211u);
    EXPECT_EQ(ToLittleEndian32(0x11223344), 0x11223344u);
    const uint8_t file[4] = {0x11, 0x22, 0x33, 0x44};
    uint32_t word;
    std::memcpy(&word, file, 4);
    EXPECT_EQ(FromBigEndian32(word), 0x11223344u);
}

TEST(ImageUtilities, CopiesAndPlanes)
{
    const uint8_t source[] = {1, 2, 3};
    std::unique_ptr<uint8_t[]> copy;
    int32_t length = 77;
    EXPECT_EQ(CopyToNewBuffer(source, 0, copy, length), 0u);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(copy);
    EXPECT_EQ(CopyToNewBuffer(source, 3, copy, length), 0u);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(copy[2], 3);

    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    uint16_t r[2], g[2], b[2];
    SplitRgb8(r, g, b, rgb, 2, 4);
    EXPECT_EQ(r[1], 4 << 4);
    EXPECT_EQ(g[0], 2 << 4);
    EXPECT_EQ(b[1], 6 << 4);

    std::vector<uint16_t> plane(5 * 4);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint16_t>(i);
    std::vector<uint16_t> region(6, 0xFFFF);
    CopyPlaneRegion16(plane.data(), SdkRect16{1, 2, 3, 2}, 5, region.data());
    EXPECT_EQ(region, (std::vector<uint16_t>{11, 12, 13, 16, 17, 18}));
    std::vector<uint16_t> untouched(2, 9);
    CopyPlaneRegion16(plane.data(), SdkRect16{0, 0, 2, 0}, 5, untouched.data());
    EXPECT_EQ(untouched, (std::vector<uint16_t>{9, 9}));
}

TEST(ImageUtilities, DateTexts)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<int16_t> fields;
    };
    const Case cases[] = {
        {"full", "2001:02:03 04:05:06", {6, 5, 4, 3, 1, 101, -1, -1, -1}},
        {"short field reads missing parts as 0", "2001:02", {0, 0, 0, 0, 1, 101, -1, -1, -1}},
        {"digits end at the first other character", "2026:12:1x 0a:59:59", {59, 59, 0, 1, 11, 126, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A heap copy of exactly the field's bytes: reading past it would be caught.
        std::unique_ptr<char[]> field(new char[c.text.size()]);
        std::memcpy(field.get(), c.text.data(), c.text.size());
        SdkTimeFields out;
        ParseDateTimeText(field.get(), c.text.size(), out);
        EXPECT_EQ(std::vector<int16_t>(out.fields, out.fields + 9), c.fields);
    }
    int64_t seconds = 0;
    // 2001-02-03 04:05:06 (DOS time keeps even seconds); the tests run with TZ=UTC.
    const auto date = static_cast<uint16_t>(((2001 - 1980) << 9) | (2 << 5) | 3);
    const auto time = static_cast<uint16_t>((4 << 11) | (5 << 5) | 3);
    EXPECT_EQ(DosDateTimeToTime(date, time, seconds), 981173106);
    EXPECT_EQ(seconds, 981173106);
}

TEST(ImageUtilities, ErrorMapping)
{
    struct Case {
        SdkStatus in;
        SdkStatus out;
    };
    // clang-format off
    const Case cases[] = {
        {sdk_status::kFileCorrupt, sdk_status::kJpegFileCorrupt},
        {sdk_status::kNotTiff, sdk_status::kJpegFileCorrupt},
        {sdk_status::kFileNoMemory, sdk_status::kJpegNoMemory},
        {sdk_status::kNoSuchExtension, SdkStatus{0x6810}},  // the JPEG layer's "no such extension"
        {sdk_status::kBeyondHeader, sdk_status::kBeyondHeader},
        {sdk_status::kCorruptStream, sdk_status::kCorruptStream},
        {sdk_status::kOk, sdk_status::kOk},
        {SdkStatus{0x1F0000}, SdkStatus{0x1F0000}},  // a source's busy answer passes unchanged
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(MapImageError(c.in), c.out) << std::hex << ToCode(c.in);
}

TEST(ScsiRawGeometry, KnownSensorsAndThumbnails)
{
    struct Case {
        uint32_t code;
        SdkStatus status;
        ScsiRawGeometry expected;
    };
    // clang-format off
    const Case cases[] = {
        {0x00, sdk_status::kOk, {160, 128, 1280, 1024, 1333248}},
        {0x80, sdk_status::kOk, {160, 128, 1280, 1024, 1374208}},
        {0x01, sdk_status::kOk, {192, 128, 1536, 1024, 1599488}},
        {0x81, sdk_status::kOk, {192, 128, 1536, 1024, 1648640}},
        {0x02, sdk_status::kOk, {192, 128, 3072, 2048, 6318080}},
        {0x82, sdk_status::kOk, {192, 128, 3072, 2048, 6367232}},
        {0xFFFFFF81, sdk_status::kOk, {192, 128, 1536, 1024, 1648640}},  // a 32-bit format value: bits 0-3 and 7 count
        {0x03, sdk_status::kUnknownScsiModel, {1, 2, 3, 4, 5}},
        {0x8F, sdk_status::kUnknownScsiModel, {1, 2, 3, 4, 5}},
    };
    // clang-format on
    for (const Case& c : cases) {
        ScsiRawGeometry g{1, 2, 3, 4, 5};
        EXPECT_EQ(GetScsiRawGeometry(c.code, g), c.status) << std::hex << c.code;
        EXPECT_EQ(g.thumbnailWidth, c.expected.thumbnailWidth);
        EXPECT_EQ(g.thumbnailHeight, c.expected.thumbnailHeight);
        EXPECT_EQ(g.sensorWidth, c.expected.sensorWidth);
        EXPECT_EQ(g.sensorHeight, c.expected.sensorHeight);
        EXPECT_EQ(g.fileSize, c.expected.fileSize) << std::hex << c.code;
    }
    EXPECT_EQ(FindScsiRawModel(1280, 1024), 0);
    EXPECT_EQ(FindScsiRawModel(1536, 1024), 1);
    EXPECT_EQ(FindScsiRawModel(3072, 2048), 2);
    EXPECT_EQ(FindScsiRawModel(640, 480), 2);
}

namespace {

// Runs the library on `bytes` and reports whether it came back through the jump. The
// row buffer is the caller's: only trivially destructible locals live in this frame,
// since the jump skips destructors.
bool DecodeReturnsThroughJump(const std::vector<uint8_t>& bytes, std::vector<JSAMPLE>& row, int& warnings)
{
    struct jpeg_decompress_struct info;
    SdkJpegErrorManager manager;
    info.err = InitJpegErrorManager(manager);
    jpeg_create_decompress(&info);
    if (setjmp(manager.jump) != 0) {
        warnings = manager.pub.num_warnings;
        jpeg_destroy_decompress(&info);
        return true;
    }
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    if (row.size() < info.output_width * static_cast<size_t>(info.output_components)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    warnings = manager.pub.num_warnings;
    jpeg_destroy_decompress(&info);
    return false;
}

bool DecodeReturnsThroughJump(const std::vector<uint8_t>& bytes, int& warnings)
{
    std::vector<JSAMPLE> row(3 * 4096);
    return DecodeReturnsThroughJump(bytes, row, warnings);
}

}  // namespace

TEST(JpegErrorManager, FatalErrorsReturnThroughTheJumpWithoutOutput)
{
    // stderr goes to a file for the duration, to show that nothing is printed.
    std::fflush(stderr);
    const int saved = dup(2);
    char path[] = "/tmp/tethrix-jpeg-stderr-XXXXXX";
    const int capture = mkstemp(path);
    ASSERT_GE(capture, 0);
    dup2(capture, 2);

    int warnings = -1;
    const bool notJpeg = DecodeReturnsThroughJump({0x00, 0x01, 0x02, 0x03}, warnings);
    const bool empty = DecodeReturnsThroughJump({0xFF, 0xD8}, warnings);
    // A stream cut inside its scan is not fatal: the library pads it, and the warning it
    // raises is counted, not printed.
    const std::vector<uint8_t> whole = rawgen::BaselineJpeg(64, 48, false, 90);
    const uint8_t sos[2] = {0xFF, 0xDA};
    const auto scan = std::search(whole.begin(), whole.end(), sos, sos + 2);
    const std::vector<uint8_t> cut(whole.begin(), scan + (whole.end() - scan) / 2);
    int wholeWarnings = -1, cutWarnings = -1;
    const bool wholeJumped = DecodeReturnsThroughJump(whole, wholeWarnings);
    const bool cutJumped = DecodeReturnsThroughJump(cut, cutWarnings);

    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    const off_t printed = lseek(capture, 0, SEEK_END);
    close(capture);
    unlink(path);

    EXPECT_TRUE(notJpeg);
    EXPECT_TRUE(empty);
    EXPECT_FALSE(wholeJumped);
    EXPECT_EQ(wholeWarnings, 0);
    EXPECT_FALSE(cutJumped);
    EXPECT_GE(cutWarnings, 1);
    EXPECT_EQ(printed, 0);

    SdkJpegErrorManager manager;
    jpeg_error_mgr* pub = InitJpegErrorManager(manager);
    EXPECT_EQ(pub, &manager.pub);
    EXPECT_EQ(pub->trace_level, 0);
    EXPECT_EQ(pub->jpeg_message_table, nullptr);
    struct jpeg_decompress_struct info {};
    info.err = pub;
    pub->emit_message(reinterpret_cast<j_common_ptr>(&info), -1);
    pub->emit_message(reinterpret_cast<j_common_ptr>(&info), 1);
    EXPECT_EQ(pub->num_warnings, 1);
    pub->msg_code = 12;
    pub->reset_error_mgr(reinterpret_cast<j_common_ptr>(&info));
    EXPECT_EQ(pub->num_warnings, 0);
    EXPECT_EQ(pub->msg_code, 0);
}
