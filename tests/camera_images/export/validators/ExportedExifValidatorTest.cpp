// A TIFF file whose Exif and GPS IFDs were built from a camera's file, as the TIFF exporter
// builds them, reads in exiftool as in our own reader: every value crossed from the source's
// byte order into the big-endian file unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "camera_images/export/ExportMetadata.h"
#include "camera_images/export/TiffBuilder.h"
#include "imaging/ImagePool.h"
#include "imaging/metadata/TiffTypeSize.h"
#include "imaging/testing/MinimalImage.h"
#include "sim/simraw/SimRawWriter.h"
#include "tests/camera_images/export/validators/SingleValueEntries.h"
#include "tests/imaging/metadata/exif/validators/ExiftoolComparison.h"
#include "tools/exif-source-gen/ExifSourceCatalog.h"

using namespace PictavelCore;
using testsupport::ExiftoolJson;
using testsupport::ValidatorRunner;

namespace {

constexpr int32_t kExifWidth = 4, kExifHeight = 2;

using exportvalidators::Long;
using exportvalidators::Short;

class ExportedExif : public ::testing::Test {
protected:
    void TearDown() override { delete ImagePool::Peek(); }

    // IFD 0 of an 8-bit RGB picture, the Exif IFD 3 and, when the source has usable GPS data,
    // the GPS IFD 4, laid out and followed by the picture's strip.
    std::string Export(const std::string& name, const std::vector<uint8_t>& source) {
        PictavelCore::testing::MinimalImage image(FilePathSpec(exiftest::Write(folder_, name, source)));
        ExportMetadata metadata(&image);
        TiffBuilder b(TiffBuilder::kTiffFile);
        const int32_t mainBytes = 3 * kExifWidth * kExifHeight;
        b.SetMainImageBytes(uint32_t(mainBytes));
        ExportMetadata::ExifRequest r;
        r.kind = ExportMetadata::kTiff;
        r.output = PTRect(0, 0, kExifWidth - 1, kExifHeight - 1);
        r.resolution = 300;
        r.tiffUnit = 2;
        r.samplesPerPixel = 3;
        EXPECT_EQ(metadata.AddExifIFD(b, 3, image, r), 0);

        b.AddIFD(0);
        Long(b, 256, kExifWidth);
        Long(b, 257, kExifHeight);
        const uint16_t bits[3] = {8, 8, 8};
        TiffEntry e{258, kTiffShort, 3, bits};
        b.AddEntry(&e);
        Short(b, 259, 1);
        Short(b, 262, 2);
        Long(b, 273, 0);
        Short(b, 277, 3);
        Long(b, 278, kExifHeight);
        Long(b, 279, mainBytes);
        Long(b, 34665, 0);
        if (metadata.IsGPSPresent()) Long(b, 34853, 0);
        EXPECT_EQ(metadata.AddGPSIFD(b, 4), 0);
        b.Layout();

        std::string bytes(static_cast<const char*>(b.GetData()), b.GetSize());
        bytes.append(size_t(mainBytes), char(0x80));
        const std::string path = folder_ / ("exported_" + name + ".tif");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static testsupport::ToolResult Exiftool(const std::string& path) {
        return ValidatorRunner::Run({"exiftool", "-j", "-n", "-G1", "-D", path});
    }

    ScratchFolder folder_;
};

TEST_F(ExportedExif, ExiftoolReadsTheExportedIfdsAsOurReaderDoes) {
    TETHRIX_REQUIRE_VALIDATOR("exiftool");
    exifgen::TiffSourceOptions bigEndian;
    bigEndian.order = exifgen::ByteOrder::kBig;
    simraw::SimRawPicture capture;
    capture.gps = true;
    const struct {
        const char* name;
        std::vector<uint8_t> source;
        int minimum;
    } cases[] = {
        {"little_endian_source", exifgen::ExifSourceCatalog::TiffSource({}), 25},
        {"big_endian_source", exifgen::ExifSourceCatalog::TiffSource(bigEndian), 25},
        {"simulated_capture", simraw::SimRawWriter::Write(capture), 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Export(c.name, c.source);
        exiftest::CompareWithExiftool(path, false, c.minimum);

        const auto tags = ExiftoolJson::Parse(Exiftool(path).out);
        const auto* exposure = ExiftoolJson::Find(tags, "ExifIFD", 33434);
        const auto* width = ExiftoolJson::Find(tags, "ExifIFD", 40962);
        const auto* latitude = ExiftoolJson::Find(tags, "GPS", 2);
        ASSERT_TRUE(exposure && width && latitude);
        EXPECT_EQ(exposure->value, "0.008");  // the private IFD's 1/125 s
        EXPECT_EQ(width->value, std::to_string(kExifWidth));
        EXPECT_EQ(ExiftoolJson::Find(tags, "InteropIFD", 1), nullptr);
    }
}

}  // namespace
