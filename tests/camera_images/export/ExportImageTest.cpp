// The exporters' base: settings, strip geometry over a rendering, the scaling modes as the
// base applies them (percent 100 as no scaling, the 18000-pixel limit, the scale filter's
// set-up), and the metadata operations through the exporter.
#include <gtest/gtest.h>

#include "camera_images/export/ExportImage.h"
#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/TiffBuilder.h"
#include "imaging/ImagePool.h"
#include "imaging/ImageRendering.h"
#include "imaging/testing/MinimalImage.h"
#include "tests/camera_images/export/TiffBlockReader.h"
#include "tests/support/common/ScratchFolder.h"
#include "tools/exif-source-gen/ExifSourceCatalog.h"

using namespace PictavelCore;
using exporttest::TiffBlockReader;

namespace {

class PictureImage : public PictavelCore::testing::MinimalImage {
public:
    PictureImage(const std::string& path, int32_t width, int32_t height)
        : MinimalImage(FilePathSpec(path)), rect_(0, 0, width - 1, height - 1) {}
    PTRect GetImageRect() override { return rect_; }
    void SetMake(const std::string& make) { make_ = make; }
    void SetModel(const std::string& model) { cameraModel_ = model; }
    void AddSoundPath(const std::string& path) { sounds_.push_back(FilePathSpec(path)); }

private:
    PTRect rect_;
};

// The base with a SaveFile that writes nothing; its operations are what the writers call.
class PlainExporter : public ExportImage {
public:
    using ExportImage::ExportImage;
    void SaveFile() override {}
    void PrepareGeometry() { TakeCrop(); }
    TiffBuilder& Builder(int32_t mode) {
        tiffBuilder_ = std::make_unique<TiffBuilder>(mode);
        return *tiffBuilder_;
    }
};

class ExportImageTest : public ::testing::Test {
protected:
    void SetUp() override { Image::OpenScaleModule(); }
    void TearDown() override {
        Image::CloseScaleModule();
        delete ImagePool::Peek();
    }

    std::unique_ptr<PlainExporter> Exporter(int32_t width, int32_t height, ExportImageArray& output,
                                            const PTRect& crop = PTRect()) {
        image_ = OrxRef<Image>(new PictureImage(folder_ / "SIM00001.DCR", width, height));
        ImageProcessParam param;
        param.crop = crop;
        ImageRendering rendering(image_, param);
        return std::make_unique<PlainExporter>(&rendering, FilePathSpec(folder_ / "out.tif"), &output);
    }

    ScratchFolder folder_;
    OrxRef<Image> image_;
};

TEST_F(ExportImageTest, SixteenBitRgbOf6000By4000NeedsSevenStripsOf572Rows) {
    ExportImageArray output;
    output.SetBytesPerSample(2);
    auto e = Exporter(6000, 4000, output);
    int32_t count = 0, rows = 0;
    e->GetStripGeometry(count, rows);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(rows, 572);
    EXPECT_EQ(e->GetScaledSourceRect(), PTRect(0, 0, 5999, 3999));  // no crop: the whole image
}

TEST_F(ExportImageTest, ScalingAsTheBaseAppliesIt) {
    struct Case {
        const char* name;
        int32_t mode, percent, boxWidth, boxHeight;
        int32_t status;
        bool scaling;
        PTRect scaledSource, output, margins;
    };
    const PTRect whole(0, 0, 2999, 1999);
    const Case cases[] = {
        {"percent 100 is no scaling", 0, 100, 0, 0, 0, false, whole, whole, PTRect()},
        {"percent 50", 0, 50, 0, 0, 0, true, PTRect(0, 0, 1499, 999), PTRect(0, 0, 1499, 999), PTRect()},
        {"fit and pad 3:2 into a square", 3, 100, 1000, 1000, 0, true, PTRect(0, 0, 999, 665),
         PTRect(0, -167, 999, 832), PTRect(0, 167, 0, 167)},
        {"a box that is the crop is no scaling", 2, 100, 3000, 2000, 0, false, whole, whole, PTRect()},
        {"18000 wide", 1, 100, 18000, 12000, 0, true, PTRect(0, 0, 17999, 11999), PTRect(0, 0, 17999, 11999), PTRect()},
        {"18001 wide", 1, 100, 18001, 12000, 2804, true, PTRect(0, 0, 18000, 11999), PTRect(0, 0, 18000, 11999),
         PTRect()},
        {"an unknown mode", 9, 100, 1000, 1000, 2807, false, whole, whole, PTRect()},
        {"a box of no height", 2, 100, 1000, 0, 2807, false, whole, whole, PTRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportImageArray output;
        auto e = Exporter(3000, 2000, output);
        ExportSettings s;
        s.scaling = true;
        s.scalingMode = c.mode;
        s.percent = c.percent;
        s.boxWidth = c.boxWidth;
        s.boxHeight = c.boxHeight;
        EXPECT_EQ(e->SetExportSettings(s), 0);
        e->PrepareGeometry();
        EXPECT_EQ(e->SetUpScaling(3), c.status);
        EXPECT_EQ(e->IsScaling(), c.scaling);
        EXPECT_EQ(e->GetScaledSourceRect(), c.scaledSource);
        EXPECT_EQ(e->GetOutputRect(), c.output);
        EXPECT_EQ(e->GetMargins(), c.margins);
    }
}

TEST_F(ExportImageTest, AFilterThatRefusesTurnsScalingOff) {
    Image::CloseScaleModule();  // no module: the filter cannot be set up
    ExportImageArray output;
    auto e = Exporter(3000, 2000, output);
    ExportSettings s;
    s.scaling = true;
    s.percent = 50;
    e->SetExportSettings(s);
    e->PrepareGeometry();
    EXPECT_NE(e->SetUpScaling(3), 0);
    EXPECT_FALSE(e->IsScaling());
    EXPECT_DOUBLE_EQ(e->GetScaleFactor(), 1.0);
    EXPECT_EQ(e->GetOutputRect(), PTRect(0, 0, 2999, 1999));
}

TEST_F(ExportImageTest, MetadataThroughTheExporter) {
    ExportImageArray output;
    auto e = Exporter(300, 200, output);
    auto* image = static_cast<PictureImage*>(image_.Get());
    image->SetMake("Talvo");
    image->SetModel("Pro Zeta");
    image->AddSoundPath("/snd/A.WAV");
    e->AddSoundFileNames();
    ExifEntry sound;
    ASSERT_EQ(e->GetMetadata().GetExif().GetEntry(40964, &sound), 0);
    EXPECT_EQ(sound.count, 5u);
    TiffBuilder& builder = e->Builder(TiffBuilder::kTiffFile);
    builder.AddIFD(0);
    e->AddModelTag(builder);
    builder.Layout();
    EXPECT_EQ(TiffBlockReader(builder).Bytes(8, 272), std::string("Talvo Pro Zeta") + '\0');
    EXPECT_EQ(e->GetSoftwareName(), "TALVO PROFESSIONAL TLX Imagora 4.3.0.7 W");
    EXPECT_EQ(e->GetTiffResolutionUnit(), 2);
    e->SetResolutionUnit(1);
    EXPECT_EQ(e->GetTiffResolutionUnit(), 3);
}

// The source's Exif copyright reaches an IPTC record without a notice; a record with one
// gives the copyright text instead.
TEST_F(ExportImageTest, CopyrightBothWays) {
    const auto source = exifgen::ExifSourceCatalog::TiffSource({});
    folder_.Write("SIM00001.DCR", std::string(source.begin(), source.end()));
    for (bool recordHasNotice : {false, true}) {
        SCOPED_TRACE(recordHasNotice);
        ExportImageArray output;
        image_ = OrxRef<Image>(new PictureImage(folder_ / "SIM00001.DCR", 64, 48));
        IPTCNAARecord2 record;
        record.Init();
        const std::string notice = "(c) Agency";
        if (recordHasNotice)
            record.AddDataSet(IPTCNAARecord2::kCopyrightNotice, notice.data(), uint32_t(notice.size()));
        image_->SetIPTCRecord(record);
        ImageRendering rendering(image_, ImageProcessParam());
        PlainExporter e(&rendering, FilePathSpec(folder_ / "out.tif"), &output);
        e.PrepareGeometry();
        e.Builder(TiffBuilder::kTiffFile);
        ASSERT_EQ(e.AddExifIFD(3), 0);
        EXPECT_EQ(e.GetCopyright(), exifgen::known::kCopyright);
        e.CopyrightToIPTC();
        const std::string expected = recordHasNotice ? notice : exifgen::known::kCopyright;
        EXPECT_EQ(e.GetCopyright(), expected);
        std::string inRecord;
        int32_t index = 0;
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        IPTCNAARecord2& mine = e.GetMetadata().GetIPTCRecord();
        for (bool more = mine.GetFirstDataSet(index, data, length); more;
             more = mine.GetNextDataSet(index, data, length))
            if (index == IPTCNAARecord2::kCopyrightNotice) inRecord.assign(reinterpret_cast<const char*>(data), length);
        EXPECT_EQ(inRecord, expected);
        EXPECT_TRUE(e.IsGPSPresent());
    }
}

TEST_F(ExportImageTest, AnExporterWithoutARenderingHasNothingToDo) {
    ExportImageArray output;
    PlainExporter e(nullptr, FilePathSpec(folder_ / "out.tif"), &output);
    EXPECT_EQ(e.GetRendering(), nullptr);
    EXPECT_EQ(e.GetCameraSettingsText(), "");
    e.AddSoundFileNames();
    EXPECT_FALSE(e.GetMetadata().GetExif().HasTag(40964));
    int32_t count = 0, rows = -1;
    e.GetStripGeometry(count, rows);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rows, 0);
    ExportSettings s;
    s.scaling = true;
    s.percent = 50;
    e.SetExportSettings(s);
    e.PrepareGeometry();
    e.SetUpScaling(3);
    EXPECT_FALSE(e.IsScaling());
}

TEST_F(ExportImageTest, DefaultsOfANewExporter) {
    ExportImageArray output;
    auto e = Exporter(300, 200, output);
    EXPECT_EQ(e->GetKind(), ExportImage::kTiff);
    EXPECT_EQ(e->GetResolution(), 300);
    EXPECT_EQ(e->GetResolutionUnit(), 0);
    EXPECT_FALSE(e->GetImprintCaption());
    EXPECT_TRUE(e->GetEmbedProfile());
    EXPECT_EQ(e->GetProgressCB(), nullptr);
    EXPECT_FALSE(e->IsScaling());
    EXPECT_EQ(e->GetScaleNumerator(), 1);
    EXPECT_EQ(e->GetScaleDenominator(), 1);
}

}  // namespace
