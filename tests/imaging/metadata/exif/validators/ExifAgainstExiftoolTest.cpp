// Every entry the Exif reader keeps from a generated source has the value exiftool reads
// (`exiftool -j -n -G1 -D`), in both byte orders and in TIFF and JPEG sources.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/simraw/SimRawWriter.h"
#include "tests/imaging/metadata/exif/ExifTestSupport.h"
#include "tests/imaging/metadata/exif/validators/ExiftoolComparison.h"
#include "tests/support/validators/ExiftoolJson.h"
#include "tests/support/validators/ValidatorRunner.h"
#include "tools/exif-source-gen/ExifSourceCatalog.h"

using namespace PictavelCore;
using exiftest::CompareWithExiftool;
using testsupport::ExiftoolJson;
using testsupport::ExiftoolTag;
using testsupport::ValidatorRunner;

namespace {

class ExifAgainstExiftool : public ::testing::Test {
protected:
    ScratchFolder folder_;
};

TEST_F(ExifAgainstExiftool, GeneratedSourcesReadAsExiftoolReadsThem) {
    TETHRIX_REQUIRE_VALIDATOR("exiftool");
    for (const auto& source : exifgen::ExifSourceCatalog::All()) {
        if (source.name.rfind("source_", 0) != 0) continue;
        SCOPED_TRACE(source.name);
        const bool tiff = source.name.find(".tif") != std::string::npos;
        CompareWithExiftool(exiftest::Write(folder_, source.name, source.bytes), tiff);
    }
}

TEST_F(ExifAgainstExiftool, SimulatedRawFilesReadAsExiftoolReadsThem) {
    TETHRIX_REQUIRE_VALIDATOR("exiftool");
    simraw::SimRawPicture p;
    p.gps = true;
    p.interoperability = true;
    CompareWithExiftool(exiftest::Write(folder_, "SIM00001.DCR", simraw::SimRawWriter::Write(p)), true, 12);
}

TEST_F(ExifAgainstExiftool, TheExifIfdsOwnValuesAreTheOnesThatLoseToThePrivateIfd) {
    TETHRIX_REQUIRE_VALIDATOR("exiftool");
    const auto path = exiftest::Write(folder_, "s.tif", exifgen::ExifSourceCatalog::TiffSource({}));
    const auto run = ValidatorRunner::Run({"exiftool", "-j", "-n", "-G1", "-D", path});
    const auto tags = ExiftoolJson::Parse(run.out);
    const ExiftoolTag* exposure = ExiftoolJson::Find(tags, "ExifIFD", 33434);
    const ExiftoolTag* index = ExiftoolJson::Find(tags, "ExifIFD", 41493);
    ASSERT_TRUE(exposure && index);
    EXPECT_NEAR(std::stod(exposure->value), 1.0 / 60, 1e-9);
    EXPECT_EQ(index->value, "200");

    Exif exif;
    ASSERT_EQ(exif.Open(FilePathSpec(path)), 0);
    ASSERT_EQ(exif.ReadGroups(Exif::kAllButGPS), 0);
    ExifEntry e;
    ASSERT_EQ(exif.GetEntry(33434, &e), 0);
    EXPECT_EQ(exiftest::RationalOf(e), (std::pair<int64_t, int64_t>{1, 125}));
    ASSERT_EQ(exif.GetEntry(41493, &e), 0);
    EXPECT_EQ(exiftest::RationalOf(e), (std::pair<int64_t, int64_t>{100, 1}));
}

}  // namespace
