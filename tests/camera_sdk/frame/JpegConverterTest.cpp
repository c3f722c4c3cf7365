// The JPEG conversion of the C interface: its quantisation tables, the downsizing, the file it
// writes against the JPEG library compressing the same pixels with the same tables, the options,
// the settings it puts back, and what happens to the file when a conversion fails.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkImageTable.h"
#include "camera_sdk/frame/SdkJpegConverter.h"
#include "camera_sdk/testing/SdkFrameTesting.h"
#include "platform/DebugOutput.h"
#include "platform/ReplacementFile.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "raw_image/formats/JpegQuantTables.h"
#include "raw_image/formats/PhotoshopBlock.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "tests/raw_image/image/ImageFixture.h"
#include "tests/support/camera_sdk/StubRenderImage.h"
#include "tests/support/common/CommandOutput.h"
#include "tests/support/common/EntriesAsTheyAre.h"
#include "tests/support/common/ScratchFolder.h"

using namespace TethrixSdk;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::array<int, 64> kZigZag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Output of a command, or nothing when the tool is missing.
std::string RunTool(const std::string& command) { return testsupport::CommandOutput(command + " 2>&1"); }

Bytes ReadFile(const std::string& path) {
    const std::string text = ScratchFolder::Read(path);
    return Bytes(text.begin(), text.end());
}

// The tables of the file's DQT segments, in natural order, by table id.
std::array<std::array<int, 64>, 2> FileTables(const Bytes& file) {
    std::array<std::array<int, 64>, 2> tables{};
    size_t p = 2;
    while (p + 4 <= file.size() && file[p] == 0xFF && file[p + 1] != 0xDA) {
        const size_t length = (file[p + 2] << 8) | file[p + 3];
        if (file[p + 1] == 0xDB) {
            for (size_t q = p + 4; q + 65 <= p + 2 + length; q += 65) {
                const int id = file[q] & 0x0F;
                for (int i = 0; i < 64; ++i)
                    tables[static_cast<size_t>(id & 1)][static_cast<size_t>(kZigZag[static_cast<size_t>(i)])] =
                        file[q + 1 + static_cast<size_t>(i)];
            }
        }
        p += 2 + length;
    }
    return tables;
}

std::array<int, 64> Scaled(const QuantTable& table, int quality) {
    const int scale = jpeg_quality_scaling(quality);
    std::array<int, 64> out{};
    for (size_t i = 0; i < 64; ++i) out[i] = std::clamp((table[i] * scale + 50) / 100, 1, 255);
    return out;
}

// What the library writes for the same pixels and tables on its own.
Bytes BareJpeg(const Bytes& pixels, uint32_t width, uint32_t height, int components, const QuantTable& luminance,
               const QuantTable& chrominance, int quality, uint32_t density) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;
    info.X_density = info.Y_density = static_cast<UINT16>(density);
    unsigned int table[64];
    std::copy(luminance.begin(), luminance.end(), table);
    jpeg_add_quant_table(&info, 0, table, jpeg_quality_scaling(quality), TRUE);
    std::copy(chrominance.begin(), chrominance.end(), table);
    jpeg_add_quant_table(&info, 1, table, jpeg_quality_scaling(quality), TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = const_cast<uint8_t*>(pixels.data()) + info.next_scanline * row;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The reference downsizing, written straight from the groups of pixels.
Bytes Downsized(const Bytes& pixels, uint32_t width, uint32_t height, uint32_t c, uint32_t sizeOption) {
    Bytes out;
    const auto at = [&](uint32_t x, uint32_t y, uint32_t k) {
        return pixels[(static_cast<size_t>(y) * width + x) * c + k];
    };
    if (sizeOption == 0) return pixels;
    if (sizeOption == 2) {
        for (uint32_t y = 0; y + 1 < height; y += 2)
            for (uint32_t x = 0; x + 1 < width; x += 2)
                for (uint32_t k = 0; k < c; ++k)
                    out.push_back(static_cast<uint8_t>(
                        (at(x, y, k) + at(x + 1, y, k) + at(x, y + 1, k) + at(x + 1, y + 1, k)) >> 2));
        return out;
    }
    for (uint32_t y = 0; y + 2 < height; y += 3) {
        for (uint32_t x = 0; x + 2 < width; x += 3) {
            for (uint32_t k = 0; k < c; ++k) out.push_back(at(x, y, k));
            for (uint32_t k = 0; k < c; ++k)
                out.push_back(static_cast<uint8_t>((at(x + 1, y, k) + at(x + 2, y, k)) >> 1));
        }
        for (uint32_t x = 0; x + 2 < width; x += 3) {
            for (uint32_t k = 0; k < c; ++k)
                out.push_back(static_cast<uint8_t>((at(x, y + 1, k) + at(x, y + 2, k)) >> 1));
            for (uint32_t k = 0; k < c; ++k)
                out.push_back(static_cast<uint8_t>(
                    (at(x + 1, y + 1, k) + at(x + 2, y + 1, k) + at(x + 1, y + 2, k) + at(x + 2, y + 2, k)) >> 2));
        }
    }
    return out;
}

TEST(JpegQuantTables, StoredTablesDerivedEndsAndRows) {
    // Set B rows by quality; the derived tables keep their set's shape between their own ends.
    struct Ends {
        QuantSet set;
        int row;
        int lumFirst, lumLast, chromFirst, chromLast, quality;
    };
    const Ends ends[] = {
        {QuantSet::A, 0, 7, 147, 7, 147, 50},   {QuantSet::A, 1, 14, 255, 14, 255, 50},
        {QuantSet::A, 2, 24, 255, 24, 255, 50}, {QuantSet::A, 3, 7, 42, 7, 42, 50},
        {QuantSet::A, 4, 14, 84, 14, 84, 50},   {QuantSet::A, 5, 24, 149, 24, 149, 50},
        {QuantSet::A, 6, 7, 24, 7, 24, 50},     {QuantSet::A, 7, 13, 47, 13, 47, 50},
        {QuantSet::A, 8, 24, 84, 24, 84, 50},   {QuantSet::B, 0, 6, 44, 6, 44, 50},
        {QuantSet::B, 1, 6, 44, 6, 44, 35},     {QuantSet::B, 2, 6, 44, 6, 44, 20},
        {QuantSet::B, 3, 6, 19, 6, 19, 50},     {QuantSet::B, 7, 6, 12, 6, 12, 35},
        {QuantSet::C, 0, 3, 6, 3, 16, 50},      {QuantSet::C, 1, 3, 15, 3, 70, 50},
        {QuantSet::C, 2, 3, 34, 3, 255, 50},    {QuantSet::C, 3, 3, 10, 3, 31, 50},
        {QuantSet::C, 4, 3, 34, 3, 255, 30},    {QuantSet::C, 5, 3, 56, 3, 255, 30},
        {QuantSet::C, 6, 3, 15, 3, 70, 30},     {QuantSet::C, 7, 3, 56, 3, 255, 50},
        {QuantSet::C, 8, 3, 121, 3, 255, 50},
    };
    for (const Ends& e : ends) {
        SCOPED_TRACE(testing::Message() << "set " << static_cast<int>(e.set) << " row " << e.row);
        const QuantRow row = BuiltInQuantRow(e.set, e.row);
        EXPECT_EQ((*row.luminance)[0], e.lumFirst);
        EXPECT_EQ((*row.luminance)[63], e.lumLast);
        EXPECT_EQ((*row.chrominance)[0], e.chromFirst);
        EXPECT_EQ((*row.chrominance)[63], e.chromLast);
        EXPECT_EQ(row.quality, e.quality);
        EXPECT_TRUE(std::all_of(row.luminance->begin(), row.luminance->end(), [](uint8_t v) { return v >= 1; }));
    }
    // A1 from A0 (7..147 to 14..255): entry 8 of A0 is 7, entry 1 of row 2 is 7, the 8th of row 8 is 26.
    const QuantTable& a1 = *BuiltInQuantRow(QuantSet::A, 1).luminance;
    const QuantTable& a0 = *BuiltInQuantRow(QuantSet::A, 0).luminance;
    for (size_t i = 0; i < 64; ++i) {
        const int expected = 14 + (2 * (a0[i] - 7) * (255 - 14) + 140) / 280;
        EXPECT_EQ(a1[i], std::clamp(expected, 1, 255)) << i;
    }
    EXPECT_EQ(QuantSetOfModel(1), QuantSet::B);
    EXPECT_EQ(QuantSetOfModel(3), QuantSet::B);
    EXPECT_EQ(QuantSetOfModel(13), QuantSet::A);
    EXPECT_EQ(QuantSetOfModel(18), QuantSet::A);
    EXPECT_EQ(QuantSetOfModel(11), QuantSet::C);
    EXPECT_EQ(QuantSetOfModel(0), QuantSet::C);
    EXPECT_EQ(CameraQuantTag(0), 3135);
    EXPECT_EQ(CameraQuantTag(6), 3133);
    EXPECT_EQ(CameraQuantTag(8), 3139);
}

TEST(JpegDownsizing, GroupsOfRowsAndPixels) {
    // Three rows of three RGB pixels become two rows of two; seven rows make two groups. Rows of
    // several groups of pixels, in place, of grey and colour, with a pixel left over at the end.
    for (const auto& [width, c] : {std::pair{3u, 3u}, std::pair{16u, 3u}, std::pair{16u, 1u}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << c);
        Bytes rows(7 * width * c);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 % 251);
        const Bytes source = rows;
        EXPECT_EQ(
            SdkJpegConverter::DownsizeTwoThirds(rows.data(), 7, static_cast<int32_t>(width), static_cast<int32_t>(c)),
            4);
        const Bytes expected = Downsized(source, width, 6, c, 1);
        EXPECT_EQ(Bytes(rows.begin(), rows.begin() + static_cast<ptrdiff_t>(expected.size())), expected);
        rows = source;
        EXPECT_EQ(SdkJpegConverter::DownsizeHalf(rows.data(), 7, static_cast<int32_t>(width), static_cast<int32_t>(c)),
                  3);
        const Bytes halves = Downsized(source, width, 6, c, 2);
        EXPECT_EQ(Bytes(rows.begin(), rows.begin() + static_cast<ptrdiff_t>(halves.size())), halves);
    }

    Bytes grey = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    EXPECT_EQ(SdkJpegConverter::DownsizeHalf(grey.data(), 3, 3, 1), 1);
    EXPECT_EQ(grey[0], (10 + 20 + 40 + 50) >> 2);
}

// Images of the raw image layer's fixture, converted through the open SDK.
class JpegConverter : public rawiotest::ImageTest {
protected:
    void SetUp() override {
        rawiotest::ImageTest::SetUp();
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        while (DCCloseDriver() == 0) {
        }
        ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    }
    void TearDown() override {
        while (DCCloseDriver() == 0) {
        }
    }

    // A source of the fixture that the open SDK's images find: registered in its table.
    FakeSdkSource& RegisteredSource() {
        FakeSdkSource& source = Source();
        source.Descriptor()->handle = static_cast<uint32_t>(SdkFrameTesting::RegisterSource(&source));
        return source;
    }

    struct Result {
        SdkStatus status = sdk_status::kOk;
        Bytes file;
    };

    Result Convert(StubRenderImage& stub, const std::string& name, std::array<uint32_t, 5> options,
                   uint32_t bufferBytes, SdkImageDescriptor* descriptor = nullptr) {
        SdkImageDescriptor own = stub.Descriptor();
        SdkImageDescriptor& d = descriptor != nullptr ? *descriptor : own;
        Bytes memory(bufferBytes);
        SdkImageBuffer buffer{memory.data(), bufferBytes, 0, nullptr, nullptr};
        Result result;
        result.status = FromCode(DCConvertToJPEG(&d, (folder_ / name).c_str(), &buffer, nullptr, options.data()));
        EXPECT_EQ(buffer.size, bufferBytes);
        EXPECT_EQ(buffer.strip, nullptr);
        if (ScratchFolder::Exists(folder_ / name)) result.file = ReadFile(folder_ / name);
        return result;
    }

    // A full-size conversion to any path, with or without overwrite; only its status (the
    // target may be a pipe, which a read would wait on).
    static int32_t ConvertTo(StubRenderImage& stub, const std::string& path, uint32_t overwrite) {
        SdkImageDescriptor d = stub.Descriptor();
        Bytes memory(static_cast<size_t>(d.geometry.outputWidth) * 3 * 8);  // strips of eight rows
        SdkImageBuffer buffer{memory.data(), static_cast<uint32_t>(memory.size()), 0, nullptr, nullptr};
        const uint32_t options[5] = {0, 0, 0, 1, overwrite};
        return DCConvertToJPEG(&d, path.c_str(), &buffer, nullptr, options);
    }

    size_t FilesInFolder() const {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path())) ++count;
        return count;
    }

    ScratchFolder folder_;
};

TEST_F(JpegConverter, FilesAreTheLibrarysStreamWithThePhotoshopSegmentBehindTheJfifHeader) {
    const uint32_t width = 61, height = 47;
    struct Case {
        int32_t model;
        QuantSet set;
        uint32_t size;
        uint32_t quality;
        int32_t type;
    };
    const Case cases[] = {
        {11, QuantSet::C, 0, 0, 4}, {2, QuantSet::B, 1, 1, 4},  {13, QuantSet::A, 2, 2, 4},
        {11, QuantSet::C, 1, 2, 2}, {18, QuantSet::A, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " size " << c.size << " quality " << c.quality
                                        << " type " << c.type);
        StubRenderImage stub(width, height, c.model);
        const Bytes iptc = rawgen::IptcRecords({{5, "Stub"}});
        ASSERT_EQ(stub.GiveIptc(iptc), 0u);
        ASSERT_EQ(stub.SetImageType(c.type, 0), 0);
        const uint32_t components = c.type == 2 ? 1 : 3;
        // Strips of 8 rows: neither a multiple of 3 nor the whole image.
        const Result r = Convert(stub, "out.jpg", {c.size, c.quality, 0, 1, 0}, width * components * 10);
        ASSERT_EQ(r.status, 0);
        const QuantRow row = BuiltInQuantRow(c.set, static_cast<int32_t>(3 * c.size + c.quality));
        const uint32_t outWidth = c.size == 1 ? width / 3 * 2 : c.size == 2 ? width / 2 : width;
        const uint32_t outHeight = c.size == 1 ? height / 3 * 2 : c.size == 2 ? height / 2 : height;
        Bytes pixels = Downsized(stub.Pixels(c.type), width, height, components, c.size);
        ASSERT_EQ(pixels.size(), size_t{outWidth} * outHeight * components);
        const Bytes bare = BareJpeg(pixels, outWidth, outHeight, static_cast<int>(components), *row.luminance,
                                    *row.chrominance, row.quality, 300);
        SdkResolutionExtension resolution{300, 1, 0};
        Bytes block;
        ASSERT_EQ(BuildPhotoshopBlock(stub.IptcData().data(), stub.IptcLength(), &resolution, block), 0u);
        Bytes expected(bare.begin(), bare.begin() + 20);
        expected.insert(expected.end(), block.begin(), block.end());
        expected.insert(expected.end(), bare.begin() + 20, bare.end());
        EXPECT_EQ(r.file, expected);
        const auto tables = FileTables(r.file);
        EXPECT_EQ(tables[0], Scaled(*row.luminance, row.quality));
        // Still in the type the caller had set.
        int32_t type = 0;
        SdkImageDescriptor d = stub.Descriptor();
        EXPECT_EQ(DCGetImageType(&d, &type), 0);
        EXPECT_EQ(type, c.type);
        std::filesystem::remove(folder_ / "out.jpg");
    }
}

TEST_F(JpegConverter, SettingsArePutBackAndAnImageWithoutIptcGetsNoSegment) {
    StubRenderImage stub(40, 30);
    stub.WithoutIptcExtension();
    SdkImageDescriptor d = stub.Descriptor();
    ASSERT_EQ(DCSetSubSample(&d, 2), 0);
    ASSERT_EQ(DCSetImagePadBytes(&d, 3), 0);
    const Result r = Convert(stub, "plain.jpg", {0, 0, 0, 1, 0}, 40 * 3 * 30, &d);
    ASSERT_EQ(r.status, 0);
    // Rendered at full size whatever the sub-sampling was; SOI, JFIF, then the library's tables.
    ASSERT_GT(r.file.size(), 24u);
    EXPECT_EQ(Bytes(r.file.begin(), r.file.begin() + 4), (Bytes{0xFF, 0xD8, 0xFF, 0xE0}));
    EXPECT_EQ(r.file[20], 0xFF);
    EXPECT_EQ(r.file[21], 0xDB);
    uint16_t factor = 0;
    uint8_t pad = 0;
    EXPECT_EQ(DCGetSubSample(&d, &factor), 0);
    EXPECT_EQ(DCGetImagePadBytes(&d, &pad), 0);
    EXPECT_EQ(factor, 2);
    EXPECT_EQ(pad, 3);
    EXPECT_EQ(d.geometry.outputWidth, 20u);
}

// A colour image of output type 3 converts as grey, one of type 5 as RGB; either keeps its type.
TEST_F(JpegConverter, OtherTypesConvertAsGreyOrRgbAndAreGivenBack) {
    for (const auto& [stored, working] : {std::pair{3, 2}, std::pair{5, 4}}) {
        SCOPED_TRACE(stored);
        StubRenderImage stub(40, 30);
        ASSERT_EQ(stub.SetImageType(working, 0), 0);
        const Result plain = Convert(stub, "plain.jpg", {0, 0, 0, 1, 0}, 40 * 3 * 30);
        ASSERT_EQ(plain.status, 0);
        ASSERT_EQ(stub.SetImageType(stored, 0), 0);
        const Result other = Convert(stub, "other.jpg", {0, 0, 0, 1, 0}, 40 * 3 * 30);
        ASSERT_EQ(other.status, 0);
        EXPECT_EQ(other.file, plain.file);
        int32_t type = 0;
        SdkImageDescriptor d = stub.Descriptor();
        EXPECT_EQ(DCGetImageType(&d, &type), 0);
        EXPECT_EQ(type, stored);
        std::filesystem::remove(folder_ / "plain.jpg");
        std::filesystem::remove(folder_ / "other.jpg");
    }
}

TEST_F(JpegConverter, RefusalsTouchNothing) {
    StubRenderImage stub(40, 30);
    SdkImageDescriptor d = stub.Descriptor();
    struct Case {
        const char* name;
        std::array<uint32_t, 5> options;
        uint32_t buffer;
        int32_t kind;
        uint32_t capabilities;
        SdkStatus status;
        uint32_t iptcBytes = 0;  // the image's IPTC record
    };
    const Case cases[] = {
        {"size option 3", {3, 0, 0, 1, 0}, 40 * 3 * 30, 0, 0x300, sdk_status::kJpegBadOption},
        {"quality option 3", {0, 3, 0, 1, 0}, 40 * 3 * 30, 0, 0x300, sdk_status::kJpegBadOption},
        {"a JPEG image not cleared for conversion",
         {0, 0, 0, 1, 0},
         40 * 3 * 30,
         1,
         0x200,
         sdk_status::kJpegConversionNotAllowed},
        {"a wide file not cleared for conversion",
         {0, 0, 0, 1, 0},
         40 * 3 * 30,
         3,
         0x000,
         sdk_status::kNotForThisImage},
        {"a buffer under three rows", {0, 0, 0, 1, 0}, 40 * 3 * 3 - 1, 0, 0x300, sdk_status::kInvalid},
        // The Photoshop segment's 16-bit length holds 64,436 bytes of IPTC data.
        {"an IPTC record of 64,437 bytes", {0, 0, 0, 1, 0}, 40 * 3 * 30, 0, 0x300, sdk_status::kIptcTooLong, 64437},
        {"an IPTC record of 200,000 bytes", {0, 0, 0, 1, 0}, 40 * 3 * 30, 0, 0x300, sdk_status::kIptcTooLong, 200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(stub.GiveIptc(Bytes(c.iptcBytes, 0x1C)), 0u);
        stub.Describe(c.kind, c.capabilities);
        d = stub.Descriptor();
        const int renders = stub.Renders();
        const Result r = Convert(stub, "refused.jpg", c.options, c.buffer, &d);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(stub.Renders(), renders);
        EXPECT_EQ(FilesInFolder(), 0u);
    }
}

TEST_F(JpegConverter, FailuresLeaveNoFileAndAReplacedFileStays) {
    StubRenderImage stub(40, 30);
    const std::string path = folder_.Write("kept.jpg", "the earlier picture");
    // Without overwrite an existing file is the system's file-exists, and stays.
    Result r = Convert(stub, "kept.jpg", {0, 0, 0, 1, 0}, 40 * 3 * 30);
    EXPECT_EQ(r.status, 80);
    EXPECT_EQ(ScratchFolder::Read(path), "the earlier picture");

    // A render failing half way: no file, and with overwrite the old file is still there.
    stub.FailRenderAt(2, sdk_status::kProcessingNoMemory);
    r = Convert(stub, "new.jpg", {0, 0, 0, 1, 0}, 40 * 3 * 8);
    EXPECT_EQ(r.status, 0x6F01);
    EXPECT_FALSE(ScratchFolder::Exists(folder_ / "new.jpg"));
    r = Convert(stub, "kept.jpg", {0, 0, 0, 1, 1}, 40 * 3 * 8);
    EXPECT_EQ(r.status, 0x6F01);
    EXPECT_EQ(ScratchFolder::Read(path), "the earlier picture");
    EXPECT_EQ(FilesInFolder(), 1u);

    // A library failure (an image two pixels wide has no width at two thirds) at its stage.
    StubRenderImage narrow(2, 30);
    r = Convert(narrow, "narrow.jpg", {1, 0, 0, 1, 0}, 2 * 3 * 30);
    EXPECT_EQ(r.status, 0x6825);
    EXPECT_EQ(FilesInFolder(), 1u);

    // With overwrite a complete conversion replaces the file.
    stub.FailRenderAt(-1, sdk_status::kOk);
    r = Convert(stub, "kept.jpg", {0, 0, 0, 1, 1}, 40 * 3 * 8);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Bytes(r.file.begin(), r.file.begin() + 2), (Bytes{0xFF, 0xD8}));
    EXPECT_EQ(FilesInFolder(), 1u);
    // A folder that is not there.
    SdkImageDescriptor d = stub.Descriptor();
    Bytes memory(40 * 3 * 30);
    SdkImageBuffer buffer{memory.data(), static_cast<uint32_t>(memory.size()), 0, nullptr, nullptr};
    const uint32_t options[5] = {0, 0, 0, 1, 0};
    EXPECT_EQ(DCConvertToJPEG(&d, (folder_ / "missing/out.jpg").c_str(), &buffer, nullptr, options), 3);
}

// What stands at the target decides what an overwriting conversion may do. A regular file
// (or nothing, also at the end of a link) takes the picture, the link staying, and a hard link
// gets it under the given name only; a read-only file, and anything that the rename would
// replace or that would swallow the picture, is refused with access denied and words that say
// what stands there, every name in the folder left as it was. Without overwrite anything that
// stands there is the system's file-exists.
TEST_F(JpegConverter, OnlyARegularFileOrNothingAtTheTargetTakesThePicture) {
    struct Case {
        const char* label;
        std::function<void(const std::string& folder, const std::string& target)> make;
        uint32_t overwrite;
        SdkStatus status;
        const char* said;    // of a refusal, behind the target's path; %F stands for the folder
        const char* holder;  // where the picture ends up (through the links), when it is taken
    };
    const auto older = [](const std::string& path) { std::ofstream(path) << "an older picture"; };
    const auto pipe = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); };
    const Case cases[] = {
        {"nothing", [](const std::string&, const std::string&) {}, 1, sdk_status::kOk, "", "out.jpg"},
        {"nothing without overwrite", [](const std::string&, const std::string&) {}, 0, sdk_status::kOk, "", "out.jpg"},
        {"a regular file", [&](const std::string&, const std::string& t) { older(t); }, 1, sdk_status::kOk, "",
         "out.jpg"},
        {"a read-only file",
         [&](const std::string&, const std::string& t) {
             older(t);
             ASSERT_EQ(::chmod(t.c_str(), 0444), 0);
         },
         1, SdkStatus{5}, "\" is read-only; nothing was written", ""},
        {"a hard-linked file: the other name keeps the old one",
         [&](const std::string& f, const std::string& t) {
             older(f + "/other.jpg");
             ASSERT_EQ(::link((f + "/other.jpg").c_str(), t.c_str()), 0);
         },
         1, sdk_status::kOk, "", "out.jpg"},
        {"a regular file without overwrite", [&](const std::string&, const std::string& t) { older(t); }, 0,
         SdkStatus{80}, "", ""},
        {"a named pipe", [&](const std::string&, const std::string& t) { pipe(t); }, 1, SdkStatus{5},
         "\" is a named pipe, not a regular file; nothing was written", ""},
        {"a named pipe without overwrite", [&](const std::string&, const std::string& t) { pipe(t); }, 0, SdkStatus{80},
         "", ""},
        {"a link to a named pipe",
         [&](const std::string& f, const std::string& t) {
             pipe(f + "/pipe");
             ASSERT_EQ(::symlink("pipe", t.c_str()), 0);
         },
         1, SdkStatus{5}, "\" leads to \"%F/pipe\", a named pipe, not a regular file; nothing was written", ""},
        {"a loop of links",
         [](const std::string& f, const std::string& t) {
             ASSERT_EQ(::symlink("other", t.c_str()), 0);
             ASSERT_EQ(::symlink(t.c_str(), (f + "/other").c_str()), 0);
         },
         1, SdkStatus{5},
         "\" is a symbolic link whose chain of links never ends in a file (a loop); nothing was written", ""},
        {"a folder", [](const std::string&, const std::string& t) { ASSERT_EQ(::mkdir(t.c_str(), 0755), 0); }, 1,
         SdkStatus{5}, "\" is a folder, not a regular file; nothing was written", ""},
        {"a link to a regular file",
         [&](const std::string& f, const std::string& t) {
             older(f + "/stored.jpg");
             ASSERT_EQ(::symlink("stored.jpg", t.c_str()), 0);
         },
         1, sdk_status::kOk, "", "stored.jpg"},
        {"a link that leads nowhere yet",
         [](const std::string&, const std::string& t) { ASSERT_EQ(::symlink("made.jpg", t.c_str()), 0); }, 1,
         sdk_status::kOk, "", "made.jpg"},
    };
    StubRenderImage stub(40, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder folder;
        const std::string target = folder / "out.jpg";
        c.make(folder.Path(), target);
        const auto before = testsupport::EntriesAsTheyAre(folder.Path());
        Platform::ScopedDebugCapture capture;
        EXPECT_EQ(ConvertTo(stub, target, c.overwrite), c.status);
        const auto after = testsupport::EntriesAsTheyAre(folder.Path());
        if (c.status != 0) {
            EXPECT_EQ(after, before);
            if (*c.said != '\0') {
                std::string said = std::string("DCConvertToJPEG: the target \"") + target + c.said;
                if (const size_t at = said.find("%F"); at != std::string::npos) said.replace(at, 2, folder.Path());
                EXPECT_TRUE(capture.Contains(said)) << said;
            }
            continue;
        }
        // The picture is at the end of the links, the links stay, and nothing else is new.
        const Bytes file = ReadFile(folder / c.holder);
        ASSERT_GT(file.size(), 4u);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 2), (Bytes{0xFF, 0xD8}));
        EXPECT_EQ(Bytes(file.end() - 2, file.end()), (Bytes{0xFF, 0xD9}));
        for (const auto& [name, entry] : before) {
            ASSERT_EQ(after.count(name), 1u) << name;
            if (name != c.holder) {
                EXPECT_EQ(after.at(name), entry) << name;
            }
        }
        EXPECT_EQ(after.size(), before.size() + (before.count(c.holder) == 0 ? 1 : 0));
    }
}

// A stub whose render runs a step first, as another program changing the target meanwhile.
class StubRenderingAfter : public StubRenderImage {
public:
    StubRenderingAfter(uint32_t width, uint32_t height, std::function<void()> step)
        : StubRenderImage(width, height), step_(std::move(step)) {}
    SdkStatus GetImage(SdkImageBuffer* buffer, void* progress) override {
        step_();
        return StubRenderImage::GetImage(buffer, progress);
    }

private:
    std::function<void()> step_;
};

// A pipe put at the target while the picture is written is not replaced at the end either: the
// conversion is refused and its file removed.
TEST_F(JpegConverter, ATargetThatBecomesAPipeMeanwhileIsLeftAlone) {
    const std::string target = folder_.Write("out.jpg", "an older picture");
    StubRenderingAfter stub(40, 30, [&] {
        ASSERT_EQ(::unlink(target.c_str()), 0);
        ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
    });
    EXPECT_EQ(ConvertTo(stub, target, 1), 5);
    struct stat info {};
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(FilesInFolder(), 1u);
}

// An overwritten file keeps its mode, and its owner and group where the process may give them
// (run privileged, another user's file stays theirs), also behind a link.
TEST_F(JpegConverter, AnOverwrittenFileKeepsItsModeAndOwner) {
    const bool privileged = ::geteuid() == 0;
    const uid_t otherUser = privileged ? 65534 : ::geteuid();
    const gid_t otherGroup = privileged ? 65534 : ::getegid();
    StubRenderImage stub(40, 30);
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "the file");
        ScratchFolder folder;
        const std::string file = folder.Write("stored.jpg", "an older picture");
        const std::string target = throughLink ? folder / "link.jpg" : file;
        // A mode no file-creation mask gives a new file.
        ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
        ASSERT_EQ(::chown(file.c_str(), otherUser, otherGroup), 0);
        if (throughLink) {
            ASSERT_EQ(::symlink(file.c_str(), target.c_str()), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        ASSERT_EQ(ConvertTo(stub, target, 1), 0);
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
        EXPECT_EQ(after.st_mode & 07777, 0604u);
        EXPECT_EQ(after.st_uid, otherUser);
        EXPECT_EQ(after.st_gid, otherGroup);
        const Bytes written = ReadFile(file);
        ASSERT_GT(written.size(), 2u);
        EXPECT_EQ(Bytes(written.begin(), written.begin() + 2), (Bytes{0xFF, 0xD8}));
    }
}

// A conversion killed at each step of putting its file in place, with and without overwrite,
// onto a plain, a hard-linked and a symbolically linked target: the target's name shows the
// old file or the complete new one, a hard link's other name the old one, and the next
// conversion into the folder leaves no file of a killed one behind.
TEST_F(JpegConverter, AKilledConversionLeavesTheOldOrTheWholeNewFileAndNoScratchAfterTheNext) {
    using Step = Platform::ReplacementFile::Step;
    static Step killAt;
    struct Target {
        const char* label;
        uint32_t overwrite;
        const char* link;  // "", "hard" or "symbolic"
    };
    const Target targets[] = {
        {"nothing, without overwrite", 0, ""},
        {"a file", 1, ""},
        {"a hard-linked file", 1, "hard"},
        {"a symbolic link", 1, "symbolic"},
    };
    StubRenderImage stub(40, 30);
    ScratchFolder reference;
    ASSERT_EQ(ConvertTo(stub, reference / "whole.jpg", 0), 0);
    const Bytes whole = ReadFile(reference / "whole.jpg");
    for (const Target& t : targets) {
        for (const Step step : {Step::kMade, Step::kCommitting, Step::kSynced, Step::kPlaced, Step::kScratchNameGone}) {
            if (step == Step::kScratchNameGone && t.overwrite != 0) continue;  // a rename leaves no second name
            SCOPED_TRACE(std::string(t.label) + ", killed at step " + std::to_string(int(step)));
            ScratchFolder folder;
            const std::string target = folder / "out.jpg";
            const std::string stored = std::string(t.link) == "" ? target : folder / "stored.jpg";
            if (t.overwrite != 0) folder.Write(stored == target ? "out.jpg" : "stored.jpg", "an older picture");
            if (std::string(t.link) == "hard") {
                ASSERT_EQ(::link(stored.c_str(), target.c_str()), 0);
            }
            if (std::string(t.link) == "symbolic") {
                ASSERT_EQ(::symlink("stored.jpg", target.c_str()), 0);
            }
            killAt = step;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Platform::ReplacementFile::SetStepObserverForTesting([](Step now) {
                    if (now == killAt) ::kill(::getpid(), SIGKILL);
                });
                ConvertTo(stub, target, t.overwrite);
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            const Bytes old{'a', 'n', ' ', 'o', 'l', 'd', 'e', 'r', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
            const Bytes named = ScratchFolder::Exists(target) ? ReadFile(target) : Bytes();
            if (t.overwrite == 0) {
                EXPECT_TRUE(named.empty() || named == whole);
            } else {
                EXPECT_TRUE(named == old || named == whole) << named.size() << " bytes";
            }
            if (std::string(t.link) == "hard") {
                EXPECT_EQ(ReadFile(stored), old) << "the other name keeps the old file";
            }
            if (std::string(t.link) == "symbolic") {
                struct stat link {};
                ASSERT_EQ(::lstat(target.c_str(), &link), 0);
                EXPECT_TRUE(S_ISLNK(link.st_mode));
            }
            ASSERT_EQ(ConvertTo(stub, folder / "next.jpg", 0), 0);
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
                EXPECT_FALSE(Platform::ReplacementFile::IsScratchName(entry.path().filename().string()))
                    << entry.path() << " stayed";
            }
        }
    }
}

TEST_F(JpegConverter, CameraTablesAndTheSourceEntrysDate) {
    const uint32_t width = 48, height = 32;
    Bytes one(66), two(130), tooLong(131);
    for (size_t i = 0; i < two.size(); ++i) two[i] = static_cast<uint8_t>(2 + i % 40);
    one.assign(two.begin(), two.begin() + 66);
    tooLong.assign(131, 9);
    one[1] = two[1] = 60;  // quality
    struct Case {
        const char* name;
        Bytes table;
        bool used;
    };
    const Case cases[] = {{"one table for both", one, true}, {"two tables", two, true}, {"too long", tooLong, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rawgen::CameraJpegOptions o;
        o.width = width;
        o.height = height;
        o.quantTables = {{3135, c.table}};
        FakeSdkSource& source = RegisteredSource();
        // 1 March 2021 12:00: after 1990, so the file takes it.
        const int32_t entry = source.AddEntry("CAM.JPG", rawgen::CameraJpegBuilder(o).Build(), 1, 0,
                                              static_cast<uint16_t>((41 << 9) | (3 << 5) | 1), 12 << 11);
        rawiotest::Opened opened = Open(source, entry);
        ASSERT_EQ(opened.status, 0u);
        const int32_t handle = SdkFrame::Images()->Add(opened.image.get());
        opened.image->SetHandle(handle);
        SdkImageDescriptor d{};
        opened.image->GetImageInfo(&d);
        int32_t on = 1;
        ASSERT_EQ(DCSetHidden(&d, 17, &on), 0);
        Bytes memory(width * 3 * height);
        SdkImageBuffer buffer{memory.data(), static_cast<uint32_t>(memory.size()), 0, nullptr, nullptr};
        const uint32_t options[5] = {0, 0, 0, 0, 0};
        const std::string path = folder_ / "camera.jpg";
        ASSERT_EQ(DCConvertToJPEG(&d, path.c_str(), &buffer, nullptr, options), 0);
        const auto tables = FileTables(ReadFile(path));
        QuantTable luminance{}, chrominance{};
        std::copy(c.table.begin() + 2, c.table.begin() + 66, luminance.begin());
        if (c.table.size() == 130)
            std::copy(c.table.begin() + 66, c.table.begin() + 130, chrominance.begin());
        else
            chrominance = luminance;
        if (c.used) {
            EXPECT_EQ(tables[0], Scaled(luminance, 60));
            EXPECT_EQ(tables[1], Scaled(chrominance, 60));
        } else {
            EXPECT_EQ(tables[0], Scaled(*BuiltInQuantRow(QuantSet::C, 0).luminance, 50));
        }
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        struct tm when {};
        const time_t mtime = st.st_mtime;
        gmtime_r(&mtime, &when);
        EXPECT_EQ(when.tm_year, 121);
        EXPECT_EQ(when.tm_mon, 2);
        EXPECT_EQ(when.tm_mday, 1);
        SdkFrame::Images()->Remove(handle);
        SdkFrameTesting::UnregisterSource(static_cast<int32_t>(source.Descriptor()->handle));
        std::filesystem::remove(path);
    }
}

TEST_F(JpegConverter, AFullFrameAtTwoThirdsAndHalf) {
    if (RunTool("command -v identify").find("identify") == std::string::npos)
        GTEST_SKIP() << "identify (imagemagick) is missing";
    StubRenderImage stub(3000, 2000);
    struct Case {
        uint32_t size;
        const char* expected;
    };
    for (const Case c : {Case{1, "2000x1332 sRGB"}, Case{2, "1500x1000 sRGB"}}) {
        const std::string name = "frame" + std::to_string(c.size) + ".jpg";
        // A buffer of 64 rows, as a client of the SDK would give.
        const Result r = Convert(stub, name, {c.size, 1, 0, 1, 0}, 3000 * 3 * 64);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(RunTool("identify -format '%wx%h %[colorspace]' " + (folder_ / name)), c.expected);
    }
}

}  // namespace
