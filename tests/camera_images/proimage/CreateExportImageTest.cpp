// The camera raw image makes the exporters: format 0 the TIFF writer, format 1 the JPEG
// writer, nothing for other formats or without a rendering or an output array.
#include <gtest/gtest.h>

#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/ExportJPEGImage.h"
#include "camera_images/export/ExportTIFFImage.h"
#include "imaging/ImageRendering.h"
#include "tests/camera_images/proimage/ProImageFixture.h"

using namespace PictavelCore;
using namespace proimagetest;

namespace {

class CreateExportImage : public ProImageFixture {};

TEST_F(CreateExportImage, FormatsZeroAndOneMakeTheTwoWriters) {
    OrxRef<ProImage> image = Opened(File("zeta_2048"));
    ImageRendering rendering(OrxRef<PictavelCore::Image>(image.Get()), image->GetProcessParam());
    ExportImageArray output;
    const FilePathSpec target(scratch_ / "out");
    ExportImagePtr tiff = image->CreateExportImage(0, &rendering, target, &output, nullptr);
    ASSERT_TRUE(tiff);
    EXPECT_NE(dynamic_cast<ExportTIFFImage*>(tiff.get()), nullptr);
    EXPECT_EQ(tiff->GetKind(), ExportImage::kTiff);
    ExportImagePtr jpeg = image->CreateExportImage(1, &rendering, target, &output, nullptr);
    ASSERT_TRUE(jpeg);
    EXPECT_NE(dynamic_cast<ExportJPEGImage*>(jpeg.get()), nullptr);
    EXPECT_EQ(jpeg->GetKind(), ExportImage::kJpeg);
    EXPECT_FALSE(image->CreateExportImage(2, &rendering, target, &output, nullptr));
    EXPECT_FALSE(image->CreateExportImage(0, nullptr, target, &output, nullptr));
    EXPECT_FALSE(image->CreateExportImage(1, &rendering, target, nullptr, nullptr));
}

}  // namespace
