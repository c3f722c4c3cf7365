// The generators themselves, against hand-computed bytes and outside tools, so that the
// round trips of the reader tests rest on files known to be right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "raw_image/formats/SdkLosslessJpegLock.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/image/ScsiRawGeometry.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/HuffmanCodeBuilder.h"
#include "sim/rawgen/LosslessJpegEncoder.h"
#include "sim/rawgen/MosaicPattern.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "sim/rawgen/TiffBuilder.h"
#include "tests/support/common/CommandOutput.h"

using namespace TethrixSdk;

namespace {

using testsupport::Have;
std::string RunTool(const std::string& command, const std::vector<uint8_t>& file, const std::string& suffix)
{
    const std::string path = "/tmp/tethrix-rawgen-" + std::to_string(getpid()) + suffix;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const std::string listing = path + ".txt";
    const int rc = std::system((command + " " + path + " > " + listing + " 2>&1").c_str());
    std::ifstream in(listing);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    std::remove(listing.c_str());
    return rc == 0 ? text : "failed: " + text;
}

}  // namespace

TEST(RawFileGenerator, TiffBuilderWritesTheExpectedBytes)
{
    rawgen::TiffBuilder tiff(rawgen::ByteOrder::MM);
    tiff.AddIfd()
        .Add(256, rawgen::kShort, {0x1234})
        .Add(258, rawgen::kShort, {8, 8})  // two SHORTs go out of line
        .AddAscii(271, "Ab")
        .LinkValue(0x01020304);
    const std::vector<uint8_t> expected = {
        'M', 'M', 0, 42, 0, 0, 0, 8,  // header, IFD0 at 8
        // clang-format off
        0, 3,                                          // three entries
        0x01, 0x00, 0, 3, 0, 0, 0, 1, 0x12, 0x34, 0, 0,  // 256 SHORT 1, held in the entry
        0x01, 0x02, 0, 3, 0, 0, 0, 2, 0, 0, 0, 50,       // 258 SHORT 2 at 50
        // clang-format on
        0x01, 0x0F, 0, 2, 0, 0, 0, 3, 'A', 'b', 0, 0,  // 271 ASCII 3, held in the entry
        1, 2, 3, 4,                                    // link
        0, 8, 0, 8,                                    // the two SHORTs
    };
    EXPECT_EQ(tiff.Build(), expected);
}

TEST(RawFileGenerator, HuffmanTablesFollowTheFrequencies)
{
    // Frequencies 50, 25, 12, 6, 3, 2 and the reserved symbol (1) build a chain: lengths
    // 1 to 6, with 6 twice; dropping the reserved code leaves one code of each length.
    const rawgen::HuffmanTable table = rawgen::BuildHuffmanTable({50, 25, 12, 6, 3, 2});
    const uint8_t counts[17] = {0, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(std::vector<uint8_t>(table.counts, table.counts + 17), std::vector<uint8_t>(counts, counts + 17));
    EXPECT_EQ(table.symbols, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(table.code[0], 0b0);
    EXPECT_EQ(table.code[3], 0b1110);
    EXPECT_EQ(table.code[5], 0b111110);

    // 256 symbols of equal weight: lengths are limited to 16 bits and the code stays complete.
    std::vector<uint32_t> flat(256, 1);
    const rawgen::HuffmanTable limited = rawgen::BuildHuffmanTable(flat);
    uint64_t kraft = 0;
    size_t total = 0;
    for (int l = 1; l <= 16; ++l) {
        kraft += uint64_t{limited.counts[l]} << (16 - l);
        total += limited.counts[l];
    }
    EXPECT_EQ(total, 256u);
    EXPECT_LT(kraft, uint64_t{1} << 16);
}

TEST(RawFileGenerator, LosslessEncoderWritesTheMarkersOfItsOptions)
{
    rawgen::LosslessFrame frame{2, 1, 1, {2048, 2049}};
    rawgen::LosslessOptions options;
    options.restartInterval = 2;
    const std::vector<uint8_t> s = rawgen::EncodeLossless(frame, options);
    // SOI, SOF3 (P 12, H 1, W 2, one component), DHT, DRI, SOS with predictor 1, data, EOI.
    const std::vector<uint8_t> head = {0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 12, 0, 1, 0, 2, 1, 1, 0x11, 0, 0xFF, 0xC4};
    ASSERT_GT(s.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    EXPECT_EQ(s[s.size() - 2], 0xFF);
    EXPECT_EQ(s[s.size() - 1], 0xD9);
    const std::vector<uint8_t> dri = {0xFF, 0xDD, 0, 4, 0, 2};
    EXPECT_NE(std::search(s.begin(), s.end(), dri.begin(), dri.end()), s.end());
}

TEST(RawFileGenerator, RawFilesOpenInOutsideTiffTools)
{
    if (!Have("tiffdump")) GTEST_SKIP() << "libtiff-tools is not installed";
    struct Case {
        const char* name;
        rawgen::RawFileBuilder builder;
        const char* expected;
    };
    Case cases[] = {
        {"family 0", rawgen::RawFileBuilder::Family0Raw(), "Model (272) ASCII (2) 16<TLXE3"},
        {"V21", rawgen::RawFileBuilder::RawV21(), "SubIFD (330) LONG (4) 2<"},
        {"V30", rawgen::RawFileBuilder::RawV30(true), "33424 (0x8290) LONG (4) 1<"},
        {"Mode3", rawgen::RawFileBuilder::Mode3Tiff(), "Directory 1:"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = c.builder.Build();
        const std::string listing = RunTool("tiffdump", file, ".tif");
        EXPECT_NE(listing.find(c.expected), std::string::npos) << listing;
        // The header-length word covers every IFD and the thumbnail, and the raw data follows it.
        if (c.builder.Options().rawClass != rawgen::RawClass::Family0) {
            const uint32_t word = c.builder.Options().order == rawgen::ByteOrder::MM
                                      ? (uint32_t{file[8]} << 24 | uint32_t{file[9]} << 16 | file[10] << 8 | file[11])
                                      : (uint32_t{file[11]} << 24 | uint32_t{file[10]} << 16 | file[9] << 8 | file[8]);
            EXPECT_EQ(word, c.builder.Tiff().HeaderEnd());
            EXPECT_LE(word, c.builder.Tiff().BlobOffset(c.builder.Layout().rawBlob));
        }
    }
}

TEST(RawFileGenerator, Family0FilesHaveTheSizesOfTheScsiCameraGeometry)
{
    struct Case {
        uint32_t code;  // model-code byte: sensor in bits 0-3, colour thumbnail in bit 7
        bool colour;
    };
    const Case cases[] = {{0x00, false}, {0x81, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ScsiRawGeometry geometry;
        ASSERT_EQ(GetScsiRawGeometry(c.code, geometry), 0u);
        rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::Family0Raw();
        rawgen::RawFileOptions& o = builder.Options();
        o.width = geometry.sensorWidth;
        o.height = geometry.sensorHeight;
        o.thumbnailWidth = geometry.thumbnailWidth;
        o.thumbnailHeight = geometry.thumbnailHeight;
        o.colourThumbnail = c.colour;
        const std::vector<uint8_t> file = builder.Build();
        EXPECT_EQ(file.size(), geometry.fileSize);

        // Header, thumbnail planes, raw bytes; everything the header read needs lies in the
        // first 2048 bytes.
        SdkTiffReader reader;
        uint32_t first = 0;
        ASSERT_EQ(reader.CheckHeader(file.data(), 2048, first), 0u);
        EXPECT_EQ(first, 768u);
        SdkTiffHeader ifd0;
        ASSERT_EQ(reader.ParseIfd(file.data(), 2048, first, ifd0, nullptr, nullptr, false), 0u);
        EXPECT_EQ(ifd0.StripOffsets[0], 2048u);
        SdkTiffHeader sub0, sub1;
        ASSERT_EQ(reader.ParseIfd(file.data(), 2048, ifd0.SubIFDs[0], sub0, nullptr, nullptr, false), 0u);
        ASSERT_EQ(reader.ParseIfd(file.data(), 2048, ifd0.SubIFDs[1], sub1, nullptr, nullptr, false), 0u);
        // A colour file's sub-IFD 0 holds the three thumbnail planes; a monochrome file's
        // describes the raw data, as sub-IFD 1 does.
        const uint32_t plane = uint32_t{geometry.thumbnailWidth} * geometry.thumbnailHeight;
        const uint32_t rawAt = 2048u + plane * (c.colour ? 3 : 1);
        EXPECT_EQ(sub0.SamplesPerPixel, c.colour ? 3 : 1);
        if (c.colour) {
            EXPECT_EQ(sub0.ImageWidth, geometry.thumbnailWidth);
            for (uint32_t k = 0; k < 3; ++k) {
                EXPECT_EQ(sub0.StripOffsets[k], 2048u + k * plane);
                EXPECT_EQ(sub0.StripByteCounts[k], plane);
            }
        } else {
            EXPECT_EQ(sub0.ImageWidth, geometry.sensorWidth);
            EXPECT_EQ(sub0.StripOffsets[0], rawAt);
            EXPECT_EQ(sub0.StripByteCounts[0], geometry.sensorWidth * geometry.sensorHeight);
        }
        EXPECT_EQ(sub1.ImageWidth, geometry.sensorWidth);
        EXPECT_EQ(sub1.StripOffsets[0], rawAt);
        EXPECT_EQ(sub1.StripByteCounts[0], geometry.sensorWidth * geometry.sensorHeight);

        // Each raw byte is a code of tag 291 whose value lies near the scene's sample.
        const uint32_t curveAt = ifd0.GrayResponseCurveOffset;
        ASSERT_EQ(ifd0.GrayResponseCurveCount, 256u);
        const std::vector<uint16_t>& samples = builder.RawSamples();
        for (size_t i : {size_t{0}, size_t{777}, samples.size() - 1}) {
            const uint8_t code = file[sub1.StripOffsets[0] + i];
            const uint16_t value = static_cast<uint16_t>(file[curveAt + 2 * code] | file[curveAt + 2 * code + 1] << 8);
            EXPECT_EQ(value, samples[i]);
            const int32_t scene =
                rawgen::MosaicSample12(static_cast<uint32_t>(i % o.width), static_cast<uint32_t>(i / o.width));
            EXPECT_LE(std::abs(scene - value), 16) << i;  // half the largest curve step
        }
    }
}

TEST(RawFileGenerator, CameraJpegIsAValidJpegWithItsTiffBlock)
{
    for (bool jfif : {false, true}) {
        for (rawgen::ByteOrder order : {rawgen::ByteOrder::II, rawgen::ByteOrder::MM}) {
            SCOPED_TRACE(std::string(jfif ? "with" : "without") + " JFIF");
            rawgen::CameraJpegBuilder builder;
            builder.Options().jfif = jfif;
            builder.Options().order = order;
            const std::vector<uint8_t> file = builder.Build();
            EXPECT_EQ(builder.JpegOffset(), jfif ? 30u : 12u);

            const uint8_t* tiff = file.data() + builder.JpegOffset();
            const size_t length = file.size() - builder.JpegOffset();
            SdkTiffReader reader;
            uint32_t first = 0;
            ASSERT_EQ(reader.CheckHeader(tiff, length, first), 0u);
            // The header-length word covers the IFDs, their values and the thumbnail: the
            // whole TIFF structure, which ends where the strip of the baseline data begins.
            EXPECT_GE(first, 12u);
            EXPECT_EQ(reader.ReadLong(8), builder.Tiff().HeaderEnd());
            EXPECT_LE(reader.ReadLong(8), 1000000u);
            SdkTiffHeader header{};
            SdkResolutionInfo resolution{};
            ASSERT_EQ(reader.ParseIfd(tiff, length, first, header, &resolution, nullptr, true), 0u);
            EXPECT_EQ(header.ImageWidth, 48u);
            EXPECT_EQ(header.Compression, 7);
            EXPECT_EQ(uint64_t{builder.JpegOffset()} + header.StripOffsets[0] + header.StripByteCounts[0], file.size());
            EXPECT_EQ(resolution.XResolution[0], 300);
            SdkTiffHeader maker{};
            ASSERT_EQ(reader.ParseIfd(tiff, length, header.MakerIfdOffset, maker, nullptr, nullptr, true), 0u);
            EXPECT_EQ(maker.FileVersion, 0x02000000u);
            EXPECT_EQ(maker.SettingsRecordCount, 34u);
            for (int pair = 0; pair < 4; ++pair) {
                EXPECT_GT(maker.SensitivityPairs[pair][0], 0.0f);
                EXPECT_GT(maker.SensitivityPairs[pair][1], 0.0f);
            }
            EXPECT_EQ(uint64_t{header.StripOffsets[0]}, builder.Tiff().HeaderEnd());
            SdkTiffHeader ifd1{};
            ASSERT_EQ(reader.ParseIfd(tiff, length, header.NextIfdOffset, ifd1, nullptr, nullptr, true), 0u);
            EXPECT_EQ(ifd1.StripByteCounts[0], 8u * 6 * 3);

            if (Have("jpeginfo")) {
                EXPECT_NE(RunTool("jpeginfo -c", file, ".jpg").find("OK"), std::string::npos);
            }
            if (Have("exiftool")) {
                EXPECT_NE(RunTool("exiftool -s -Model", file, ".jpg").find("TLXB1C"), std::string::npos);
            }
        }
    }
}

TEST(RawFileGenerator, RawDataStandsForTheSamplesItReports)
{
    struct Case {
        const char* name;
        rawgen::RawFileBuilder builder;
        rawgen::ByteOrder order;
    };
    Case cases[] = {
        {"V21 plain", rawgen::RawFileBuilder::RawV21(), rawgen::ByteOrder::MM},
        {"V23 plain", rawgen::RawFileBuilder::RawV23(), rawgen::ByteOrder::II},
        {"V23 plain", rawgen::RawFileBuilder::RawV23(), rawgen::ByteOrder::MM},
        {"V30 plain", rawgen::RawFileBuilder::RawV30(false), rawgen::ByteOrder::II},
        {"V30 lossless", rawgen::RawFileBuilder::RawV30(true), rawgen::ByteOrder::MM},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.order == rawgen::ByteOrder::MM ? " MM" : " II"));
        c.builder.Options().order = c.order;
        const std::vector<uint8_t> file = c.builder.Build();
        const rawgen::RawFileOptions& o = c.builder.Options();
        const std::vector<uint16_t>& samples = c.builder.RawSamples();
        ASSERT_EQ(samples.size(), size_t{o.width} * o.height);

        SdkTiffReader reader;
        uint32_t first = 0;
        ASSERT_EQ(reader.CheckHeader(file.data(), file.size(), first), 0u);
        SdkTiffHeader ifd0{}, sub1{};
        ASSERT_EQ(reader.ParseIfd(file.data(), file.size(), first, ifd0, nullptr, nullptr, true), 0u);
        ASSERT_EQ(reader.ParseIfd(file.data(), file.size(), ifd0.SubIFDs[1], sub1, nullptr, nullptr, true), 0u);
        const uint8_t* strip = file.data() + sub1.StripOffsets[0];
        ASSERT_LE(uint64_t{sub1.StripOffsets[0]} + sub1.StripByteCounts[0], file.size());

        std::vector<uint16_t> stored(samples.size());
        if (o.lossless) {
            SdkLosslessJpegLock lock;
            lock.SetInputLength(sub1.StripByteCounts[0]);
            ASSERT_EQ(lock.Decode(strip, stored.data(), stored.size()), 0u);
        } else if (o.rawClass == rawgen::RawClass::V23) {
            // Host-order 16-bit codes through the curve of tag 291, in the file's byte order.
            ASSERT_EQ(sub1.GrayResponseCurveCount, 256u);
            for (size_t i = 0; i < stored.size(); ++i) {
                const uint16_t code = static_cast<uint16_t>(strip[2 * i] | strip[2 * i + 1] << 8);
                ASSERT_LT(code, 256u);
                stored[i] = reader.ReadShort(uint64_t{sub1.GrayResponseCurveOffset} + 2 * code);
            }
        } else {
            for (size_t i = 0; i < stored.size(); ++i)
                stored[i] = static_cast<uint16_t>((strip[2 * i] << 8 | strip[2 * i + 1]) >> 4);
        }
        EXPECT_EQ(stored, samples);
    }
}
