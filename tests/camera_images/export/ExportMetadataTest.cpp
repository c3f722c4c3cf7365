// The metadata both exporters share: the model tag, the sound file names, the copyright kept
// in step with the IPTC record, and the Exif and GPS IFDs built from a source file.
#include <gtest/gtest.h>

#include <cstring>

#include "camera_images/export/ExportMetadata.h"
#include "camera_images/export/TiffBuilder.h"
#include "imaging/ImagePool.h"
#include "imaging/metadata/TiffTypeSize.h"
#include "imaging/testing/MinimalImage.h"
#include "tests/camera_images/export/TiffBlockReader.h"
#include "tests/support/common/ScratchFolder.h"
#include "tools/exif-source-gen/ExifSourceCatalog.h"

using namespace PictavelCore;
using exifgen::ExifSourceCatalog;
using exporttest::TiffBlockReader;

namespace {

// An image as the camera raw image fills it from its file.
class SourceImage : public PictavelCore::testing::MinimalImage {
public:
    explicit SourceImage(const std::string& path) : MinimalImage(FilePathSpec(path)) {}
    void SetMake(const std::string& make) { make_ = make; }
    void SetModel(const std::string& model) { cameraModel_ = model; }
    void AddSoundPath(const std::string& path) { sounds_.push_back(FilePathSpec(path)); }
};

class ExportMetadataTest : public ::testing::Test {
protected:
    void TearDown() override { delete ImagePool::Peek(); }

    std::string Source(const std::vector<uint8_t>& bytes, const std::string& name = "source.tif") {
        return folder_.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // The one IFD a builder holds after AddExifIFD, laid out.
    static ExportMetadata::ExifRequest Request(int32_t kind) {
        ExportMetadata::ExifRequest r;
        r.kind = kind;
        r.output = PTRect(0, 0, 1999, 1332);
        r.resolution = 300;
        r.tiffUnit = 2;
        r.samplesPerPixel = 3;
        return r;
    }

    ScratchFolder folder_;
};

std::string ModelTag(SourceImage& image) {
    ExportMetadata metadata(&image);
    TiffBuilder builder(TiffBuilder::kTiffFile);
    builder.AddIFD(0);
    metadata.AddModelTag(builder, image);
    builder.Layout();
    const std::string bytes = TiffBlockReader(builder).Bytes(8, 272);
    return bytes.substr(0, bytes.find('\0'));
}

TEST_F(ExportMetadataTest, ModelTagNamesTheMakerOnce) {
    struct Case {
        const char* make;
        const char* model;
        const char* tag;
    };
    const Case cases[] = {
        {"Talvo", "Pro Zeta", "Talvo Pro Zeta"},
        {"Talvo Inc", "Pro Zeta", "Pro Zeta"},
        {"Talvo", "", "Talvo Unknown"},
        {"", "", "Unknown"},
        {"Talvo", "Talvo Pro Zeta", "Talvo Pro Zeta"},
        {"talvo", "Pro Zeta", "Pro Zeta"},
    };
    for (const Case& c : cases) {
        SourceImage image("/nowhere/a.dcr");
        image.SetMake(c.make);
        image.SetModel(c.model);
        EXPECT_EQ(ModelTag(image), c.tag) << c.make << " / " << c.model;
    }
}

TEST_F(ExportMetadataTest, SoundFileNamesEachEndedByANul) {
    struct Case {
        const char* name;
        std::vector<std::string> sounds;
        bool tagged;
        std::string bytes;
    };
    const Case cases[] = {
        {"one", {"/snd/A.WAV"}, true, std::string("A.WAV")},
        {"two", {"/snd/A.WAV", "/snd/B2.WAV"}, true, std::string("A.WAV\0B2.WAV\0", 13)},
        {"a short one, inline", {"/snd/AB"}, true, "AB"},
        {"too short", {"/snd/A"}, false, ""},
        {"none", {}, false, ""},
        {"one without a name", {"/snd/A.WAV", ""}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceImage image("/nowhere/a.dcr");
        for (const auto& s : c.sounds) image.AddSoundPath(s);
        ExportMetadata metadata(&image);
        metadata.AddSoundFileNames(image);
        ExifEntry e;
        ASSERT_EQ(metadata.GetExif().GetEntry(40964, &e) == 0, c.tagged);
        if (!c.tagged) continue;
        EXPECT_EQ(e.type, kTiffAscii);
        EXPECT_EQ(e.count, c.bytes.size());
        const auto* bytes =
            e.count <= 4 ? reinterpret_cast<const char*>(&e.value) : reinterpret_cast<const char*>(e.data);
        EXPECT_EQ(std::string(bytes, e.count), c.bytes);
    }
    // A name the block has already is kept.
    SourceImage image("/nowhere/a.dcr");
    image.AddSoundPath("/snd/NEW.WAV");
    ExportMetadata metadata(&image);
    metadata.GetExif().SetASCII("OLD.WAV", 40964);
    metadata.AddSoundFileNames(image);
    std::string text;
    metadata.GetExif().GetASCII(40964, &text);
    EXPECT_EQ(text, "OLD.WAV");
}

// IPTC data carries no NUL: the notice is exactly its dataset's length.
TEST_F(ExportMetadataTest, CopyrightFromTheIptcRecord) {
    SourceImage image("/nowhere/a.dcr");
    IPTCNAARecord2 record;
    record.Init();
    const std::string notice = "(c) Studio Nord";
    ASSERT_TRUE(record.AddDataSet(IPTCNAARecord2::kCopyrightNotice, notice.data(), uint32_t(notice.size())));
    const std::string caption = "Harbour at dawn";
    ASSERT_TRUE(record.AddDataSet(IPTCNAARecord2::IndexOf(120), caption.data(), uint32_t(caption.size())));
    image.SetIPTCRecord(record);
    ExportMetadata metadata(&image);
    metadata.SetCopyright("from Exif 33432");
    metadata.CopyrightToIPTC();
    EXPECT_EQ(metadata.GetCopyright(), notice);
}

TEST_F(ExportMetadataTest, CopyrightIntoAnIptcRecordWithout) {
    struct Case {
        std::string copyright;
        std::string dataset;  // empty: none added
    };
    const Case cases[] = {
        {"(c) Studio Nord 2026", "(c) Studio Nord 2026"},
        {std::string(200, 'c'), std::string(128, 'c')},
        {"", ""},
    };
    for (const Case& c : cases) {
        SourceImage image("/nowhere/a.dcr");
        IPTCNAARecord2 record;
        record.Init();
        image.SetIPTCRecord(record);
        ExportMetadata metadata(&image);
        metadata.SetCopyright(c.copyright);
        metadata.CopyrightToIPTC();
        std::string found;
        int32_t index = 0;
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        for (bool more = metadata.GetIPTCRecord().GetFirstDataSet(index, data, length); more;
             more = metadata.GetIPTCRecord().GetNextDataSet(index, data, length))
            if (index == IPTCNAARecord2::kCopyrightNotice) found.assign(reinterpret_cast<const char*>(data), length);
        EXPECT_EQ(found, c.dataset) << c.copyright.size();
        EXPECT_EQ(metadata.GetCopyright(), c.copyright);
    }
}

TEST_F(ExportMetadataTest, ExifIfdOfATiffExportFromABigEndianSource) {
    exifgen::TiffSourceOptions o;
    o.order = exifgen::ByteOrder::kBig;
    o.subIfds = 3;
    o.interop = true;
    SourceImage image(Source(ExifSourceCatalog::TiffSource(o)));
    image.SetDateText("2026:05:06 07:08:09");
    ExportMetadata metadata(&image);
    TiffBuilder builder(TiffBuilder::kTiffFile);
    ASSERT_EQ(metadata.AddExifIFD(builder, 3, image, Request(ExportMetadata::kTiff)), 0);
    EXPECT_TRUE(metadata.IsGPSPresent());
    EXPECT_EQ(metadata.GetCopyright(), exifgen::known::kCopyright);
    ASSERT_EQ(metadata.AddGPSIFD(builder, 4), 0);
    builder.Layout();

    TiffBlockReader block(builder);
    const uint32_t exif = block.FirstIfd();  // IFD 3 is the first one laid out here
    EXPECT_EQ(block.Bytes(exif, 36864), "0221");
    EXPECT_EQ(block.Number(exif, 40962), 2000u);  // the export's own size wins
    EXPECT_EQ(block.Number(exif, 40963), 1333u);
    EXPECT_EQ(block.Number(exif, 40961), 1u);
    EXPECT_EQ(block.Bytes(exif, 37121), std::string("\1\2\3\0", 4));
    EXPECT_EQ(block.Number(exif, 34855), 100u);  // ISO speed from the private IFD's exposure index
    EXPECT_EQ(block.Bytes(exif, 36867), std::string(exifgen::known::kDateOriginal) + '\0');  // the source's
    EXPECT_FALSE(block.Has(exif, 41730));
    EXPECT_FALSE(block.Has(exif, 40965));  // no interoperability IFD in a TIFF file
    EXPECT_TRUE(block.Has(exif, 37377));
    const auto tags = block.Tags(exif);
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    const uint32_t gps = block.Next(exif) == 0 ? block.End(exif) : 0;
    ASSERT_NE(gps, 0u);
    EXPECT_EQ(block.Tags(gps), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 18}));
}

TEST_F(ExportMetadataTest, ExifIfdOfAJpegExportKeepsTheInteroperabilityPointer) {
    SourceImage image(Source(ExifSourceCatalog::TiffSource({})));
    ExportMetadata metadata(&image);
    TiffBuilder builder(TiffBuilder::kExifBlock);
    auto request = Request(ExportMetadata::kJpeg);
    request.samplesPerPixel = 1;
    ASSERT_EQ(metadata.AddExifIFD(builder, 2, image, request), 0);
    builder.AddIFD(3);  // the interoperability IFD, as the JPEG exporter adds it
    builder.AddASCII(1, "R98");
    builder.Layout();
    TiffBlockReader block(builder);
    const uint32_t exif = block.FirstIfd();
    EXPECT_EQ(block.Number(exif, 40965), block.End(exif));
    EXPECT_EQ(block.Number(exif, 40961), 1u);  // a JPEG is sRGB even in gray
    EXPECT_TRUE(block.Has(exif, 37121));
}

TEST_F(ExportMetadataTest, GrayTiffIsUncalibratedWithoutComponents) {
    SourceImage image(folder_ / "missing.dcr");  // no source: only the export's own entries
    image.SetDateText("2026:05:06 07:08:09");
    ExportMetadata metadata(&image);
    TiffBuilder builder(TiffBuilder::kTiffFile);
    auto request = Request(ExportMetadata::kTiff);
    request.samplesPerPixel = 1;
    ASSERT_EQ(metadata.AddExifIFD(builder, 3, image, request), 0);
    EXPECT_FALSE(metadata.IsGPSPresent());
    EXPECT_EQ(metadata.AddGPSIFD(builder, 4), 0);
    builder.Layout();
    TiffBlockReader block(builder);
    const uint32_t exif = block.FirstIfd();
    EXPECT_EQ(block.Number(exif, 40961), 65535u);
    EXPECT_FALSE(block.Has(exif, 37121));
    EXPECT_EQ(block.Bytes(exif, 36867), std::string("2026:05:06 07:08:09") + '\0');
    EXPECT_EQ(block.Bytes(exif, 36868), std::string("2026:05:06 07:08:09") + '\0');
    EXPECT_EQ(block.Next(exif), 0u);
}

TEST_F(ExportMetadataTest, UnusableGpsIsLeftOut) {
    SourceImage image(Source(ExifSourceCatalog::GpsRationalCount(5)));
    ExportMetadata metadata(&image);
    TiffBuilder builder(TiffBuilder::kTiffFile);
    ASSERT_EQ(metadata.AddExifIFD(builder, 3, image, Request(ExportMetadata::kTiff)), 0);
    EXPECT_FALSE(metadata.IsGPSPresent());
    EXPECT_FALSE(metadata.GetExif().HasTag(34853));
}

// A source IFD the block cannot read (an empty one, or a legal SubIFD past the bytes it
// buffers) costs only its own entries: the Exif IFD is made with the export's entries and
// what the other IFDs gave, and the status tells of the loss.
TEST_F(ExportMetadataTest, AnUnreadableSourceIfdCostsOnlyItsOwnEntries) {
    exifgen::ExifTiffWriter w(exifgen::ByteOrder::kLittle);
    const int ifd0 = w.AddIfd();
    const int sub = w.AddIfd();  // read last, and empty
    w.Ascii(ifd0, 271, "Talvo");
    w.Pointer(ifd0, 330, {sub});
    exifgen::TiffSourceOptions far;
    far.firstSubIfdAt = Exif::kMaxBufferedBytes + 4096;
    struct Case {
        const char* name;
        std::vector<uint8_t> source;
        bool exposure;  // the source's private IFD was read
    };
    const Case cases[] = {{"an empty SubIFD", w.Build(), false},
                          {"a SubIFD past the buffered bytes", ExifSourceCatalog::TiffSource(far), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceImage image(Source(c.source));
        ExportMetadata metadata(&image);
        TiffBuilder builder(TiffBuilder::kTiffFile);
        EXPECT_EQ(metadata.AddExifIFD(builder, 3, image, Request(ExportMetadata::kTiff)), Exif::kBadIFD);
        builder.Layout();
        TiffBlockReader block(builder);
        const uint32_t exif = block.FirstIfd();
        EXPECT_EQ(block.Bytes(exif, 36864), "0221");
        EXPECT_EQ(block.Number(exif, 40962), 2000u);
        EXPECT_EQ(block.Has(exif, 33434), c.exposure) << "the exposure time";
        EXPECT_EQ(block.Has(exif, 37377), c.exposure) << "its APEX value";
        const auto tags = block.Tags(exif);
        EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    }
}

TEST_F(ExportMetadataTest, SoftwareNameAndUnits) {
    EXPECT_STREQ(ExportMetadata::kSoftwareName, "TALVO PROFESSIONAL TLX Imagora 4.3.0.7 W");
    EXPECT_EQ(ExportMetadata::TiffResolutionUnit(1), 3);
    EXPECT_EQ(ExportMetadata::TiffResolutionUnit(0), 2);
    EXPECT_EQ(ExportMetadata::TiffResolutionUnit(7), 2);
}

}  // namespace
