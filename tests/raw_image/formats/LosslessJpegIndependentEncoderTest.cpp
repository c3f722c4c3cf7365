// The lossless decoder against streams written by encoders that are not ours: dcmtk's
// dcmcjpeg (any predictor) and gdcm's gdcmconv (predictor 1), which store lossless JPEG
// inside a DICOM file. The stream is cut out of that file and decoded. Skipped where the
// tools are not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "raw_image/formats/SdkLosslessJpegLock.h"
#include "tests/support/common/CommandOutput.h"

using namespace TethrixSdk;

namespace {

using testsupport::Have;
namespace fs = std::filesystem;

enum class Encoder { kDcmtk, kGdcm };

struct ExternalCase {
    Encoder encoder;
    int components;
    int bits;  // bits stored: 8, 12 or 16
    int predictor;
};

std::string Name(const ExternalCase& c)
{
    return std::string(c.encoder == Encoder::kDcmtk ? "dcmcjpeg: " : "gdcmconv: ") + std::to_string(c.components) +
           " components, " + std::to_string(c.bits) + " bits, predictor " + std::to_string(c.predictor);
}

std::string CompressCommand(const ExternalCase& c)
{
    if (c.encoder == Encoder::kGdcm) return "gdcmconv --jpeg image.dcm lossless.dcm";  // always predictor 1
    return "dcmcjpeg +el +sv " + std::to_string(c.predictor) + " image.dcm lossless.dcm";
}

std::vector<uint16_t> Pixels(const ExternalCase& c, int width, int height)
{
    // Every sample the precision allows: at 16 bits many are 32768 or more.
    const uint32_t mask = (1u << c.bits) - 1;
    std::vector<uint16_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < c.components; ++k)
                pixels.push_back(
                    static_cast<uint16_t>((x * 2311u + y * 977u + k * 5003u + (x * y) % 13u * 401u) & mask));
        }
    }
    return pixels;
}

// Writes a DICOM file through dump2dcm, compresses it losslessly and returns the JPEG stream.
std::vector<uint8_t> CompressExternally(const fs::path& folder, const ExternalCase& c, int width, int height,
                                        const std::vector<uint16_t>& pixels)
{
    const bool wide = c.bits > 8;
    {
        std::ofstream raw(folder / "pixels.raw", std::ios::binary);
        for (uint16_t p : pixels) {
            raw.put(static_cast<char>(p & 0xFF));
            if (wide) raw.put(static_cast<char>(p >> 8));
        }
        if (!wide && pixels.size() % 2) raw.put(0);
    }
    {
        std::ofstream dump(folder / "image.txt");
        dump << "(0008,0016) UI =SecondaryCaptureImageStorage\n(0008,0018) UI [1.2.3.4.5]\n(0008,0060) CS [OT]\n"
             << "(0028,0002) US " << c.components << "\n"
             << "(0028,0004) CS [" << (c.components == 3 ? "RGB" : "MONOCHROME2") << "]\n";
        if (c.components == 3) dump << "(0028,0006) US 0\n";
        dump << "(0028,0010) US " << height << "\n(0028,0011) US " << width << "\n"
             << "(0028,0100) US " << (wide ? 16 : 8) << "\n(0028,0101) US " << c.bits << "\n"
             << "(0028,0102) US " << c.bits - 1 << "\n(0028,0103) US 0\n"
             << "(7fe0,0010) " << (wide ? "OW" : "OB") << " =pixels.raw\n";
    }
    const std::string command = "cd '" + folder.string() + "' && dump2dcm +te image.txt image.dcm >/dev/null 2>&1" +
                                " && " + CompressCommand(c) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(folder / "lossless.dcm", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t soi[] = {0xFF, 0xD8, 0xFF};
    auto start = std::search(file.begin(), file.end(), std::begin(soi), std::end(soi));
    size_t end = file.size();
    while (end >= 2 && !(file[end - 2] == 0xFF && file[end - 1] == 0xD9)) --end;
    if (start == file.end() || end < 2) return {};
    return {start, file.begin() + static_cast<std::ptrdiff_t>(end)};
}

}  // namespace

TEST(LosslessJpegIndependentEncoder, DecodesStreamsOfAnotherEncoder)
{
    if (!Have("dump2dcm")) GTEST_SKIP() << "dcmtk is not installed";
    const bool haveDcmtk = Have("dcmcjpeg");
    const bool haveGdcm = Have("gdcmconv");
    const fs::path folder = fs::temp_directory_path() / ("tethrix-ljpeg-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // At 16 bits the samples reach 65535: predictors 5 to 7 then need the modulo-2^16
    // arithmetic of T.81 to give them back.
    const Encoder dcmtk = Encoder::kDcmtk;
    const Encoder gdcm = Encoder::kGdcm;
    const ExternalCase cases[] = {
        {dcmtk, 1, 8, 1},  {dcmtk, 1, 8, 2},  {dcmtk, 1, 8, 3},  {dcmtk, 1, 12, 4}, {dcmtk, 1, 12, 5},
        {dcmtk, 1, 16, 1}, {dcmtk, 1, 16, 4}, {dcmtk, 1, 16, 5}, {dcmtk, 1, 16, 6}, {dcmtk, 1, 16, 7},
        {dcmtk, 3, 8, 1},  {dcmtk, 3, 8, 7},  {dcmtk, 3, 16, 5}, {dcmtk, 3, 16, 6}, {dcmtk, 3, 16, 7},
        {gdcm, 1, 12, 1},  {gdcm, 1, 16, 1},  {gdcm, 3, 8, 1},
    };
    const int width = 23, height = 9;
    for (const ExternalCase& c : cases) {
        SCOPED_TRACE(Name(c));
        if ((c.encoder == dcmtk && !haveDcmtk) || (c.encoder == gdcm && !haveGdcm)) continue;
        const std::vector<uint16_t> pixels = Pixels(c, width, height);
        const std::vector<uint8_t> stream = CompressExternally(folder, c, width, height, pixels);
        ASSERT_FALSE(stream.empty());
        std::vector<uint16_t> out(static_cast<size_t>(width * height * 2), 0);
        SdkLosslessJpegLock lock;
        lock.SetInputLength(static_cast<uint32_t>(stream.size()));
        ASSERT_EQ(lock.Decode(stream.data(), out.data(), out.size()), 0u);
        std::vector<uint16_t> expected;
        for (size_t p = 0; p < static_cast<size_t>(width * height); ++p) {
            expected.push_back(pixels[p * static_cast<size_t>(c.components)]);
            if (c.components > 1) expected.push_back(pixels[p * static_cast<size_t>(c.components) + 1]);
        }
        out.resize(expected.size());
        EXPECT_EQ(out, expected);
        EXPECT_GE(lock.Precision(), static_cast<uint32_t>(c.bits));
    }
    fs::remove_all(folder);
}
