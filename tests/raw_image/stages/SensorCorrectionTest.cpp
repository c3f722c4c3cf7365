// Shading and flat-field corrections: the worked cases, the calibration file's layouts and
// name, missing and short files, and seeded bands against the reference models.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "raw_image/stages/CalibrationFileLookup.h"
#include "raw_image/stages/SdkFlatFieldCorrection.h"
#include "raw_image/stages/SdkShadingCorrection.h"
#include "sim/rawgen/CalFileBuilder.h"
#include "sim/rawgen/Pcg32.h"
#include "tests/raw_image/stages/StageTestSupport.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using rawgen::CalFileBuilder;
using Plane = std::vector<int16_t>;

Plane Flat(int32_t width, int32_t rows, int16_t value) { return Plane(static_cast<size_t>(width) * rows, value); }

// A seeded band of 12-bit samples.
Plane Band(int32_t width, int32_t rows, uint64_t seed)
{
    rawgen::Pcg32 random(seed);
    Plane band(static_cast<size_t>(width) * rows);
    for (int16_t& v : band) v = static_cast<int16_t>(random.Below(4096));
    return band;
}

class FlatField : public ::testing::Test {
protected:
    // Writes the file under `name` and points a correction at it, made for `model`.
    SdkFlatFieldCorrection Load(const std::vector<uint8_t>& file, const std::string& name = "TLXE3 bo.cal",
                                const char* model = "TLXE3 body", int32_t rowLength = 64)
    {
        folder_.Write(name, std::string(file.begin(), file.end()));
        SdkFlatFieldCorrection correction;
        EXPECT_EQ(correction.LoadCalibration(folder_.Path().c_str(), model, rowLength, 4095), 0u);
        return correction;
    }

    ScratchFolder folder_;
};

TEST(Shading, UnitSurfaceKeepsSamplesAndAGainOfOneAndAHalfScalesColourTwo)
{
    const int32_t width = 8;
    SdkShadingCorrection identity;
    ASSERT_EQ(identity.SetShading({0, 0, 0, 0, 0x100000}, {0, 0, 0, 0, 0x100000}, width, 3000), 0u);
    Plane samples = Flat(width, 2, 1000);
    samples[0] = 4000;
    ASSERT_EQ(sdk_status::kOk, identity.SetRowLength(width));
    ASSERT_EQ(identity.CorrectMosaic(10, 20, samples.data(), samples.data(), 2), 0u);
    EXPECT_EQ(samples[0], 3000) << "green limited to the maximum";
    EXPECT_EQ(samples[1], 1000);

    SdkShadingCorrection scaled;
    ASSERT_EQ(sdk_status::kOk, scaled.SetShading({0, 0, 0, 0, 0x180000}, {0, 0, 0, 0, 0x100000}, width, 4095));
    Plane band = Flat(width, 2, 1000);
    ASSERT_EQ(scaled.CorrectMosaic(0, 0, band.data(), band.data(), 2), 0u);
    EXPECT_EQ(band[1], 1500) << "colour 2 at (even row, odd column)";
    EXPECT_EQ(band[0], 1000);
    EXPECT_EQ(band[static_cast<size_t>(width)], 1000) << "colour 3 keeps its unit gain";
}

TEST(Shading, SeededSurfacesMatchTheModel)
{
    rawgen::Pcg32 random(77);
    for (const auto& size : stagetest::BandSizes()) {
        for (int trial = 0; trial < 8; ++trial) {
            const std::array<int64_t, 5> k = {random.Between(-40, 40), random.Between(-2000, 2000),
                                              random.Between(-40, 40), random.Between(-2000, 2000),
                                              random.Between(0x80000, 0x200000)};
            const std::array<int64_t, 5> m = {random.Between(-40, 40), random.Between(-2000, 2000),
                                              random.Between(-40, 40), random.Between(-2000, 2000),
                                              random.Between(0x80000, 0x200000)};
            const int32_t w = static_cast<int32_t>(size.width), h = static_cast<int32_t>(size.height);
            const int32_t x = 2 * random.Between(0, 500), y = 2 * random.Between(0, 500);
            SdkShadingCorrection shading;
            ASSERT_EQ(shading.SetShading({int32_t(k[0]), int32_t(k[1]), int32_t(k[2]), int32_t(k[3]), int32_t(k[4])},
                                         {int32_t(m[0]), int32_t(m[1]), int32_t(m[2]), int32_t(m[3]), int32_t(m[4])}, w,
                                         4095),
                      0u);
            ASSERT_EQ(sdk_status::kOk, shading.SetMode(0));
            Plane samples = Band(w, h, 1000 + trial);
            Plane expected = samples;
            refmodels::RefShadeMosaic({k, m, 4095}, expected, w, x, y, h);
            ASSERT_EQ(shading.Correct(x, y, samples.data(), samples.data(), h), 0u);
            ASSERT_EQ(samples, expected) << "trial " << trial;
        }
    }
}

TEST(Shading, RefusedCallsLeaveTheSamplesAlone)
{
    SdkShadingCorrection shading;
    EXPECT_EQ(shading.SetShading({}, {}, 7, 4095), 0x6501u);
    ASSERT_EQ(shading.SetShading({0, 0, 0, 0, 0x200000}, {}, 4, 4095), 0u);
    Plane samples = Flat(4, 4, 100);
    const Plane before = samples;
    EXPECT_EQ(shading.CorrectMosaic(0, 0, samples.data(), samples.data(), 3), 0x6501u);
    EXPECT_EQ(shading.CorrectMosaic(0, 1, samples.data(), samples.data(), 2), 0x6502u);
    EXPECT_EQ(shading.CorrectMosaic(0, 0, nullptr, samples.data(), 2), 0x6503u);
    EXPECT_EQ(shading.CorrectMosaic(0, 0, samples.data(), samples.data(), 0), 0u);
    ASSERT_EQ(sdk_status::kOk, shading.SetMode(5));
    EXPECT_EQ(shading.Correct(0, 0, samples.data(), samples.data(), 2), 0x6F0Bu);
    EXPECT_EQ(samples, before);
    ASSERT_EQ(sdk_status::kOk, shading.SetMode(2));
    Plane copy = Flat(4, 4, 0);
    ASSERT_EQ(shading.Correct(0, 0, samples.data(), copy.data(), 4), 0u);
    EXPECT_EQ(copy, samples);
    EXPECT_EQ(shading.CopyPlane(0, 0, nullptr, copy.data(), 4), 0x6601u);
    EXPECT_EQ(shading.QueryKind(), 1);
    EXPECT_EQ(shading.QueryBits(), 12);
}

TEST(Shading, ThumbnailsTakeBothColoursAtTheSamePosition)
{
    SdkShadingCorrection shading;
    ASSERT_EQ(sdk_status::kOk, shading.SetShading({0, 0, 0, 0, 0x200000}, {0, 0, 0, 0, 0x80000}, 16, 4095));
    Plane in2 = Flat(2, 2, 1000), inG = Flat(2, 2, 4095), in3 = Flat(2, 2, 1000);
    Plane out2 = Flat(2, 2, 0), outG = Flat(2, 2, 0), out3 = Flat(2, 2, 0);
    ASSERT_EQ(shading.CorrectThumbnail(in2.data(), inG.data(), in3.data(), out2.data(), outG.data(), out3.data(), 3, 4,
                                       16, 8),
              0u);
    EXPECT_EQ(out2, Flat(2, 2, 2000));
    EXPECT_EQ(out3, Flat(2, 2, 500));
    EXPECT_EQ(outG, Flat(2, 2, 4095));
    EXPECT_EQ(
        shading.CorrectThumbnail(nullptr, inG.data(), in3.data(), out2.data(), outG.data(), out3.data(), 3, 4, 16, 8),
        0x6503u);
}

TEST_F(FlatField, GainsOfOneNearlyTwoAndZero)
{
    CalFileBuilder file;
    file.SetMosaicGain(0, 0, 0, 128).SetMosaicGain(0, 0, 3, 255).SetMosaicGain(0, 0, 1, 0).SetMosaicGain(0, 0, 2, 192);
    SdkFlatFieldCorrection correction = Load(file.Build());
    Plane samples = Flat(64, 2, 1000);
    samples[1] = 3000;
    ASSERT_EQ(correction.CorrectMosaic(0, 0, samples.data(), samples.data(), 2), 0u);
    EXPECT_EQ(samples[0], 1000);
    EXPECT_EQ(samples[1], 4095) << "3000 x 255 / 128 is limited to the maximum";
    EXPECT_EQ(samples[64], 0);
    EXPECT_EQ(samples[65], 1500);
    Plane nearlyDouble = Flat(64, 2, 1000);
    ASSERT_EQ(correction.CorrectMosaic(0, 0, nearlyDouble.data(), nearlyDouble.data(), 2), 0u);
    EXPECT_EQ(nearlyDouble[1], (255 * 1000 + 64) >> 7);
}

TEST_F(FlatField, TheUsualFileSizeLandsAtOffset3072AndAnyOtherAtZero)
{
    for (uint32_t size :
         {CalFileBuilder::kUsualBytes - 1, CalFileBuilder::kUsualBytes, CalFileBuilder::kUsualBytes + 1}) {
        std::vector<uint8_t> bytes(size, 0);
        for (uint32_t i = CalFileBuilder::kHeaderBytes; i < size; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
        SdkFlatFieldCorrection::Gains gains;
        Load(bytes);
        ASSERT_EQ(gains.Load(folder_.Path(), "TLXE3 bo.cal"), 0u);
        const uint32_t start = size == CalFileBuilder::kUsualBytes ? 3072 : 0;
        for (uint32_t offset : {0u, 3071u, 3072u, 3073u, 200000u}) {
            const uint32_t fileOffset = CalFileBuilder::kHeaderBytes + offset - start;
            const uint8_t expected = offset >= start && fileOffset < size ? bytes[fileOffset] : 128;
            EXPECT_EQ(gains.At(offset), expected) << size << " at " << offset;
        }
        EXPECT_EQ(gains.At(-1), 128);
        EXPECT_EQ(gains.At(0x94800), 128) << "outside the buffer";
    }
}

TEST_F(FlatField, RowsRunBandByBand)
{
    CalFileBuilder file;
    file.SetPlaneGain(0, 5, 64).SetPlaneGain(1, 5, 255);
    SdkFlatFieldCorrection correction = Load(file.Build(), "TLXE3 bo.cal", "TLXE3 body", 8);
    Plane samples = Flat(8, 4, 1000);
    ASSERT_EQ(correction.CorrectPlane(0, 30, samples.data(), samples.data(), 4), 0u);
    EXPECT_EQ(samples[5], 500) << "row 30: band 0";
    EXPECT_EQ(samples[8 + 5], 500) << "row 31: band 0";
    EXPECT_EQ(samples[16 + 5], 1992) << "row 32: band 1";
    EXPECT_EQ(samples[24 + 5], 1992);
    EXPECT_EQ(samples[4], 1000);
}

TEST_F(FlatField, SeededBandsMatchTheModel)
{
    const std::vector<uint8_t> bytes = CalFileBuilder().Random(5, 60, 250).Build();
    for (const auto& size : stagetest::BandSizes()) {
        const int32_t w = static_cast<int32_t>(size.width), h = static_cast<int32_t>(size.height);
        SdkFlatFieldCorrection correction = Load(bytes, "TLXE3 bo.cal", "TLXE3 body", w);
        for (bool mosaic : {true, false}) {
            for (int32_t y : {0, 30, 64, -4}) {
                Plane samples = Band(w, h, static_cast<uint64_t>(w + y));
                Plane expected = samples;
                refmodels::RefFlatFieldRows({bytes, 4095}, expected, w, 6, y, h, mosaic);
                ASSERT_EQ(sdk_status::kOk, correction.SetMode(mosaic ? 0 : 1));
                ASSERT_EQ(correction.Correct(6, y, samples.data(), samples.data(), h), 0u);
                ASSERT_EQ(samples, expected) << (mosaic ? "mosaic" : "plane") << " from row " << y;
            }
        }
    }
}

TEST_F(FlatField, ThumbnailsReadTheGainsOfTheirColumns)
{
    CalFileBuilder file;
    // Raster column 3: colour 2 of the pair at 2; greens and colour 3 of the pair at 4.
    file.SetMosaicGain(0, 2, 3, 64).SetMosaicGain(0, 4, 0, 255).SetMosaicGain(0, 4, 1, 0).SetPlaneGain(0, 3, 32);
    SdkFlatFieldCorrection correction = Load(file.Build(), "TLXE3 bo.cal", "TLXE3 body", 16);
    Plane in = Flat(2, 1, 1000);
    Plane out2 = Flat(2, 1, 0), outG = Flat(2, 1, 0), out3 = Flat(2, 1, 0);
    ASSERT_EQ(
        correction.CorrectThumbnail(in.data(), in.data(), in.data(), out2.data(), outG.data(), out3.data(), 3, 4, 8, 8),
        0u);
    EXPECT_EQ(out2[0], 500);
    EXPECT_EQ(outG[0], 1992);
    EXPECT_EQ(out3[0], 0);
    EXPECT_EQ(out2[1], 1000) << "column 11 has unit gains";
    Plane grey = Flat(2, 1, 0);
    ASSERT_EQ(correction.CorrectThumbnailPlane(in.data(), grey.data(), 3, 4, 8, 8), 0u);
    EXPECT_EQ(grey[0], 250);
    EXPECT_EQ(
        correction.CorrectThumbnail(in.data(), in.data(), in.data(), out2.data(), outG.data(), out3.data(), 2, 4, 8, 8),
        0x6707u);
    EXPECT_EQ(correction.CorrectThumbnailPlane(in.data(), grey.data(), 4, 4, 8, 8), 0x6707u);
    EXPECT_EQ(correction.CorrectThumbnailPlane(in.data(), nullptr, 3, 4, 8, 8), 0x6703u);
}

TEST_F(FlatField, FileNamesFromModelTexts)
{
    struct Case {
        const char* model;
        const char* name;
    } cases[] = {{"TLXE3 body", "TLXE3 bo.cal"},
                 {"ZR47abcdefgh", "ALTabcde.cal"},
                 {"ZS47xy", "ALTxy.cal"},
                 {"ABC", "ABC.cal"},
                 {"ZR4", "ZR4.cal"},
                 {"", ".cal"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SdkFlatFieldCorrection::CalibrationFileName(c.model), c.name) << c.model;
        SdkFlatFieldCorrection correction;
        ASSERT_EQ(sdk_status::kOk, correction.LoadCalibration("/x", c.model, 8, 4095));
        uint32_t length = 0;
        char name[64] = {};
        ASSERT_EQ(sdk_status::kOk, correction.GetCalibrationName(length, name));
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(length, std::string(c.name).size());
    }
}

TEST_F(FlatField, TheFileIsFoundWithoutRegardToCaseAndMissingOrShortFilesFail)
{
    SdkFlatFieldCorrection upper = Load(CalFileBuilder().Fill(64).Build(), "tlxe3 BO.CAL");
    EXPECT_EQ(Platform::FindFileNoCase(folder_.Path(), "TLXE3 bo.cal").value_or(""), "tlxe3 BO.CAL");
    EXPECT_EQ(upper.CheckCalibration(), 0u);
    Plane samples = Flat(64, 2, 1000);
    ASSERT_EQ(upper.CorrectMosaic(0, 0, samples.data(), samples.data(), 2), 0u);
    EXPECT_EQ(samples[0], 500);

    SdkFlatFieldCorrection missing;
    ASSERT_EQ(sdk_status::kOk, missing.LoadCalibration(folder_.Path().c_str(), "QRS1", 64, 4095));
    EXPECT_EQ(missing.CheckCalibration(), 2u);
    Plane untouched = Flat(64, 2, 1000);
    EXPECT_EQ(missing.CorrectMosaic(0, 0, untouched.data(), untouched.data(), 2), 2u);
    EXPECT_EQ(untouched, Flat(64, 2, 1000));

    SdkFlatFieldCorrection shortFile = Load(std::vector<uint8_t>(200, 7), "SHORT.cal", "SHORT", 64);
    EXPECT_EQ(shortFile.CorrectPlane(0, 0, untouched.data(), untouched.data(), 2), 0x6002u);
    EXPECT_EQ(untouched, Flat(64, 2, 1000));

    EXPECT_EQ(upper.CorrectMosaic(0, 0, untouched.data(), untouched.data(), 1), 0x6701u);
    EXPECT_EQ(upper.CorrectMosaic(0, 1, untouched.data(), untouched.data(), 2), 0x6702u);
    EXPECT_EQ(upper.CorrectPlane(0, 0, nullptr, untouched.data(), 2), 0x6703u);
    EXPECT_EQ(Platform::FindFileNoCase(folder_.Path(), "nothing.cal"), std::nullopt);
}

// The calibration file is opened by its name: a folder of many pictures is never listed for
// a file spelt as the model gives it, and listed once for another spelling (or for none) while
// the folder stays as it was; a change to the folder is seen at the next open.
TEST_F(FlatField, TheFileIsOpenedByItsNameAndAFolderIsListedOnceForAnotherSpelling)
{
    for (int i = 0; i < 300; ++i) folder_.Write("PIC" + std::to_string(i) + ".DCR", "x");
    time_t changed = ::time(nullptr) - 3600;
    const auto settle = [&] {
        // Changed an hour ago, and at another second each time: what a listing finds may be kept.
        const timespec times[2] = {{0, UTIME_OMIT}, {++changed, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, folder_.Path().c_str(), times, 0), 0);
    };
    Plane samples = Flat(64, 2, 1000);
    struct Case {
        const char* label;
        const char* written;  // the file's name in the folder; empty for none
        SdkStatus status;
        uint64_t listings;
    };
    const Case cases[] = {
        {"spelt as the model gives it", "TLXE3 bo.cal", sdk_status::kOk, 0},
        {"spelt otherwise", "tlxe3 BO.CAL", sdk_status::kOk, 1},
        {"missing", "", SdkStatus{2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* name : {"TLXE3 bo.cal", "tlxe3 BO.CAL"}) std::remove((folder_ / name).c_str());
        if (*c.written != '\0') folder_.Write(c.written, std::string(CalFileBuilder().Fill(64).Build().size(), '\x80'));
        settle();
        SdkFlatFieldCorrection correction;
        ASSERT_EQ(correction.LoadCalibration(folder_.Path().c_str(), "TLXE3 body", 64, 4095), 0u);
        const uint64_t before = CalibrationFileLookup::FolderListings();
        for (int open = 0; open < 20; ++open) {
            EXPECT_EQ(correction.CheckCalibration(), c.status);
            EXPECT_EQ(correction.CorrectMosaic(0, 0, samples.data(), samples.data(), 2), c.status);
        }
        EXPECT_EQ(CalibrationFileLookup::FolderListings() - before, c.listings);
    }
    // The file arrives: the folder changed, so the kept answer "none" no longer holds.
    folder_.Write("TLXE3 BO.cal", std::string(CalFileBuilder().Fill(64).Build().size(), '\x80'));
    SdkFlatFieldCorrection correction;
    ASSERT_EQ(correction.LoadCalibration(folder_.Path().c_str(), "TLXE3 body", 64, 4095), 0u);
    EXPECT_EQ(correction.CheckCalibration(), 0u);
}

}  // namespace
