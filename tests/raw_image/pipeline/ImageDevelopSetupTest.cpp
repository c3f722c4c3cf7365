// What the image hands its pipeline for developing: the tone and output tables of the header read,
// the calibration file's name in the descriptor, and the sharpening parameters of a selection.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/stages/SdkRawLut8.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/raw_image/image/ImageFixture.h"
#include "tests/support/raw_image/Family0Develop.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

class ImageDevelopSetup : public rawiotest::ImageTest {};

std::vector<uint16_t> TableOf(TableView<uint16_t> table) { return {table.begin(), table.end()}; }

TEST_F(ImageDevelopSetup, HeaderReadBuildsTheToneAndOutputTablesOfTheCameraLine)
{
    for (uint32_t width : {64u, 1280u}) {
        SCOPED_TRACE(width);
        const uint32_t height = width == 64 ? 48 : 1024;
        rawiotest::Opened opened = OpenFamily0(Family0(width, height));
        ASSERT_EQ(opened.status, 0u);
        SdkImagePipeline& p = *opened.image->Pipeline();
        const int32_t line = family0::CameraLine(width, height);
        const family0::LineSettings& settings = family0::BuiltIn(line);
        const uint32_t stop = family0::Packed({4095, settings.points[4][1]});
        ASSERT_EQ(p.Get<PipelineParam::ColorLimit>().size(), 0x8000u);
        EXPECT_EQ(
            TableOf(p.Get<PipelineParam::ColorLimit>()),
            refmodels::RefFilmCurve(0x8000, settings.points[4][1], family0::Packed(settings.points[0]),
                                    family0::Packed(settings.points[1]), family0::Packed(settings.points[3]), stop));
        ASSERT_EQ(p.Get<PipelineParam::ColorParamA>().size(), 4096u);
        EXPECT_EQ(TableOf(p.Get<PipelineParam::ColorParamA>()), refmodels::RefGammaTable(4096, 0xFFFF, settings.gamma));
        EXPECT_EQ(p.Get<PipelineParam::MaxSampleValue>(), 4095);
        EXPECT_NE(p.MainUnpackStage(), nullptr);
        EXPECT_NE(p.CalibrationStage(), nullptr);

        ASSERT_EQ(opened.image->SetSaturationMode(1), 0u);
        int32_t built = 0;
        EXPECT_EQ(TableOf(p.Get<PipelineParam::ColorLimit>()), refmodels::RefGammaCurve(line, 0x8000, 4095, built));
        EXPECT_EQ(p.Get<PipelineParam::MaxSampleValue>(), built);
        EXPECT_EQ(p.Get<PipelineParam::ColorPath>(), 1);

        // Only the flat-field line names a calibration file.
        const SdkImageDescriptor& info = opened.image->Info();
        if (line == 2) {
            ASSERT_EQ(info.calibrationLength, 12u);
            EXPECT_STREQ(info.calibrationText, "TLXE3 bo.cal");
            EXPECT_STREQ(p.Get<PipelineParam::CalibrationFileName>().text, "TLXE3 bo.cal");
        } else {
            EXPECT_EQ(info.calibrationLength, 0u);
        }
    }
}

TEST_F(ImageDevelopSetup, UnpackLevelsAndBalanceReachTheUnpackStages)
{
    rawgen::RawFileBuilder builder = Family0(1536, 1024);
    builder.Options().calibration = family0::CalibrationBlock({0, 0, 0, 0, 0x100000}, {0, 0, 0, 0, 0x100000}, 300);
    rawiotest::Opened opened = OpenFamily0(builder);
    ASSERT_EQ(opened.status, 0u);
    SdkImagePipeline& p = *opened.image->Pipeline();
    EXPECT_EQ(p.MainUnpackStage()->Level(), 255) << "a level above 255 is kept as 255";
    const uint32_t builds = p.MainUnpackStage()->BuildCount();
    const uint16_t tungsten[3] = {0, 0, 0};
    ASSERT_EQ(opened.image->SetWhiteBalance(2, tungsten), 0);
    EXPECT_EQ(p.MainUnpackStage()->BuildCount(), builds + 1) << "a new balance rebuilds the tables once";
    EXPECT_EQ(p.Get<PipelineParam::WhiteBalance>(), (BalanceTriple{183, 199, 88}));
}

// An image class that supplies the sharpening level table (family-0 images have none).
class SharpenableImage : public SdkImageBase {
public:
    explicit SharpenableImage(int32_t modelId, int32_t levelCount) : SdkImageBase(nullptr, nullptr)
    {
        EXPECT_EQ(sdk_status::kOk, EnsurePipeline());
        sharpening_.tablePresent = true;
        sharpening_.levelCount = levelCount;
        SetCapabilityBits(0x10, true);
        info_.modelId = modelId;
    }
};

TEST_F(ImageDevelopSetup, SharpeningSelectionsFillThePresetAndTheDivisor)
{
    struct Case {
        int32_t model, levels, mode, selection;
        SdkStatus status;
        int32_t divisor, keptMode;
        // clang-format off
    } cases[] = {
        {11, 3, 1, 50, sdk_status::kOk, 16, 1}, {11, 3, 2, 100, sdk_status::kOk, 8, 2},
        {18, 3, 1, 30, sdk_status::kOk, 16, 1}, {11, 3, 1, 0, sdk_status::kOk, 0, 0},
        {11, 3, 1, 10, sdk_status::kOk, 0, 0}, {11, 0, 2, 50, sdk_status::kOk, 0, 0},
        {11, 3, 1, 101, sdk_status::kValueOutOfRange, 0, 0}, {11, 3, 3, 50, sdk_status::kValueOutOfRange, 0, 0},
        {5, 3, 1, 50, sdk_status::kInvalid, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " mode " << c.mode << " selection " << c.selection);
        SharpenableImage image(c.model, c.levels);
        SdkImagePipeline& p = *image.Pipeline();
        EXPECT_EQ(image.SetSharpening(c.mode, c.selection), c.status);
        EXPECT_EQ(p.Get<PipelineParam::SharpenAmount>(), c.divisor);
        SdkSharpeningExtension record{};
        ASSERT_EQ(sdk_status::kOk, image.GetSharpening(&record));
        EXPECT_EQ(record.mode, c.keptMode);
        if (c.status == 0) {
            const SharpenPresetRecord& preset = p.Get<PipelineParam::SharpenPreset>();
            EXPECT_EQ(preset[3 + 12], 8) << "kernel centre";
            EXPECT_EQ(preset[3 + 10], -1) << "far ring";
            EXPECT_EQ(p.Get<PipelineParam::SharpenParam2>(), 1);
            EXPECT_EQ(p.Get<PipelineParam::SharpenParam3>(), 5);
            EXPECT_EQ(p.Get<PipelineParam::SharpenParam4>(), 10);
            EXPECT_EQ(p.Get<PipelineParam::SharpenParam5>(), 2047);
            EXPECT_EQ(p.Get<PipelineParam::SharpenParam6>(), 2047);
        }
    }
    rawiotest::Opened family0 = OpenFamily0(Family0());
    ASSERT_EQ(family0.status, 0u);
    EXPECT_EQ(family0.image->SetSharpening(1, 50), 0x6F17u) << "family 0 has no level table";
}

}  // namespace
