// The image factory: the class decision as a table, and generated files of every class, kind
// and version through the factory. Every class of the decision is built in: a build that drops
// one fails these tests.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "raw_image/image/SdkImageBase.h"
#include "raw_image/image/SdkImageClassTable.h"
#include "raw_image/image/SdkImageFactory.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "tests/raw_image/image/ImageFixture.h"

using namespace TethrixSdk;

namespace {

using rawgen::CameraJpegBuilder;
using rawgen::RawFileBuilder;
using rawgen::TiffBuilder;
using rawiotest::ImageTest;
using rawiotest::Opened;

TEST(ImageClassTable, EveryRowOfTheDecision)
{
    struct Case {
        int32_t family, kind;
        uint32_t version;
        SdkStatus status;
        SdkImageClass imageClass;
    };
    const Case cases[] = {
        {0, 1, 0, sdk_status::kOk, SdkImageClass::Jpeg},
        {0, 0, 0x03000000, sdk_status::kOk, SdkImageClass::Base},
        {0, 3, 0, sdk_status::kOk, SdkImageClass::Base},
        {0, 4, 0, sdk_status::kOk, SdkImageClass::Base},
        {1, 1, 0x02050000, sdk_status::kOk, SdkImageClass::Jpeg},
        {3, 3, 0, sdk_status::kOk, SdkImageClass::Mode3},
        {1, 0, 0x02000000, sdk_status::kOk, SdkImageClass::V21},
        {3, 4, 0x0200FFFF, sdk_status::kOk, SdkImageClass::V21},
        {1, 0, 0x02010000, sdk_status::kUnsupportedFileVersion, {}},
        {3, 4, 0x02FFFFFF, sdk_status::kUnsupportedFileVersion, {}},
        {1, 0, 0x03000000, sdk_status::kOk, SdkImageClass::V30},
        {3, 0, 0x7FFFFFFF, sdk_status::kOk, SdkImageClass::V30},
        {1, 0, 0x80000000, sdk_status::kOk, SdkImageClass::V21},  // a negative version lies below 2.1
        {2, 1, 0, sdk_status::kOk, SdkImageClass::Jpeg},
        {2, 3, 0x02050000, sdk_status::kOk, SdkImageClass::Mode3},
        {2, 0, 0x02020000, sdk_status::kOk, SdkImageClass::V23},
        {2, 4, 0x02030000, sdk_status::kUnsupportedFileVersion, {}},
        {2, 0, 0x02090000, sdk_status::kUnsupportedFileVersion, {}},
        {2, 0, 0x03050000, sdk_status::kOk, SdkImageClass::V30},
        {2, 0, 0xFFFFFFFF, sdk_status::kOk, SdkImageClass::V23},
        {4, 1, 0, sdk_status::kFileCorrupt, {}},
        {4, 0, 0x02000000, sdk_status::kFileCorrupt, {}},
        {-1, 0, 0, sdk_status::kFileCorrupt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " kind " << c.kind << " version " << std::hex
                                        << c.version);
        const SdkImageClassChoice choice = ChooseImageClass(c.family, c.kind, c.version);
        EXPECT_EQ(choice.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(choice.imageClass, c.imageClass);
        }
    }
    for (SdkImageClass imageClass : {SdkImageClass::Base, SdkImageClass::V21, SdkImageClass::V23, SdkImageClass::V30,
                                     SdkImageClass::Jpeg, SdkImageClass::Mode3})
        EXPECT_NE(FindImageCreator(imageClass), nullptr) << "class " << static_cast<int>(imageClass);
}

using ImageFactory = ImageTest;

TEST_F(ImageFactory, GeneratedFilesOpenAsTheirClass)
{
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> file;
        int32_t listedKind;
        SdkImageClass imageClass;
        int32_t kindAfter;
        SdkStatus statusOfClass = sdk_status::kOk;
    };
    const auto raw = [](RawFileBuilder builder, std::function<void(RawFileBuilder&)> change = nullptr) {
        return [builder, change]() mutable {
            if (change) change(builder);
            return builder.Build();
        };
    };
    const auto width = [](uint32_t w) { return [w](RawFileBuilder& b) { b.Options().width = w; }; };
    const auto jpeg = [](std::string model) {
        return [model]() {
            CameraJpegBuilder builder;
            builder.Options().model = model;
            return builder.Build();
        };
    };
    const Case cases[] = {
        {"family 0, kind 0", raw(Family0()), 0, SdkImageClass::Base, 0},
        {"family 0, kind 4", raw(Family0()), 4, SdkImageClass::Base, 4},
        {"family 0 wider than 512", raw(Family0(), width(513)), 0, SdkImageClass::Base, 0},
        {"V21 version 1.0", raw(RawFileBuilder::RawV21(0x01000000)), 0, SdkImageClass::V21, 0},
        {"V21 version 2.0, kind 4", raw(RawFileBuilder::RawV21(0x02000000)), 4, SdkImageClass::V21, 4},
        {"V23 version 2.2", raw(RawFileBuilder::RawV23(0x02020000)), 0, SdkImageClass::V23, 0},
        {"V30 version 3.0", raw(RawFileBuilder::RawV30(true)), 0, SdkImageClass::V30, 0},
        {"V30 version 3.5",
         raw(RawFileBuilder::RawV30(false), [](RawFileBuilder& b) { b.Options().fileVersion = 0x03050000; }), 0,
         SdkImageClass::V30, 0},
        {"Mode3 at 640", raw(RawFileBuilder::Mode3Tiff()), 0, SdkImageClass::Mode3, 0},
        {"Mode3 layout at 513", raw(RawFileBuilder::Mode3Tiff(), width(513)), 0, SdkImageClass::Mode3, 0},
        // ...whose reader refuses a layout without the raw sub-IFDs.
        {"Mode3 layout at 512 opens by version", raw(RawFileBuilder::Mode3Tiff(), width(512)), 0, SdkImageClass::V21, 0,
         sdk_status::kFileCorrupt},
        {"Mode3 layout listed as kind 4 opens by version", raw(RawFileBuilder::Mode3Tiff()), 4, SdkImageClass::V21, 4,
         sdk_status::kFileCorrupt},
        {"camera JPEG", jpeg("TLXB1C"), 1, SdkImageClass::Jpeg, 1},
        {"camera JPEG listed by the tif search", jpeg("TLXA1C"), 0, SdkImageClass::Jpeg, 1},
        {"family-0 camera JPEG", jpeg("TLXE2"), 4, SdkImageClass::Jpeg, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSdkSource& source = Source();
        const int32_t entry = source.AddEntry("A.TIF", c.file(), c.listedKind);
        const Opened opened = Open(source, entry);
        EXPECT_EQ(opened.status, c.statusOfClass);
        EXPECT_EQ(source.Kind(entry), c.kindAfter) << "the kind written back to the source";
        if (opened.status == 0) {
            const int32_t entryKind = c.imageClass == SdkImageClass::Jpeg    ? 1
                                      : c.imageClass == SdkImageClass::Mode3 ? 3
                                                                             : 0;
            EXPECT_EQ(opened.descriptor.entryKind, entryKind);
        }
    }
}

TEST_F(ImageFactory, VersionsBetweenAnOlderClassAnd30AreRefused)
{
    struct Case {
        const char* name;
        RawFileBuilder builder;
        uint32_t version;
        SdkStatus status;
    };
    Case cases[] = {
        {"family 1 at 2.1", RawFileBuilder::RawV21(), 0x02010000, sdk_status::kUnsupportedFileVersion},
        {"family 1 at 2.2", RawFileBuilder::RawV21(), 0x02020000, sdk_status::kUnsupportedFileVersion},
        {"family 2 at 2.3", RawFileBuilder::RawV23(), 0x02030000, sdk_status::kUnsupportedFileVersion},
        {"family 2 at 2.9", RawFileBuilder::RawV23(), 0x02090000, sdk_status::kUnsupportedFileVersion},
        {"family 3 at 4.0", RawFileBuilder::RawV30(false), 0x04000000, sdk_status::kNewerClassVersion},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.builder.Options().fileVersion = c.version;
        EXPECT_EQ(OpenBytes(c.builder.Build()).status, c.status);
    }
}

TEST_F(ImageFactory, HeaderLengthWordAndItsFallback)
{
    using Hook = std::function<void(TiffBuilder&, const rawgen::RawFileLayout&)>;
    struct Case {
        const char* name;
        Hook hook;
        SdkStatus status;
    };
    const auto word = [](uint32_t value) -> Hook {
        return [value](TiffBuilder& t, const rawgen::RawFileLayout&) { t.HeaderLengthWord(value); };
    };
    const Case cases[] = {
        {"word 0: the raw strip of sub-IFD 1", word(0), sdk_status::kOk},
        {"word 2 000 000 is cut to 1 000 000", word(2000000), sdk_status::kOk},
        {"word too short for the IFDs", word(40), sdk_status::kFileCorrupt},
        {"word 0 and a raw strip far past the file",
         [](TiffBuilder& t, const rawgen::RawFileLayout& l) {
             t.HeaderLengthWord(0);
             t.Ifd(l.sub1).PointValueAt(273, 0xF0000000u);
         },
         sdk_status::kOk},
        {"word 0 without a second sub-IFD",
         [](TiffBuilder& t, const rawgen::RawFileLayout&) {
             t.HeaderLengthWord(0);
             t.Ifd(0).Remove(330);
             t.Ifd(0).Add(330, rawgen::kLong, {12});
         },
         sdk_status::kFileCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFileBuilder builder = RawFileBuilder::RawV21();
        builder.MutateTiff(c.hook);
        EXPECT_EQ(OpenBytes(builder.Build()).status, c.status);
    }
}

TEST_F(ImageFactory, BrokenHeadersGiveTheirStatus)
{
    using Hook = std::function<void(TiffBuilder&, const rawgen::RawFileLayout&)>;
    struct Case {
        const char* name;
        Hook hook;
        SdkStatus status;
    };
    const auto entries = [](uint16_t count) -> Hook {
        return [count](TiffBuilder& t, const rawgen::RawFileLayout&) { t.Ifd(0).WriteEntryCount(count); };
    };
    const Case cases[] = {
        {"IFD0 of 8 entries", entries(8), sdk_status::kFileCorrupt},
        {"IFD0 of 513 entries", entries(513), sdk_status::kFileCorrupt},
        {"IFD0 of 512 entries", [](TiffBuilder& t, const auto&) { t.Ifd(0).PadToEntries(512); }, sdk_status::kOk},
        {"no model",
         [](TiffBuilder& t, const auto&) {
             t.Ifd(0).Remove(272);
             t.Ifd(0).PadToEntries(9);
         },
         sdk_status::kFileCorrupt},
        {"a model of no family",
         [](TiffBuilder& t, const auto&) {
             t.Ifd(0).Remove(272);
             t.Ifd(0).AddAscii(272, "ZZTOP");
         },
         sdk_status::kFileCorrupt},
        {"maker IFD unreadable",
         [](TiffBuilder& t, const rawgen::RawFileLayout& l) { t.Ifd(l.maker).WriteEntryCount(3); },
         sdk_status::kFileCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFileBuilder builder = RawFileBuilder::RawV21();
        builder.MutateTiff(c.hook);
        EXPECT_EQ(OpenBytes(builder.Build()).status, c.status);
    }
    RawFileBuilder lowerCase = RawFileBuilder::RawV21();
    lowerCase.Options().fileVersionText = "file version 4";
    EXPECT_EQ(OpenBytes(lowerCase.Build()).status, 0x6009u);
}

TEST_F(ImageFactory, JpegEntriesAndJpegCodes)
{
    // A "jpg" entry without markers.
    EXPECT_EQ(OpenBytes(Family0().Build(), 1).status, 0x6832u);
    // A JPEG whose TIFF structure names no known model: 0x6002 in its JPEG form.
    CameraJpegBuilder unknown;
    unknown.Options().model = "NOBODY";
    EXPECT_EQ(OpenBytes(unknown.Build(), 1).status, 0x6802u);
    // A JPEG whose Exif block is no TIFF structure.
    CameraJpegBuilder broken;
    std::vector<uint8_t> file = broken.Build();
    file[broken.JpegOffset()] = 'X';
    EXPECT_EQ(OpenBytes(file, 1).status, 0x6832u);
    // Its maker IFD cannot be read while the kind is JPEG.
    CameraJpegBuilder badMaker;
    badMaker.MutateTiff([](TiffBuilder& t) { t.Ifd(2).WriteEntryCount(2); });
    EXPECT_EQ(OpenBytes(badMaker.Build(), 1).status, 0x6832u);
}

TEST_F(ImageFactory, ImageCreatedBeforeAFailureIsHandedBack)
{
    RawFileBuilder tiny = Family0(64, 5);
    const Opened late = OpenBytes(tiny.Build());
    EXPECT_EQ(late.status, 0x6002u);
    EXPECT_NE(late.image, nullptr) << "the header read failed: the caller destroys the image";
    const Opened early = OpenBytes(std::vector<uint8_t>(100, 0));
    EXPECT_EQ(early.status, 0x6003u);
    EXPECT_EQ(early.image, nullptr);
    const Opened empty = OpenBytes({});
    EXPECT_EQ(empty.status, 0x6002u);
}

TEST_F(ImageFactory, LibraryUsesItsOwnFactoryUnlessAnotherIsInstalled)
{
    SdkImageFactory* own = SdkImageFactory::Current();
    ASSERT_NE(own, nullptr);
    SdkImageFactory* previous = SdkImageFactory::Install(nullptr);
    EXPECT_EQ(previous, own);
    EXPECT_EQ(SdkImageFactory::Current(), nullptr);
    SdkImageFactory::Install(previous);

    // Through a source's open-image operation: the entry's image and the caller's descriptor.
    FakeSdkSource& source = Source();
    source.AddEntry("A.TIF", Family0().Build());
    SdkImage* image = nullptr;
    SdkImageDescriptor descriptor{};
    ASSERT_EQ(source.OpenImage(0, nullptr, &settings_, image, source.Descriptor(), &descriptor), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(descriptor.family, 0);
    EXPECT_EQ(descriptor.geometry.width, 64u);
    EXPECT_EQ(sdk_status::kOk, source.CloseImage(image));
}

}  // namespace
