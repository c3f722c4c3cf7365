// The image's small answers: comment, sounds of its own, rectangles by rotation, white-point
// ranges, balance triples and attribute mappings, capabilities, exporters.
#include <gtest/gtest.h>

#include "tests/camera_images/proimage/ProImageFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::Code;
using proimagetest::ProImageFixture;

class Metadata : public ProImageFixture {};

TEST_F(Metadata, ASoundBelongsToTheImageByItsFolderAndTheCharactersOfItsName) {
    const std::string path = File(
        "d1x_1824", [](auto& a) { a.AddText(526, "Y12Z3456.TIF"); }, "Y12Z3456.DCR");
    OrxRef<ProImage> image = Opened(path);
    const std::string other = scratch_.MakeFolder("other");
    struct Case {
        std::string path;
        bool belongs;
    };
    const Case cases[] = {
        {scratch_ / "X12X3456.WAV", true},  {scratch_ / "x12x3456.wav", true},
        {scratch_ / "X13X3456.WAV", false}, {scratch_ / "X12X3457.WAV", false},
        {other + "/X12X3456.WAV", false},   {scratch_ / "X12X345", false},  // a name too short to compare
    };
    for (const auto& c : cases) {
        EXPECT_EQ(image->BelongsToImage(FilePathSpec(c.path)), c.belongs) << c.path;
        EXPECT_EQ(image->AddSound(FilePathSpec(c.path)), c.belongs) << c.path;
    }
    EXPECT_EQ(image->GetSoundCount(), 1) << "the two spellings are one path";
    EXPECT_TRUE(image->RemoveSound(FilePathSpec(scratch_ / "X12X3456.WAV")));
    EXPECT_FALSE(image->RemoveSound(FilePathSpec(scratch_ / "X13X3456.WAV"))) << "not the image's: no error either";
    EXPECT_EQ(image->GetSoundCount(), 0);

    OrxRef<ProImage> shortName = Opened(File(
        "d1x_1824", [](auto& a) { a.AddText(526, "Y12Z345"); }, "SHORT.DCR"));
    EXPECT_FALSE(shortName->BelongsToImage(FilePathSpec(scratch_ / "Y12Z3456.WAV"))) << "a camera name of 7 characters";
}

TEST_F(Metadata, CommentsRectanglesAndCapabilities) {
    OrxRef<ProImage> image = Opened(File("d1x_1824", {}, "", 300, 200));
    EXPECT_EQ(image->GetMaxCommentLength(), 255);
    image->SetComment("note");
    EXPECT_EQ(image->GetComment(), "note");
    EXPECT_TRUE(image->IsModified());

    struct Case {
        float rotation;
        PTRect rotated;
    };
    for (const Case& c : {Case{0.0f, PTRect(0, 0, 299, 199)}, Case{90.0f, PTRect(0, 0, 199, 299)},
                          Case{180.5f, PTRect(0, 0, 299, 199)}, Case{270.9f, PTRect(0, 0, 199, 299)}}) {
        image->GetProcessParam().rotation = c.rotation;
        EXPECT_EQ(image->GetRotatedImageRect(), c.rotated) << c.rotation;
        EXPECT_EQ(image->GetImageRect(), PTRect(0, 0, 299, 199));
    }
    EXPECT_EQ(image->GetChannelCount(), 3);
    EXPECT_TRUE(image->SupportsOptionD());
    EXPECT_TRUE(image->CanSharpen());
    EXPECT_TRUE(image->HasRealSetting());
    EXPECT_TRUE(image->SupportsLightingFour());
    EXPECT_TRUE(image->IsBalanceTypeAvailable(0));
    EXPECT_FALSE(image->IsBalanceTypeAvailable(4)) << "custom balance: as the image model answers";
    EXPECT_FALSE(image->IsBalanceTypeAvailable(6)) << "click balance: as the image model answers";
    int32_t quality = 0;
    Image::QuantTable table{};
    EXPECT_FALSE(image->PrepareJPEGQuantTable(0, 0, 0, table, quality));
    EXPECT_FALSE(image->CreateExportImage(0, nullptr, FilePathSpec(scratch_ / "x.tif"), nullptr, nullptr));
    EXPECT_FALSE(image->CreateExportImage(2, nullptr, FilePathSpec(scratch_ / "x.tif"), nullptr, nullptr));
}

// The click range of a body whose own temperature is 0: worked signed, it never wraps.
TEST_F(Metadata, TheClickRangeAroundACameraTemperatureOfZeroStaysAtTheBottom) {
    OrxRef<ProImage> image = Opened(File("zeta_2048", [](auto& a) { a.AddInt16s(321, 17, {6, 0, 0}); }));
    uint16_t low = 1, value = 1, high = 1;
    image->GetWhitePointRange(6, low, value, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(high, 2000);
}

TEST_F(Metadata, BalanceTriplesAndAttributeValuesOfAParameterSet) {
    OrxRef<ProImage> image = Opened(File("d1x_1824"));
    ImageProcessParam p;
    p.balanceMode = 6;
    p.clickBalance = {1200, 1000, 900};
    EXPECT_EQ(image->GetBalanceTriple(p), (Image::Triple16{1200, 1000, 900}));
    p.balanceMode = 2;
    p.lightingChoice = 9;
    EXPECT_EQ(image->GetBalanceTriple(p), (Image::Triple16{0, 0, 0})) << "no preset for lighting 9";
    p.balanceMode = 8;
    EXPECT_EQ(image->GetBalanceTriple(p), (Image::Triple16{0, 0, 0}));
    for (int32_t v = -1; v <= 4; ++v) EXPECT_EQ(ProImage::LightingFromAttribute(v), v >= 1 && v <= 3 ? v : 0) << v;
    const std::pair<int32_t, int32_t> settings[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                                    {6, 6}, {7, 1}, {8, 0}, {-1, 0}};
    for (const auto& [value, attribute] : settings) EXPECT_EQ(image->SettingToAttribute(value), attribute) << value;
}

}  // namespace
