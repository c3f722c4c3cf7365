// The studio cameras' test charts through libtethrixsdk.so as a client develops them: a chart of
// the raw families (V21, V23 of both its models, V30 with the TLXC1X's own matrix path, family 0
// of the SCSI camera, a monochrome body, a body whose files carry their own tone table) opens at the file's own balance
// and its grey patch develops neutral, measured as CIELAB with lcms2; so does the thumbnail the
// camera stored, unclipped, showing the picture's grey (a monochrome body's, its colour sibling's too).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/StudioChart.h"
#include "tests/support/camera_sdk/ChartThumbnail.h"
#include "tests/support/camera_sdk/FolderImageTest.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/SrgbLab.h"

namespace {

using rawgen::ChartRect;
using rawgen::ChartSize;
using rawgen::StudioChart;

struct Lab {
    double l = 0;
    double a = 0;
    double b = 0;
};

Lab LabOfSrgb(const std::array<double, 3>& rgb8) {
    const double in[3] = {rgb8[0] / 255.0, rgb8[1] / 255.0, rgb8[2] / 255.0};
    const std::array<double, 3> lab = testsupport::SrgbLab(in, TYPE_RGB_DBL);
    return {lab[0], lab[1], lab[2]};
}

class StudioChartColour : public FolderImageTest {
protected:
    // The mean 8-bit RGB of a rectangle of raw pixels, developed at the file's own balance.
    // Monochrome files develop as one grey channel (type 2), given back as three equal ones.
    std::array<double, 3> DevelopedMean(const std::vector<uint8_t>& file, const ChartRect& rect) {
        OpenBytes("CHART.TIF", file);
        const bool colour = image_.colorFlag != 0;
        EXPECT_EQ(DCSetImageType(&image_, colour ? 4 : 2), 0);
        // The window is given in the net frame, behind margins of 4 (raw classes) or 6 (family 0)
        // pixels; the rectangle keeps enough of the patch around it for either.
        constexpr uint32_t kMargin = 6;
        const SdkRect16 window{static_cast<uint16_t>(rect.left - kMargin), static_cast<uint16_t>(rect.top - kMargin),
                               static_cast<uint16_t>(rect.width - 4), static_cast<uint16_t>(rect.height - 4)};
        EXPECT_EQ(DCSetOutputWindow(&image_, &window), 0);
        StripSink sink(image_.geometry.outputBytes);
        SdkImageBuffer record = sink.Record();
        EXPECT_EQ(DCGetImage(&image_, &record, nullptr), 0);
        return MeanRgb(sink.Joined(), colour ? 3 : 1);
    }

    // The mean of each channel of pixels of one or three channels (one given as three equal ones).
    static std::array<double, 3> MeanRgb(const std::vector<uint8_t>& pixels, size_t channels) {
        std::array<double, 3> sum{};
        const size_t count = pixels.size() / channels;
        for (size_t i = 0; i < count; ++i) {
            for (size_t c = 0; c < 3; ++c) sum[c] += pixels[channels * i + (channels == 3 ? c : 0)];
        }
        for (double& value : sum) value /= std::max<size_t>(count, 1);
        return sum;
    }
};

// Codes of 8 bits a channel of a developed thumbnail's grey may lie from the picture's: the
// thumbnail holds the top 8 bits of the sensor's 12-bit reading.
constexpr double kThumbnailTolerance = 3.0;

struct ChartCase {
    const char* name;
    const char* model;
    ChartSize size;
    // A monochrome body's colour sibling of its family, whose thumbnail's grey it shows too.
    const char* colourSibling = nullptr;
};

TEST_F(StudioChartColour, TheGreyPatchOfEveryFamilyDevelopsNeutralAtTheFilesOwnBalance) {
    const ChartCase cases[] = {
        {"V21, family 1", "TLXB2C", {192, 128}},
        {"V23, family 2: gains over the neutral itself", "TLXA2C", {192, 128}},
        {"V23, family 2: the TLXA1C's own balance and develop", "TLXA1C", {192, 128}},
        {"V30, family 3", "TLXC1C", {192, 128}},
        {"V30, the TLXC1X's own matrix path", "TLXC1X", {192, 128}},
        {"V21, monochrome", "TLXB2M", {192, 128}, "TLXB2C"},
        {"V30, monochrome", "TLXC2M", {192, 128}, "TLXC1C"},
        {"V21, a body without a built-in tone table", "TLXB1X", {192, 128}},
    };
    // The developed thumbnail's grey of every body so far.
    std::map<std::string, std::array<double, 3>> thumbnailGreys;
    for (const ChartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = StudioChart::Build(c.model, 1, c.size);
        const std::array<double, 3> rgb = DevelopedMean(file, StudioChart::GreyPatch(c.size));
        const Lab lab = LabOfSrgb(rgb);
        EXPECT_LE(std::abs(lab.a), 2.0) << rgb[0] << " " << rgb[1] << " " << rgb[2];
        EXPECT_LE(std::abs(lab.b), 2.0) << rgb[0] << " " << rgb[1] << " " << rgb[2];
        EXPECT_GT(lab.l, 20.0);
        EXPECT_LT(lab.l, 90.0);
        // The camera stores its thumbnail as the sensor read the chart, unbalanced, which the
        // develop balances as it does the raw data: the patch is neutral there too, unclipped.
        const size_t channels = image_.colorFlag != 0 ? 3 : 1;
        const std::vector<uint8_t> pixels = ThumbnailPixelsIn(image_, c.size, StudioChart::GreyPatch(c.size));
        EXPECT_GE(pixels.size(), 4 * channels) << "the grey patch covers thumbnail pixels";
        const std::array<double, 3> thumbnail = MeanRgb(pixels, channels);
        const auto clipped = size_t(std::count(pixels.begin(), pixels.end(), uint8_t{255}));
        const Lab thumbnailLab = LabOfSrgb(thumbnail);
        EXPECT_LE(std::abs(thumbnailLab.a), 2.0) << thumbnail[0] << " " << thumbnail[1] << " " << thumbnail[2];
        EXPECT_LE(std::abs(thumbnailLab.b), 2.0) << thumbnail[0] << " " << thumbnail[1] << " " << thumbnail[2];
        EXPECT_EQ(clipped, 0u) << "the thumbnail's grey patch clips";
        // The thumbnail shows the picture's grey, and a monochrome body's that of its colour
        // sibling's thumbnail: written from a plane its single-plane develop leaves as stored, it
        // came out nearly black (7 where the picture is 207).
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(thumbnail[k], rgb[k], kThumbnailTolerance) << "channel " << k;
        thumbnailGreys[c.model] = thumbnail;
        if (c.colourSibling != nullptr) {
            const auto sibling = thumbnailGreys.find(c.colourSibling);
            ASSERT_NE(sibling, thumbnailGreys.end()) << "the colour sibling comes first";
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(thumbnail[k], sibling->second[k], kThumbnailTolerance) << "channel " << k;
        }
        if (image_.handle != 0) DCCloseImage(&image_);
    }
}

TEST_F(StudioChartColour, TheScsiCamerasFamilyZeroChartDevelopsNeutralAtItsStoredBalance) {
    // Sensor code 0 of a colour body (bit 7): the three-plane thumbnail.
    const std::vector<uint8_t> file = StudioChart::BuildFamily0("TLXE3", 1, 0x80);
    const ChartRect patch = StudioChart::GreyPatch(StudioChart::Family0Size(0));
    // A small part of the patch keeps the render quick.
    const ChartRect middle{patch.left + patch.width / 2 - 32, patch.top + patch.height / 2 - 32, 64, 64};
    const std::array<double, 3> rgb = DevelopedMean(file, middle);
    const Lab lab = LabOfSrgb(rgb);
    EXPECT_LE(std::abs(lab.a), 2.0) << rgb[0] << " " << rgb[1] << " " << rgb[2];
    EXPECT_LE(std::abs(lab.b), 2.0) << rgb[0] << " " << rgb[1] << " " << rgb[2];
}

}  // namespace
