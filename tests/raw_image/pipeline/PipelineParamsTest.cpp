// The pipeline's parameter store: typed slots by code, their starting values, the change
// notice that every set gives, and the output formats of the plain pipeline.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "raw_image/pipeline/OutputFormatTable.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

// Records each notice with the value the slot held when it arrived.
class RecordingPipeline : public SdkImagePipeline {
public:
    SdkStatus ParameterChanged(PipelineParam code) override
    {
        codes.push_back(code);
        seenOutputType = Get<PipelineParam::OutputType>();
        return code == PipelineParam::GreyBalance ? sdk_status::kProcessingNoMemory : sdk_status::kOk;
    }

    std::vector<PipelineParam> codes;
    int32_t seenOutputType = -1;
};

static_assert(std::is_same_v<PipelineParamSlot<PipelineParam::SourceImage>::Type, SdkImageBase*>);
static_assert(std::is_same_v<PipelineParamSlot<PipelineParam::RasterPublish>::Type, const uint8_t**>);
static_assert(std::is_same_v<PipelineParamSlot<PipelineParam::SubSample>::Type, uint16_t>);
static_assert(std::is_same_v<PipelineParamSlot<PipelineParam::Rotation>::Type, float>);
static_assert(static_cast<int>(PipelineParam::SharpenAmount) == 64 &&
              static_cast<int>(PipelineParam::ColorRecord) == 71);

TEST(PipelineParams, EverySlotStartsAtZeroButTheSubSampleFactor)
{
    const SdkImagePipeline pipeline;
    EXPECT_EQ(pipeline.Get<PipelineParam::SubSample>(), 1);
    EXPECT_EQ(pipeline.Get<PipelineParam::OutputType>(), 0);
    EXPECT_EQ(pipeline.Get<PipelineParam::Rotation>(), 0.0f);
    EXPECT_TRUE(pipeline.Get<PipelineParam::CompandTable>().empty());
    EXPECT_EQ(pipeline.Get<PipelineParam::ColorBlockA>(), RationalMatrix{});
    EXPECT_EQ(pipeline.Get<PipelineParam::CalibrationFileName>().length, 0u);
}

TEST(PipelineParams, SetStoresTheValueBeforeTheNoticeAndAnswersWithIt)
{
    RecordingPipeline pipeline;
    EXPECT_EQ(pipeline.Set<PipelineParam::OutputType>(6), 0u);
    EXPECT_EQ(pipeline.seenOutputType, 6);
    EXPECT_EQ(pipeline.Set<PipelineParam::GreyBalance>(BalanceTriple{1, 2, 3}), 0x6F01u);
    EXPECT_EQ(pipeline.Get<PipelineParam::GreyBalance>()[2], 3);
    const uint8_t* raster = nullptr;
    ASSERT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::RasterPublish>(&raster));
    EXPECT_EQ(pipeline.Get<PipelineParam::RasterPublish>(), &raster);
    const std::vector<PipelineParam> expected = {PipelineParam::OutputType, PipelineParam::GreyBalance,
                                                 PipelineParam::RasterPublish};
    EXPECT_EQ(pipeline.codes, expected);
}

TEST(PipelineParams, OutputFormatsOfThePlainPipeline)
{
    struct Case {
        int32_t type, bytes, channels;
        SdkStatus status;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, 1, sdk_status::kOk}, {1, 0, 0, sdk_status::kBadOutputType}, {2, 1, 1, sdk_status::kOk},
        {3, 2, 1, sdk_status::kOk}, {4, 1, 3, sdk_status::kOk}, {5, 1, 4, sdk_status::kOk}, {6, 2, 3, sdk_status::kOk},
        {7, 2, 4, sdk_status::kOk}, {8, 1, 3, sdk_status::kOk}, {9, 1, 4, sdk_status::kOk}, {10, 2, 3, sdk_status::kOk},
        {11, 2, 4, sdk_status::kOk}, {12, 1, 3, sdk_status::kOk}, {13, 2, 3, sdk_status::kOk},
        {14, 2, 3, sdk_status::kOk}, {15, 1, 1, sdk_status::kOk}, {16, 2, 1, sdk_status::kOk},
        {17, 1, 4, sdk_status::kOk}, {18, 2, 4, sdk_status::kOk}, {19, 1, 3, sdk_status::kOk},
        {20, 2, 3, sdk_status::kOk}, {21, 0, 0, sdk_status::kBadOutputType}, {-1, 0, 0, sdk_status::kBadOutputType},
    };
    // clang-format on
    SdkImagePipeline pipeline;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        int32_t bytes = -1, channels = -1;
        EXPECT_EQ(pipeline.GetOutputFormat(c.type, bytes, channels), c.status);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(channels, c.channels);
    }
    // The develop pipelines: two bytes for raw output, and some give no type above 14.
    OutputFormat format;
    EXPECT_EQ(FindOutputFormat(0, 2, OutputTypeRange::UpTo14, format), 0u);
    EXPECT_EQ(format.bytesPerSample, 2);
    EXPECT_EQ(FindOutputFormat(15, 2, OutputTypeRange::UpTo14, format), 0x4113u);
    EXPECT_EQ(FindOutputFormat(14, 2, OutputTypeRange::UpTo14, format), 0u);
}

}  // namespace
