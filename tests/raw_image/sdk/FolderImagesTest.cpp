// Family-0 raw files in a folder, as a client of libtethrixsdk.so opens, sets up and rewrites
// them through the C interface; outside tools read the rewritten files back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/Irb8bimBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/common/CommandOutput.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using rawgen::RawFileBuilder;
using testsupport::AsText;
using testsupport::Have;
using testsupport::RunTool;
using Bytes = std::vector<uint8_t>;

RawFileBuilder Family0(uint32_t width, uint32_t height, bool colour)
{
    RawFileBuilder builder = RawFileBuilder::Family0Raw();
    builder.Options().width = width;
    builder.Options().height = height;
    builder.Options().colourThumbnail = colour;
    return builder;
}

// A 22-byte process block written by hand: checksum, type and balance, neutral values,
// rotation, window, saturation.
Bytes ProcessBlock(int type, uint16_t rotation, std::array<uint16_t, 4> window)
{
    Bytes b(22, 0);
    b[1] = static_cast<uint8_t>(type << 4 | 1);
    // Daylight of camera line 2 in the built-in settings.
    const uint16_t daylight[3] = {145, 233, 97};
    for (int i = 0; i < 3; ++i) b[2 + 2 * i] = static_cast<uint8_t>(daylight[i]);
    b[8] = static_cast<uint8_t>(rotation), b[9] = static_cast<uint8_t>(rotation >> 8);
    for (int i = 0; i < 4; ++i)
        b[10 + 2 * i] = static_cast<uint8_t>(window[i]), b[11 + 2 * i] = static_cast<uint8_t>(window[i] >> 8);
    int sum = 0;
    for (size_t i = 1; i < b.size(); ++i) sum += b[i];
    b[0] = static_cast<uint8_t>(sum);
    return b;
}

class FolderImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
        ASSERT_EQ(DCGetMemoryUsage(&memoryAtStart_), 0);
    }

    void TearDown() override
    {
        if (source_.handle != 0) DCCloseSource(&source_);
        while (DCCloseDriver() == 0) {
        }
    }

    std::string Write(const std::string& name, const Bytes& bytes) { return folder_.Write(name, AsText(bytes)); }

    void OpenFolder()
    {
        std::memset(&source_, 0, sizeof source_);
        source_.type = DC_DESCRIPTOR_FOLDER;
        std::snprintf(source_.location.path, sizeof source_.location.path, "%s", folder_.Path().c_str());
        ASSERT_EQ(DCOpenSource(&source_), 0);
    }

    int32_t OpenByName(const char* name, SdkImageDescriptor& image)
    {
        std::memset(&image, 0, sizeof image);
        return DCOpenImage(&source_, -1, name, &image);
    }

    int32_t MemoryNow()
    {
        int32_t bytes = -1;
        DCGetMemoryUsage(&bytes);
        return bytes;
    }

    ScratchFolder folder_;
    SdkSourceDescriptor source_{};
    int32_t memoryAtStart_ = 0;
};

TEST_F(FolderImages, Family0DescriptorsOfAColourAndAMonochromeFile)
{
    RawFileBuilder colour = Family0(80, 60, true);
    colour.Options().imageNumber = 31;
    RawFileBuilder grey = Family0(64, 40, false);
    grey.Options().imageNumber = 7;
    Write("C0031.TIF", colour.Build());
    Write("G0007.TIF", grey.Build());
    OpenFolder();
    const int32_t withSource = MemoryNow();
    struct Case {
        const char* name;
        int32_t number;
        const char* space;
        uint32_t colourBit;
        uint32_t width, height, channels;
    };
    for (const Case c : {Case{"C0031.TIF", 31, "sRGB", 0x200, 68, 48, 3}, Case{"G0007.TIF", 7, "GRAY", 0, 52, 28, 1}}) {
        SCOPED_TRACE(c.name);
        SdkImageDescriptor image;
        ASSERT_EQ(OpenByName(c.name, image), 0);
        EXPECT_NE(image.handle, 0);
        EXPECT_EQ(image.number, c.number);
        EXPECT_EQ(std::string(image.colorSpace, 4), c.space);
        EXPECT_EQ(image.capabilities & 0x200, c.colourBit);
        EXPECT_EQ(image.capabilities & 0x80u, 0x80u);
        EXPECT_EQ(image.family, 0);
        EXPECT_EQ(image.entryKind, 0);
        EXPECT_STREQ(image.name, c.name);
        // The caller's copy is net of the margins.
        EXPECT_EQ(image.geometry.width, c.width);
        EXPECT_EQ(image.geometry.height, c.height);
        EXPECT_EQ(image.geometry.outputWidth, c.width);
        EXPECT_EQ(image.geometry.channels, c.channels);
        SdkRect16 window{};
        ASSERT_EQ(DCGetOutputWindow(&image, &window), 0);
        EXPECT_EQ(window.x, 0);
        EXPECT_EQ(window.width, c.width);
        EXPECT_EQ(window.height, c.height);
        EXPECT_EQ(DCCloseImage(&image), 0);
    }
    EXPECT_EQ(MemoryNow(), withSource) << "closed images give back what they took";
}

TEST_F(FolderImages, GeometryFollowsRotationWindowAndSubSample)
{
    Write("A0001.TIF", Family0(80, 60, true).Build());  // net frame 68 x 48
    OpenFolder();
    SdkImageDescriptor image;
    ASSERT_EQ(OpenByName("A0001.TIF", image), 0);
    const SdkRect16 window{4, 2, 40, 20};
    ASSERT_EQ(DCSetOutputWindow(&image, &window), 0);
    ASSERT_EQ(DCSetSubSample(&image, 2), 0);
    ASSERT_EQ(DCSetImagePadBytes(&image, 1), 0);
    struct Case {
        float rotation;
        uint32_t width, height, outWidth, outHeight;
    };
    for (const Case c :
         {Case{0, 68, 48, 20, 10}, Case{90, 48, 68, 10, 20}, Case{-180, 68, 48, 20, 10}, Case{270, 48, 68, 10, 20}}) {
        SCOPED_TRACE(c.rotation);
        ASSERT_EQ(DCSetRotateType(&image, c.rotation), 0);
        EXPECT_EQ(image.geometry.width, c.width);
        EXPECT_EQ(image.geometry.height, c.height);
        EXPECT_EQ(image.geometry.outputWidth, c.outWidth);
        EXPECT_EQ(image.geometry.outputHeight, c.outHeight);
        EXPECT_EQ(image.geometry.outputBytes, (c.outWidth * 3 + 1) * c.outHeight);
        EXPECT_EQ(image.geometry.stripBytes, c.outWidth * 3 + 1);
    }
    // A window given in the rotated frame comes back as it was given.
    ASSERT_EQ(DCSetRotateType(&image, 90), 0);
    const SdkRect16 turned{2, 4, 20, 40};
    ASSERT_EQ(DCSetOutputWindow(&image, &turned), 0);
    SdkRect16 back{};
    ASSERT_EQ(DCGetOutputWindow(&image, &back), 0);
    EXPECT_EQ(std::memcmp(&back, &turned, sizeof back), 0);
    // Refused settings leave the caller's descriptor as it was.
    const SdkImageDescriptor before = image;
    const SdkRect16 narrow{0, 0, 6, 20};
    EXPECT_EQ(DCSetOutputWindow(&image, &narrow), 0x6F07);
    EXPECT_EQ(DCSetRotateType(&image, 45), DC_STATUS_BAD_ROTATION);
    EXPECT_EQ(DCSetSubSample(&image, 3), 0x4305);
    EXPECT_EQ(DCSetImageType(&image, 1), DC_STATUS_BAD_OUTPUT_TYPE);
    EXPECT_EQ(std::memcmp(&before, &image, sizeof image), 0);
    EXPECT_EQ(DCCloseImage(&image), 0);
}

TEST_F(FolderImages, BrokenFilesOpenWithTheirStatusAndLeaveNothingBehind)
{
    using Hook = std::function<void(RawFileBuilder&)>;
    struct Case {
        const char* name;
        Hook change;
        int32_t status;
    };
    const auto tiff = [](std::function<void(rawgen::TiffBuilder&, const rawgen::RawFileLayout&)> hook) {
        return [hook](RawFileBuilder& b) { b.MutateTiff(hook); };
    };
    const Case cases[] = {
        {"a good file", [](RawFileBuilder&) {}, 0},
        {"raw height 13", [](RawFileBuilder& b) { b.Options().height = 13; }, 0x6002},
        {"raw 17 x 17", [](RawFileBuilder& b) { b.Options().width = b.Options().height = 17; }, 0x6002},
        {"unknown model", tiff([](rawgen::TiffBuilder& t, const auto&) {
             t.Ifd(0).Remove(272);
             t.Ifd(0).AddAscii(272, "UNKNOWN1");
         }),
         0x6002},
        {"short curve", tiff([](rawgen::TiffBuilder& t, const auto&) { t.Ifd(0).WriteCount(291, 100); }), 0x6002},
        {"thumbnail past the end", tiff([](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
             t.Ifd(l.sub0).PointValueAt(273, 0x10000000u);
         }),
         0x6002},
        {"not a TIFF file", [](RawFileBuilder& b) { b.MutateBytes([](Bytes& f) { f[1] = 'X'; }); }, 0x6003},
        {"cut after the header", [](RawFileBuilder& b) { b.MutateBytes([](Bytes& f) { f.resize(2000); }); }, 0x6002},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFileBuilder builder = Family0(64, 48, true);
        c.change(builder);
        const std::string path = Write("B" + std::to_string(index++) + ".TIF", builder.Build());
        SdkImageDescriptor image;
        std::memset(&image, 0, sizeof image);
        EXPECT_EQ(DCOpenImageFile(path.c_str(), &image), c.status);
        if (c.status == 0) {
            EXPECT_EQ(DCCloseImage(&image), 0);
        } else {
            EXPECT_EQ(DCCloseImage(&image), DC_STATUS_INVALID) << "no image stays registered";
        }
        EXPECT_EQ(MemoryNow(), memoryAtStart_);
    }
}

TEST_F(FolderImages, SavedSettingsChangeOnlyTheProcessBlock)
{
    RawFileBuilder builder = Family0(64, 48, true);
    builder.Options().processBlock = ProcessBlock(4, 0, {6, 6, 52, 36});
    const std::string path = Write("P0001.TIF", builder.Build());
    OpenFolder();
    SdkImageDescriptor image;
    ASSERT_EQ(OpenByName("P0001.TIF", image), 0);
    EXPECT_EQ(image.capabilities & 0x02u, 0x02u);
    const std::string before = ScratchFolder::Read(path);
    ASSERT_EQ(DCSaveProcessParameters(&image), 0);
    EXPECT_TRUE(ScratchFolder::Read(path) == before) << "unchanged settings write nothing";

    ASSERT_EQ(DCSetRotateType(&image, 90), 0);
    ASSERT_EQ(DCSetImageType(&image, 6), 0);
    ASSERT_EQ(DCSaveProcessParameters(&image), 0);
    const std::string after = ScratchFolder::Read(path);
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) changed.push_back(i);
    }
    ASSERT_FALSE(changed.empty());
    EXPECT_LT(changed.back() - changed.front(), 22u);
    const Bytes expected = ProcessBlock(6, 90, {6, 6, 52, 36});
    const size_t at = before.find(AsText(builder.Options().processBlock));
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(after.substr(at, 22) == AsText(expected));
    EXPECT_EQ(DCCloseImage(&image), 0);

    // Reopened, the image has the saved settings.
    ASSERT_EQ(OpenByName("P0001.TIF", image), 0);
    EXPECT_EQ(image.outputType, 6);
    float rotation = 0;
    DCGetRotateType(&image, &rotation);
    EXPECT_EQ(rotation, 90.0f);
    EXPECT_EQ(DCCloseImage(&image), 0);
}

// A stored rotation or window that setting them could not give is left for the default, and the
// window the image reports can be set again as it is.
TEST_F(FolderImages, StoredSettingsNoCallerCouldSetFallBackToTheDefaults)
{
    struct Case {
        const char* name;
        uint16_t rotation;
        std::array<uint16_t, 4> window;  // stored, in sensor coordinates (margins 6)
        float rotationAfter;
        SdkRect16 windowAfter;  // as the caller sees it
        uint32_t storedBit;
    };
    const Case cases[] = {
        {"a window inside the frame", 0, {8, 8, 40, 24}, 0, {2, 2, 40, 24}, 0x02},
        {"rotation 270", 270, {6, 6, 52, 36}, 270, {0, 0, 36, 52}, 0x02},
        {"rotation 45", 45, {6, 6, 52, 36}, 0, {0, 0, 52, 36}, 0},
        {"a window at x = net width", 0, {52, 6, 52, 36}, 0, {0, 0, 52, 36}, 0x02},
        {"an odd window", 0, {7, 6, 40, 30}, 0, {0, 0, 52, 36}, 0x02},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFileBuilder builder = Family0(64, 48, true);
        builder.Options().processBlock = ProcessBlock(4, c.rotation, c.window);
        const std::string path = Write("S" + std::to_string(index++) + ".TIF", builder.Build());
        SdkImageDescriptor image;
        std::memset(&image, 0, sizeof image);
        ASSERT_EQ(DCOpenImageFile(path.c_str(), &image), 0);
        EXPECT_EQ(image.capabilities & 0x02u, c.storedBit);
        float rotation = -1;
        ASSERT_EQ(DCGetRotateType(&image, &rotation), 0);
        EXPECT_EQ(rotation, c.rotationAfter);
        SdkRect16 window{};
        ASSERT_EQ(DCGetOutputWindow(&image, &window), 0);
        EXPECT_EQ(std::memcmp(&window, &c.windowAfter, sizeof window), 0)
            << window.x << " " << window.y << " " << window.width << " " << window.height;
        EXPECT_EQ(DCSetOutputWindow(&image, &window), 0);
        EXPECT_EQ(DCCloseImage(&image), 0);
    }
}

// A shorter description takes the field from its start: nothing of the old text is read back.
TEST_F(FolderImages, DescriptionWriteReplacesTheWholeOldText)
{
    RawFileBuilder builder = Family0(64, 48, true);
    builder.Options().description = "A3 $GPGLL,4916.45,N,12311.12,W,225444,A";  // 40 bytes with its zero
    const std::string path = Write("D0003.TIF", builder.Build());
    SdkImageDescriptor image;
    std::memset(&image, 0, sizeof image);
    ASSERT_EQ(DCOpenImageFile(path.c_str(), &image), 0);
    const std::string before = ScratchFolder::Read(path);
    char longer[48] = "B7 a description longer than the field it has";
    EXPECT_EQ(DCSetImageDescription(&image, 47, longer), 0x6007);
    EXPECT_TRUE(ScratchFolder::Read(path) == before) << "a refused text writes nothing";
    char text[] = "B7 hello world";
    ASSERT_EQ(DCSetImageDescription(&image, sizeof text, text), 0);
    EXPECT_STREQ(image.description, "B7 hello world");
    EXPECT_EQ(DCCloseImage(&image), 0);

    std::memset(&image, 0, sizeof image);
    ASSERT_EQ(DCOpenImageFile(path.c_str(), &image), 0);
    EXPECT_STREQ(image.description, "B7 hello world");
    EXPECT_EQ(image.number, 7);
    const std::string after = ScratchFolder::Read(path);
    const size_t at = before.find("A3 $GPGLL");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(after.substr(at, 40), std::string("B7 hello world") + std::string(26, '\0'));
    EXPECT_EQ(DCCloseImage(&image), 0);
}

TEST_F(FolderImages, ResolutionAndIptcWritesReadBackInOutsideTools)
{
    if (!Have("exiftool") || !Have("exiv2") || !Have("tiffdump"))
        GTEST_SKIP() << "exiftool, exiv2 or libtiff-tools is not installed";
    const std::string path = Write("R0001.TIF", Family0(64, 48, true).Build());
    OpenFolder();
    SdkImageDescriptor image;
    ASSERT_EQ(OpenByName("R0001.TIF", image), 0);
    ASSERT_EQ(DCSetExtension(&image, 29, 240, 2, 0, 0, 0), 0);
    Bytes iptc = rawgen::IptcRecords({{120, "Studio session"}, {80, "Tethrix"}});
    iptc.resize((iptc.size() + 3) / 4 * 4, 0);
    ASSERT_EQ(DCSetExtension(&image, 26, iptc.size(), reinterpret_cast<uintptr_t>(iptc.data()), 0, 0, 0), 0);
    struct {
        uint32_t value, unit, origin;
    } resolution{};
    ASSERT_EQ(DCGetExtension(&image, 29, &resolution), 0);
    EXPECT_EQ(resolution.value, 240u);
    EXPECT_EQ(resolution.origin, 2u);
    EXPECT_EQ(DCCloseImage(&image), 0);

    const std::string exif = RunTool(
        "exiftool -a -G1 -s -SubIFD1:XResolution -SubIFD1:ResolutionUnit "
        "-IPTC:Caption-Abstract -IPTC:By-line '" +
        path + "'");
    EXPECT_NE(exif.find("XResolution                     : 240"), std::string::npos) << exif;
    EXPECT_NE(exif.find("ResolutionUnit                  : cm"), std::string::npos) << exif;
    EXPECT_NE(exif.find("Caption-Abstract                : Studio session"), std::string::npos) << exif;
    EXPECT_NE(exif.find("By-line                         : Tethrix"), std::string::npos) << exif;
    const std::string exiv2 = RunTool("exiv2 -pi '" + path + "'");
    EXPECT_NE(exiv2.find("Iptc.Application2.Caption"), std::string::npos) << exiv2;
    EXPECT_NE(exiv2.find("Studio session"), std::string::npos) << exiv2;

    // The added entry sits in tag order in a consistent first directory.
    const std::string dump = RunTool("tiffdump '" + path + "'");
    EXPECT_NE(dump.find("Directory 0: offset 768 (0x300) next 0 (0)"), std::string::npos) << dump;
    const size_t model2 = dump.find("33405 (0x827d)");
    const size_t entry = dump.find("33723 (0x83bb) LONG (4)");
    const size_t calibration = dump.find("65535 (0xffff)");
    ASSERT_NE(entry, std::string::npos) << dump;
    EXPECT_LT(model2, entry);
    EXPECT_LT(entry, calibration);
    EXPECT_EQ(dump.find("Error"), std::string::npos) << dump;
}

TEST_F(FolderImages, ColourManagedOutputReportsTheProfilesSpace)
{
    const char* colourFolder = std::getenv("TETHRIX_COLOR_DIR");
    ASSERT_NE(colourFolder, nullptr);
    Write("M0001.TIF", Family0(64, 48, true).Build());
    OpenFolder();
    SdkImageDescriptor image;
    ASSERT_EQ(OpenByName("M0001.TIF", image), 0);
    uint32_t context = 0;
    int32_t library = 0;
    ASSERT_EQ(DCTCMSOpen(&context, &library), 0);
    const auto set = [&](int32_t slot, const char* file) {
        SdkProfileRecord record{};
        SdkProfileHeader header{};
        const std::string profile = std::string(colourFolder) + "/" + file;
        return DCTCMSSetProfile(&image, slot, profile.c_str(), 0, &record, &header);
    };
    EXPECT_EQ(DCTCMSSetMode(&image, 2), 0x6220) << "no input profile yet";
    ASSERT_EQ(set(3, "TLXD1xDaylightSource.icm"), 0);
    EXPECT_EQ(DCTCMSSetMode(&image, 2), 0x6221);
    ASSERT_EQ(set(4, "TALVO_sRGB.icm"), 0);
    ASSERT_EQ(DCTCMSSetMode(&image, 2), 0);
    EXPECT_EQ(std::string(image.colorSpace, 4), "RGB ");
    EXPECT_EQ(image.geometry.channels, 3u);
    ASSERT_EQ(DCTCMSSetMode(&image, 1), 0);
    EXPECT_EQ(std::string(image.colorSpace, 4), "sRGB");
    ASSERT_EQ(DCSetImageType(&image, 13), 0);
    EXPECT_EQ(std::string(image.colorSpace, 4), "cRGB");
    EXPECT_EQ(DCTCMSSetMode(&image, 2), 0x624C);
    EXPECT_EQ(DCCloseImage(&image), 0);
    DCTCMSClose(context, &library);
}

}  // namespace
