// Streams of the JPEG compressor read by outside decoders: jpeginfo checks them, djpeg shows
// the marker order and the tables of each quality kind, and decodes expanded gray into three
// equal components.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "camera_images/export/JPEGCompressor.h"
#include "camera_images/export/JPEGQuantTables.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/validators/ValidatorRunner.h"

using namespace PictavelCore;
using testsupport::ValidatorRunner;

namespace {

constexpr int32_t kJpegWidth = 80, kJpegHeight = 60;

std::vector<uint8_t> Picture(int32_t samples) {
    std::vector<uint8_t> out(size_t(kJpegWidth) * kJpegHeight * samples);
    for (int32_t y = 0; y < kJpegHeight; ++y)
        for (int32_t x = 0; x < kJpegWidth; ++x)
            for (int32_t c = 0; c < samples; ++c)
                out[(size_t(y) * kJpegWidth + x) * samples + c] = uint8_t((x * 5 + y * 3 + c * 70) & 0xFF);
    return out;
}

// Compresses the picture with the tables of a quality kind and writes it to `path`.
void WriteJpeg(const std::string& path, int32_t samples, int32_t kind, bool expand) {
    JPEGQuantTables::Table luminance{}, chrominance{};
    int32_t quality = 0;
    JPEGQuantTables::Choose(0, 0, kind, luminance, quality);
    JPEGQuantTables::Choose(1, 0, kind, chrominance, quality);
    JPEGCompressor c(kJpegWidth, kJpegHeight, samples, luminance.data(), chrominance.data(), quality, 300, 1, 4096,
                     nullptr, nullptr, false, expand, nullptr);
    ASSERT_EQ(c.Start(), 0);
    const auto pixels = Picture(samples);
    for (int32_t y = 0; y < kJpegHeight; ++y)
        ASSERT_EQ(c.WriteRow(pixels.data() + size_t(y) * kJpegWidth * samples), 0);
    ASSERT_EQ(c.Finish(), 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.GetData()), c.GetSize());
}

TEST(JPEGCompressorValidators, JpeginfoFindsEveryKindSound) {
    TETHRIX_REQUIRE_VALIDATOR("jpeginfo");
    ScratchFolder folder;
    for (int32_t kind : {0, 1, 2}) {
        for (int32_t samples : {1, 3}) {
            const std::string path = folder / ("k" + std::to_string(kind) + "s" + std::to_string(samples) + ".jpg");
            WriteJpeg(path, samples, kind, false);
            const auto run = ValidatorRunner::Run({"jpeginfo", "-c", path});
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_NE(run.out.find(" OK"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("WARNING"), std::string::npos) << run.out;
        }
    }
}

TEST(JPEGCompressorValidators, DjpegSeesTheMarkersAndTablesOfKindZero) {
    TETHRIX_REQUIRE_VALIDATOR("djpeg");
    ScratchFolder folder;
    const std::string path = folder / "kind0.jpg";
    WriteJpeg(path, 3, 0, false);
    const auto run = ValidatorRunner::Run({"djpeg", "-verbose", "-verbose", "-outfile", "/dev/null", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string& log = run.err;
    EXPECT_EQ(log.find("JFIF APP0"), std::string::npos) << log;
    EXPECT_EQ(log.find("Adobe APP14"), std::string::npos) << log;
    const size_t soi = log.find("Start of Image");
    const size_t dqt = log.find("Define Quantization Table 0");
    const size_t sof = log.find("Start Of Frame 0xc0");
    const size_t dht = log.find("Define Huffman Table");
    const size_t sos = log.find("Start Of Scan");
    ASSERT_NE(soi, std::string::npos);
    EXPECT_TRUE(soi < dqt && dqt < sof && sof < dht && dht < sos) << log;
    // Table A at quality 75: halved.
    EXPECT_NE(log.find("2    2    2    2    2    2    2    3"), std::string::npos) << log;
    EXPECT_NE(log.find("4    4    4    5    5    6    7    8"), std::string::npos) << log;
}

TEST(JPEGCompressorValidators, ExpandedGrayDecodesToEqualComponents) {
    TETHRIX_REQUIRE_VALIDATOR("djpeg");
    ScratchFolder folder;
    const std::string path = folder / "gray.jpg";
    WriteJpeg(path, 1, 1, true);
    const auto run = ValidatorRunner::Run({"djpeg", "-pnm", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream in(run.out);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, kJpegWidth);
    ASSERT_EQ(height, kJpegHeight);
    std::vector<char> pixels(size_t(width) * height * 3);
    in.read(pixels.data(), std::streamsize(pixels.size()));
    ASSERT_TRUE(in);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        ASSERT_EQ(pixels[i], pixels[i + 1]) << i / 3;
        ASSERT_EQ(pixels[i], pixels[i + 2]) << i / 3;
    }
}

}  // namespace
