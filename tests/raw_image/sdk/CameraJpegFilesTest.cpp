// Camera JPEG files, wide camera files and JPEG conversions as a client of libtethrixsdk.so sees
// them: files in a folder opened through the C interface, rendered against djpeg's decode of the
// same stream, their resolution and IPTC record rewritten and read back by exiftool and jpeginfo,
// and converted to JPEG files that identify, djpeg and exiftool read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/BaselineJpegMaker.h"
#include "sim/rawgen/CalFileBuilder.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "sim/rawgen/MosaicPattern.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/camera_sdk/FolderImageTest.h"
#include "tests/support/common/CommandOutput.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using testsupport::AsText;
using testsupport::Have;
using testsupport::RunTool;
using Bytes = std::vector<uint8_t>;
using rawgen::CameraJpegBuilder;
using rawgen::CameraJpegOptions;

// The pixels of a binary PNM (P5 or P6) with 8-bit samples.
Bytes PnmPixels(const std::string& pnm)
{
    size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        while (at < pnm.size() && std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
        while (at < pnm.size() && !std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
    }
    ++at;
    return at <= pnm.size() ? Bytes(pnm.begin() + static_cast<ptrdiff_t>(at), pnm.end()) : Bytes{};
}

class CameraJpegFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"djpeg", "jpeginfo", "identify", "exiftool"}) {
            if (!Have(tool)) GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
        }
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    }

    void TearDown() override
    {
        if (source_.handle != 0) DCCloseSource(&source_);
        while (DCCloseDriver() == 0) {
        }
    }

    void OpenFolder()
    {
        std::memset(&source_, 0, sizeof source_);
        source_.type = DC_DESCRIPTOR_FOLDER;
        std::snprintf(source_.location.path, sizeof source_.location.path, "%s", folder_.Path().c_str());
        ASSERT_EQ(DCOpenSource(&source_), 0);
    }

    SdkImageDescriptor OpenImage(const char* name)
    {
        SdkImageDescriptor image{};
        EXPECT_EQ(DCOpenImage(&source_, -1, name, &image), 0) << name;
        return image;
    }

    static Bytes Render(SdkImageDescriptor& image) { return RenderWholeImage(image); }

    std::string Djpeg(const std::string& name, bool grey)
    {
        return RunTool("djpeg -dct fast " + std::string(grey ? "-grayscale " : "") + "-pnm " + (folder_ / name), true);
    }

    static int32_t Convert(SdkImageDescriptor& image, const std::string& path, uint32_t size, uint32_t quality,
                           uint32_t overwrite = 0)
    {
        Bytes memory(size_t{image.geometry.outputWidth} * 3 * 64);
        SdkImageBuffer buffer{memory.data(), static_cast<uint32_t>(memory.size()), 0, nullptr, nullptr};
        const uint32_t options[5] = {size, quality, 0, 1, overwrite};
        return DCConvertToJPEG(&image, path.c_str(), &buffer, nullptr, options);
    }

    ScratchFolder folder_;
    SdkSourceDescriptor source_{};
};

TEST_F(CameraJpegFiles, RendersEqualDjpegOfTheSameStream)
{
    struct Case {
        const char* name;
        rawgen::ByteOrder order;
        bool grey;
        bool segmentsBehindApp1;
        int warnings;
    };
    const Case cases[] = {
        {"RGB_MM.JPG", rawgen::ByteOrder::MM, false, false, 0}, {"RGB_II.JPG", rawgen::ByteOrder::II, false, true, 0},
        {"GREY_II.JPG", rawgen::ByteOrder::II, true, false, 0}, {"GREY_MM.JPG", rawgen::ByteOrder::MM, true, true, 0},
        {"WARN3.JPG", rawgen::ByteOrder::MM, false, false, 3},
    };
    for (const Case& c : cases) {
        CameraJpegOptions o;
        o.order = c.order;
        o.width = 64;
        o.height = 40;
        o.grey = c.grey;
        o.jfif = true;
        o.app8 = rawgen::App8Form::IForm;
        o.app13 = rawgen::Irb8bimBuilder().AddIptc(rawgen::IptcRecords({{5, "Pier"}})).AddResolutionInfo(300).Build();
        o.app13AfterApp1 = c.segmentsBehindApp1;
        o.stream = rawgen::BaselineJpegMaker(64, 40, c.grey).JunkBeforeMarkers(c.warnings).Build();
        folder_.Write(c.name, AsText(CameraJpegBuilder(o).Build()));
    }
    OpenFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkImageDescriptor image = OpenImage(c.name);
        EXPECT_EQ(image.entryKind, 1);
        for (int32_t type : {4, 2}) {
            if (c.grey && type == 4) continue;
            ASSERT_EQ(DCSetImageType(&image, type), 0);
            const Bytes expected = PnmPixels(Djpeg(c.name, type == 2));
            ASSERT_EQ(expected.size(), 64u * 40u * (type == 2 ? 1u : 3u));
            EXPECT_EQ(Render(image), expected) << "type " << type;
        }
        EXPECT_EQ(DCCloseImage(&image), 0);
    }
}

TEST_F(CameraJpegFiles, WideFilesRenderTheirStoredPixels)
{
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::Mode3Tiff();
    builder.Options().width = 600;
    builder.Options().height = 10;
    folder_.Write("WIDE.TIF", AsText(builder.Build()));
    OpenFolder();
    SdkImageDescriptor image = OpenImage("WIDE.TIF");
    EXPECT_EQ(image.entryKind, 3);
    EXPECT_EQ(Render(image), rawgen::RgbThumbnail(600, 10));
}

TEST_F(CameraJpegFiles, ResolutionAndIptcRewritesReadBackByOutsideTools)
{
    CameraJpegOptions o;
    o.width = 64;
    o.height = 40;
    o.jfif = true;
    o.app8 = rawgen::App8Form::IForm;
    folder_.Write("EDIT.JPG", AsText(CameraJpegBuilder(o).Build()));
    const std::string pixelsBefore = Djpeg("EDIT.JPG", false);
    OpenFolder();
    SdkImageDescriptor image = OpenImage("EDIT.JPG");

    const Bytes iptc = rawgen::IptcRecords({{5, "Lighthouse"}, {120, "Evening light on the pier"}});
    ASSERT_EQ(DCSetExtension(&image, 26, iptc.size(), reinterpret_cast<uintptr_t>(iptc.data()), 0, 0, 0), 0);
    ASSERT_EQ(DCSetExtension(&image, 29, 200, 1, 0, 0, 0), 0);
    ASSERT_EQ(DCSaveProcessParameters(&image), 0);
    EXPECT_EQ(DCCloseImage(&image), 0);

    const std::string path = folder_ / "EDIT.JPG";
    const std::string check = RunTool("jpeginfo -c " + path);
    EXPECT_NE(check.find(" OK"), std::string::npos) << check;
    const std::string tags = RunTool(
        "exiftool -G -s -JFIF:XResolution -JFIF:ResolutionUnit -IPTC:ObjectName "
        "-IPTC:Caption-Abstract -Photoshop:XResolution -Photoshop:DisplayedUnitsX " +
        path);
    EXPECT_NE(tags.find("[JFIF]          XResolution                     : 200"), std::string::npos) << tags;
    EXPECT_NE(tags.find("[IPTC]          ObjectName                      : Lighthouse"), std::string::npos) << tags;
    EXPECT_NE(tags.find("Evening light on the pier"), std::string::npos) << tags;
    EXPECT_NE(tags.find("[Photoshop]     XResolution                     : 200"), std::string::npos) << tags;
    EXPECT_EQ(Djpeg("EDIT.JPG", false), pixelsBefore);

    // A reopened image reads its record and resolution back.
    SdkImageDescriptor again = OpenImage("EDIT.JPG");
    uint32_t resolution[3] = {};
    ASSERT_EQ(DCGetExtension(&again, 29, resolution), 0);
    EXPECT_EQ(resolution[0], 200u);
    struct {
        uint32_t length, zero, flags, padding;
        const uint8_t* data;
    } record{};
    ASSERT_EQ(DCGetExtension(&again, 26, &record), 0);
    ASSERT_GE(record.length, iptc.size());
    EXPECT_EQ(Bytes(record.data, record.data + iptc.size()), iptc);
}

TEST_F(CameraJpegFiles, ConversionsOfEveryClass)
{
    rawgen::RawFileBuilder family0 = rawgen::RawFileBuilder::Family0Raw();
    family0.Options().width = 96;
    family0.Options().height = 72;
    family0.Options().colourThumbnail = true;
    folder_.Write("F0.TIF", AsText(family0.Build()));
    // A frame of no camera line of its own is corrected by the camera's calibration file.
    folder_.Write("TLXE3 bo.cal", AsText(rawgen::CalFileBuilder().Build()));
    CameraJpegOptions o;
    o.width = 96;
    o.height = 60;
    o.app13 = rawgen::Irb8bimBuilder().AddIptc(rawgen::IptcRecords({{5, "Quay"}})).Build();
    folder_.Write("CAM.JPG", AsText(CameraJpegBuilder(o).Build()));
    rawgen::RawFileBuilder wide = rawgen::RawFileBuilder::Mode3Tiff();
    wide.Options().width = 600;
    wide.Options().height = 30;
    folder_.Write("WIDE.TIF", AsText(wide.Build()));
    // Raw files of families 1 and 2 (both versions of family 2).
    const auto small = [](rawgen::RawFileBuilder builder) {
        builder.Options().width = 72;
        builder.Options().height = 48;
        builder.Options().thumbnailWidth = 18;
        builder.Options().thumbnailHeight = 12;
        return builder.Build();
    };
    folder_.Write("V21.TIF", AsText(small(rawgen::RawFileBuilder::RawV21())));
    folder_.Write("V23A.TIF", AsText(small(rawgen::RawFileBuilder::RawV23(0x01000000))));
    rawgen::RawFileBuilder v23 = rawgen::RawFileBuilder::RawV23(0x02020000);
    v23.Options().model = "TLXA2C";
    v23.Options().lossless = true;
    folder_.Write("V23B.TIF", AsText(small(v23)));
    OpenFolder();

    struct Case {
        const char* name;
        bool clear;  // the conversion flag must be set first
        uint32_t width, height;
    };
    const Case cases[] = {
        {"F0.TIF", false, 84, 60},   {"CAM.JPG", true, 96, 60},
        {"WIDE.TIF", true, 600, 30}, {"V21.TIF", false, 0, 0},  // 0: the output size the image reports
        {"V23A.TIF", false, 0, 0},   {"V23B.TIF", false, 0, 0},
    };
    // identify and exiftool, whose start-up costs far more than these small files, read every
    // conversion in one run each after the loop.
    std::vector<std::pair<std::string, std::string>> converted;  // path, its expected "WxH sRGB"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkImageDescriptor image = OpenImage(c.name);
        if (c.clear) {
            const std::string refused = folder_ / "refused.jpg";
            EXPECT_NE(Convert(image, refused, 0, 0), 0);
            EXPECT_FALSE(ScratchFolder::Exists(refused));
            int32_t on = 1;
            ASSERT_EQ(DCSetHidden(&image, 17, &on), 0);
        }
        for (uint32_t size : {0u, 1u, 2u}) {
            const std::string path = folder_ / (std::string(c.name) + std::to_string(size) + ".jpg");
            ASSERT_EQ(Convert(image, path, size, 0), 0) << size;
            const uint32_t fullWidth = c.width != 0 ? c.width : image.geometry.outputWidth;
            const uint32_t fullHeight = c.height != 0 ? c.height : image.geometry.outputHeight;
            ASSERT_GT(fullWidth * fullHeight, 0u);
            const uint32_t width = size == 1 ? fullWidth / 3 * 2 : size == 2 ? fullWidth / 2 : fullWidth;
            const uint32_t height = size == 1 ? fullHeight / 3 * 2 : size == 2 ? fullHeight / 2 : fullHeight;
            converted.emplace_back(path, std::to_string(width) + "x" + std::to_string(height) + " sRGB");
            const std::string verbose = RunTool("djpeg -verbose -verbose -outfile /dev/null " + path);
            EXPECT_NE(verbose.find("Define Quantization Table 0"), std::string::npos);
            EXPECT_NE(verbose.find("Define Quantization Table 1"), std::string::npos);
            EXPECT_NE(verbose.find("Start Of Frame 0xc0"), std::string::npos) << verbose;
            EXPECT_NE(RunTool("jpeginfo -c " + path).find(" OK"), std::string::npos);
        }
        EXPECT_EQ(DCCloseImage(&image), 0);
    }
    ASSERT_EQ(converted.size(), 18u);
    std::string paths;
    for (const auto& [path, size] : converted) paths += " " + path;
    // One line per file, in the order given.
    std::istringstream identified(RunTool("identify -format '%i %wx%h %[colorspace]\\n'" + paths));
    std::string expectedTags;
    for (const auto& [path, size] : converted) {
        std::string line;
        std::getline(identified, line);
        EXPECT_EQ(line, path + " " + size);
        // exiftool heads each file's part with its name.
        expectedTags += "======== " + path + "\n300\n300\n";
    }
    std::string rest;
    EXPECT_FALSE(std::getline(identified, rest)) << rest;
    // After the parts, only the count of the files read.
    const std::string tags = RunTool("exiftool -s -s -s -JFIF:XResolution -Photoshop:XResolution" + paths);
    EXPECT_EQ(tags.substr(0, expectedTags.size()), expectedTags);
    EXPECT_EQ(tags.substr(std::min(expectedTags.size(), tags.size())), "   18 image files read\n");
}

TEST_F(CameraJpegFiles, ConversionTablesIptcAndOptions)
{
    CameraJpegOptions o;
    o.width = 96;
    o.height = 60;
    o.model = "TLXA1C";  // model 13: set A
    o.app13 = rawgen::Irb8bimBuilder().AddIptc(rawgen::IptcRecords({{5, "Harbour wall"}})).Build();
    folder_.Write("A.JPG", AsText(CameraJpegBuilder(o).Build()));
    OpenFolder();
    SdkImageDescriptor image = OpenImage("A.JPG");
    int32_t on = 1;
    ASSERT_EQ(DCSetHidden(&image, 17, &on), 0);
    ASSERT_EQ(DCSetImageType(&image, 2), 0);

    const std::string path = folder_ / "grey.jpg";
    ASSERT_EQ(Convert(image, path, 0, 0), 0);
    EXPECT_EQ(RunTool("identify -format '%wx%h %[colorspace]' " + path), "96x60 Gray");
    // Set A row 0 at quality 50 is A0 itself: 7 7 7 9 12 16 20 26 in its first row.
    const std::string verbose = RunTool("djpeg -verbose -verbose -outfile /dev/null " + path);
    EXPECT_NE(verbose.find("Define Quantization Table 0  precision 0\n           7    7    7    9   12   16   20   26"),
              std::string::npos)
        << verbose;
    EXPECT_NE(RunTool("exiftool -s -s -s -IPTC:ObjectName " + path).find("Harbour wall"), std::string::npos);
    int32_t type = 0;
    EXPECT_EQ(DCGetImageType(&image, &type), 0);
    EXPECT_EQ(type, 2);

    // Options of 3 and a file that exists touch nothing.
    const std::string kept = folder_.Write("kept.jpg", "earlier");
    struct stat before {};
    ASSERT_EQ(::stat(kept.c_str(), &before), 0);
    EXPECT_EQ(Convert(image, folder_ / "never.jpg", 3, 0), 0x682D);
    EXPECT_EQ(Convert(image, folder_ / "never.jpg", 0, 3), 0x682D);
    EXPECT_FALSE(ScratchFolder::Exists(folder_ / "never.jpg"));
    EXPECT_EQ(Convert(image, kept, 0, 0, 0), 80);
    EXPECT_EQ(ScratchFolder::Read(kept), "earlier");
    ASSERT_EQ(Convert(image, kept, 2, 1, 1), 0);
    EXPECT_EQ(RunTool("identify -format '%wx%h' " + kept), "48x30");
}

}  // namespace
