// The JPEG compressor: its statuses, memory chunks and chunks flushed to a file, the same
// stream as libjpeg writes itself with these settings, the quantisation tables in its DQT,
// thumbnails fed first, gray expansion, and failures that leave nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <jpeglib.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "camera_images/export/JPEGCompressor.h"
#include "camera_images/export/JPEGQuantTables.h"
#include "camera_images/export/Thumbnail.h"
#include "foundation/File.h"
#include "foundation/testing/AllocFailureInjector.h"
#include "tests/support/common/ScratchFolder.h"

using namespace PictavelCore;
using PictavelCore::AllocFailureInjector;

namespace {

std::vector<uint8_t> Noise(int32_t width, int32_t height, int32_t components, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(size_t(width) * height * components);
    for (auto& v : out) v = uint8_t(random());
    return out;
}

// A smooth picture: compresses to a small, predictable stream.
std::vector<uint8_t> Gradient(int32_t width, int32_t height, int32_t components) {
    std::vector<uint8_t> out(size_t(width) * height * components);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < components; ++c)
                out[(size_t(y) * width + x) * components + c] = uint8_t((x * 3 + y * 2 + c * 40) & 0xFF);
    return out;
}

struct Settings {
    int32_t width = 64, height = 48, components = 3;
    const int32_t* luminance = nullptr;
    const int32_t* chrominance = nullptr;
    int32_t quality = 75, density = 300, densityUnit = 1, chunk = 4096;
    bool expand = false;
};

std::unique_ptr<JPEGCompressor> Make(const Settings& s, File* sink = nullptr, Thumbnail* a = nullptr,
                                     Thumbnail* b = nullptr) {
    return std::make_unique<JPEGCompressor>(s.width, s.height, s.components, s.luminance, s.chrominance, s.quality,
                                            s.density, s.densityUnit, s.chunk, a, b, false, s.expand, sink);
}

int32_t Compress(JPEGCompressor& c, const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                 int32_t samples) {
    if (const int32_t status = c.Start()) return status;
    for (int32_t y = 0; y < height; ++y)
        if (const int32_t status = c.WriteRow(pixels.data() + size_t(y) * width * samples)) return status;
    return c.Finish();
}

// The same compression through libjpeg's own memory destination, with the settings the
// compressor is meant to make.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& pixels, const Settings& s) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &memory, &size);
    c.image_width = JDIMENSION(s.width);
    c.image_height = JDIMENSION(s.height);
    c.input_components = s.components;
    c.in_color_space = s.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    c.X_density = c.Y_density = UINT16(s.density);
    c.density_unit = UINT8(s.densityUnit);
    c.write_JFIF_header = FALSE;
    c.write_Adobe_marker = FALSE;
    c.dct_method = JDCT_IFAST;
    const int32_t* tables[2] = {s.luminance, s.chrominance};
    for (int slot = 0; slot < 2; ++slot) {
        if (!tables[slot]) continue;
        unsigned int values[64];
        for (int i = 0; i < 64; ++i) values[i] = unsigned(tables[slot][i]);
        jpeg_add_quant_table(&c, slot, values, jpeg_quality_scaling(s.quality), TRUE);
    }
    jpeg_start_compress(&c, FALSE);
    for (int32_t y = 0; y < s.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(y) * s.width * s.components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(memory, memory + size);
    jpeg_destroy_compress(&c);
    std::free(memory);
    return out;
}

std::vector<uint8_t> Stream(const JPEGCompressor& c) {
    return std::vector<uint8_t>(c.GetData(), c.GetData() + c.GetSize());
}

// The markers of a stream up to its scan.
std::vector<uint16_t> Markers(const std::vector<uint8_t>& jpeg) {
    std::vector<uint16_t> out;
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        const uint16_t marker = uint16_t(jpeg[at] << 8 | jpeg[at + 1]);
        out.push_back(marker);
        if (marker == 0xFFDA) break;
        at += 2 + size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    return out;
}

// Table `slot` of the stream's DQT segments, back in natural order.
std::array<int32_t, 64> QuantTable(const std::vector<uint8_t>& jpeg, int slot) {
    static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::array<int32_t, 64> out{};
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        const uint16_t marker = uint16_t(jpeg[at] << 8 | jpeg[at + 1]);
        const size_t length = size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
        if (marker == 0xFFDB) {
            for (size_t p = at + 4; p + 65 <= at + 2 + length; p += 65)
                if ((jpeg[p] & 0x0F) == slot)
                    for (int i = 0; i < 64; ++i) out[size_t(zigzag[i])] = jpeg[p + 1 + size_t(i)];
        }
        if (marker == 0xFFDA) break;
        at += 2 + length;
    }
    return out;
}

TEST(JPEGCompressor, ArgumentsOutsideTheLimitsGive2102) {
    struct Case {
        int32_t width, height, components, status;
    };
    const Case cases[] = {{18001, 10, 3, 2102}, {10, 18001, 3, 2102}, {0, 10, 3, 2102}, {10, -1, 1, 2102},
                          {10, 10, 2, 2102},    {10, 10, 4, 2102},    {18000, 1, 3, 0}, {1, 18000, 1, 0}};
    for (const Case& c : cases) {
        Settings s;
        s.width = c.width;
        s.height = c.height;
        s.components = c.components;
        auto compressor = Make(s);
        EXPECT_EQ(compressor->Start(), c.status) << c.width << "x" << c.height << "x" << c.components;
        if (c.status) continue;
        const std::vector<uint8_t> row(size_t(c.width) * c.components, 128);
        for (int32_t y = 0; y < c.height; ++y) ASSERT_EQ(compressor->WriteRow(row.data()), 0);
        EXPECT_EQ(compressor->Finish(), 0);
        EXPECT_GT(compressor->GetSize(), 0);
    }
}

TEST(JPEGCompressor, MemoryStreamIsLibjpegsOwnAndGrowsByChunks) {
    Settings s;
    s.width = 128;
    s.height = 112;
    const auto pixels = Noise(s.width, s.height, 3, 5);
    auto c = Make(s);
    ASSERT_EQ(Compress(*c, pixels, s.width, s.height, 3), 0);
    const auto reference = Reference(pixels, s);
    EXPECT_EQ(Stream(*c), reference);
    // 8193 to 12288 bytes: the first chunk and two more.
    ASSERT_GT(c->GetSize(), 8192);
    ASSERT_LE(c->GetSize(), 12288);
    EXPECT_EQ(c->GetCapacity(), 12288u);
    // No JFIF and no Adobe marker: the tables come first.
    const auto markers = Markers(Stream(*c));
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers.front(), 0xFFDB);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xFFE0), 0);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xFFEE), 0);
}

TEST(JPEGCompressor, TablesOfEachQualityKindReachTheDqt) {
    struct Case {
        int32_t kind;
        std::array<int32_t, 8> firstRow, lastRow;
    };
    const Case cases[] = {
        {0, {2, 2, 2, 2, 2, 2, 2, 3}, {4, 4, 4, 5, 5, 6, 7, 8}},  // table A halved (quality 75)
        {1, {3, 3, 3, 3, 3, 4, 4, 5}, {8, 8, 8, 9, 10, 12, 13, 16}},
        {2, {3, 3, 4, 5, 7, 9, 13, 17}, {52, 54, 62, 78, 106, 154, 232, 255}},
    };
    for (const Case& k : cases) {
        JPEGQuantTables::Table luminance{}, chrominance{};
        int32_t quality = 0;
        JPEGQuantTables::Choose(0, 0, k.kind, luminance, quality);
        JPEGQuantTables::Choose(1, 0, k.kind, chrominance, quality);
        Settings s;
        s.luminance = luminance.data();
        s.chrominance = chrominance.data();
        s.quality = quality;
        auto c = Make(s);
        const auto pixels = Gradient(s.width, s.height, 3);
        ASSERT_EQ(Compress(*c, pixels, s.width, s.height, 3), 0);
        for (int slot : {0, 1}) {
            const auto table = QuantTable(Stream(*c), slot);
            EXPECT_TRUE(std::equal(k.firstRow.begin(), k.firstRow.end(), table.begin())) << k.kind << " " << slot;
            EXPECT_TRUE(std::equal(k.lastRow.begin(), k.lastRow.end(), table.begin() + 56)) << k.kind << " " << slot;
        }
        EXPECT_EQ(Stream(*c), Reference(pixels, s)) << k.kind;
    }
}

TEST(JPEGCompressor, FileSinkReceivesWholeChunksThenTheRest) {
    ScratchFolder folder;
    const std::string path = folder / "main.jpg";
    File file{FilePathSpec(path)};
    file.Open(File::kWriteBinary);
    JPEGQuantTables::Table ones;
    ones.fill(1);
    Settings s;
    s.width = 1280;
    s.height = 1024;
    s.luminance = ones.data();
    s.chrominance = ones.data();
    s.quality = 50;
    s.chunk = 1 << 20;
    const auto pixels = Noise(s.width, s.height, 3, 17);
    auto c = Make(s, &file);
    ASSERT_EQ(c->Start(), 0);
    std::vector<int64_t> sizes;
    for (int32_t y = 0; y < s.height; ++y) {
        ASSERT_EQ(c->WriteRow(pixels.data() + size_t(y) * s.width * 3), 0);
        struct stat st {};
        ::stat(path.c_str(), &st);
        if (sizes.empty() || sizes.back() != st.st_size) sizes.push_back(st.st_size);
    }
    ASSERT_EQ(c->Finish(), 0);
    file.Close();
    // While rows go in, the file grows by whole chunks only; the last part follows at the end.
    EXPECT_EQ(sizes, (std::vector<int64_t>{0, 1 << 20, 2 << 20}));
    const int64_t total = c->GetSize();
    EXPECT_GT(total, 2 << 20);
    EXPECT_LT(total, 3 << 20);
    const std::string text = ScratchFolder::Read(path);
    const std::vector<uint8_t> written(text.begin(), text.end());
    EXPECT_EQ(int64_t(written.size()), total);
    EXPECT_EQ(written, Reference(pixels, s));
}

TEST(JPEGCompressor, AFailedGrowthKeeps2111AndWritesNothingBeyondItsMemory) {
    Settings s;
    s.width = 96;
    s.height = 64;
    const auto pixels = Noise(s.width, s.height, 3, 5);
    auto c = Make(s);
    ASSERT_EQ(c->Start(), 0);
    AllocFailureInjector injector(AllocFailureInjector::Mode::kFailAtLeast, 8000);
    int32_t status = 0;
    for (int32_t y = 0; y < s.height && status == 0; ++y) status = c->WriteRow(pixels.data() + size_t(y) * 96 * 3);
    EXPECT_EQ(status, 0);  // rows after the failure are taken without effect
    EXPECT_EQ(c->GetStatus(), JPEGCompressor::kOutOfMemory);
    EXPECT_EQ(c->Finish(), JPEGCompressor::kOutOfMemory);
    EXPECT_GE(injector.FailureCount(), 1u);
    EXPECT_EQ(c->GetCapacity(), 4096u);
}

TEST(JPEGCompressor, ASinkThatCannotWriteGives2114) {
    ScratchFolder folder;
    File closed{FilePathSpec(folder / "never-opened.jpg")};
    Settings s;
    s.chunk = 512;
    const auto pixels = Noise(s.width, s.height, 3, 1);
    auto c = Make(s, &closed);
    EXPECT_EQ(Compress(*c, pixels, s.width, s.height, 3), JPEGCompressor::kSinkWriteError);
}

TEST(JPEGCompressor, ThumbnailsGetEveryRowFirst) {
    Settings s;
    s.width = 320;
    s.height = 240;
    const auto pixels = Noise(s.width, s.height, 3, 3);
    Thumbnail exif, preview;
    exif.Setup(PTRect(0, 0, 319, 239), 3, 1, Thumbnail::kExif, Thumbnail::kBlockAverage, -1);
    preview.Setup(PTRect(0, 0, 319, 239), 3, 1, Thumbnail::kFit, Thumbnail::kBlockAverage, -1);
    auto c = Make(s, nullptr, &exif, &preview);
    ASSERT_EQ(Compress(*c, pixels, s.width, s.height, 3), 0);
    EXPECT_EQ(exif.GetOutputRows(), 120);
    EXPECT_EQ(preview.GetOutputRows(), preview.Height());

    // A thumbnail that refuses a row stops the row with 2202.
    Thumbnail refusing;
    refusing.Setup(PTRect(0, 0, 319, 239), 3, 1, Thumbnail::kFit, 9, -1);
    auto d = Make(s, nullptr, &refusing);
    ASSERT_EQ(d->Start(), 0);
    EXPECT_EQ(d->WriteRow(pixels.data()), JPEGCompressor::kThumbnailRefusedRow);
}

TEST(JPEGCompressor, ExpandedGrayHasThreeEqualComponentsAndThumbnailsSeeGray) {
    Settings s;
    s.components = 1;
    s.expand = true;
    const auto gray = Gradient(s.width, s.height, 1);
    Thumbnail thumb;
    thumb.Setup(PTRect(0, 0, s.width - 1, s.height - 1), 1, 1, Thumbnail::kFit, Thumbnail::kBlockAverage, -1);
    auto c = Make(s, nullptr, &thumb);
    EXPECT_EQ(c->GetComponents(), 3);
    ASSERT_EQ(Compress(*c, gray, s.width, s.height, 1), 0);
    EXPECT_EQ(thumb.GetSamplesPerPixel(), 1);
    EXPECT_EQ(thumb.GetOutputRows(), s.height);

    std::vector<uint8_t> rgb;
    for (uint8_t v : gray) rgb.insert(rgb.end(), {v, v, v});
    Settings r = s;
    r.components = 3;
    EXPECT_EQ(Stream(*c), Reference(rgb, r));
}

TEST(JPEGCompressor, TooFewRowsFailTheFinishAndLeaveNoRecord) {
    auto c = Make(Settings{});
    ASSERT_EQ(c->Start(), 0);
    const std::vector<uint8_t> row(64 * 3, 10);
    ASSERT_EQ(c->WriteRow(row.data()), 0);
    EXPECT_EQ(c->Finish(), JPEGCompressor::kFinishError);
    // A compressor destroyed before Finish gives its record back too (LeakSanitizer watches).
    auto d = Make(Settings{});
    ASSERT_EQ(d->Start(), 0);
    ASSERT_EQ(d->WriteRow(row.data()), 0);
    auto never = Make(Settings{});
    EXPECT_EQ(never->Finish(), JPEGCompressor::kFinishError);
    EXPECT_EQ(never->GetData(), nullptr);
}

}  // namespace
