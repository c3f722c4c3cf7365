// The colour conversion stage: the worked cases of each mode and seeded planes against the
// reference model, with tables shorter than the values that index them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "raw_image/stages/ImageColourRecord.h"
#include "raw_image/stages/SdkColorConvertStage.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/testing/ScopedStageAllocFailure.h"
#include "sdk_base/colour/SdkColorManager.h"
#include "sim/rawgen/Pcg32.h"
#include "tests/raw_image/stages/StageTestSupport.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using Plane = std::vector<int16_t>;
using Pairs = std::array<int32_t, 18>;

Pairs Over32(std::array<int32_t, 9> values)
{
    Pairs pairs{};
    for (int i = 0; i < 9; ++i) {
        pairs[static_cast<size_t>(2 * i)] = values[static_cast<size_t>(i)];
        pairs[static_cast<size_t>(2 * i + 1)] = 32;
    }
    return pairs;
}

// The matrices of the first camera line: high saturation and RGB, over 32.
const Pairs kFirst = Over32({15, 12, 5, 6, 29, -3, -12, -1, 45});
const Pairs kSecond = Over32({90, -41, -17, -33, 64, 1, 3, -9, 38});

std::vector<uint16_t> Ramp(size_t entries, uint32_t top)
{
    std::vector<uint16_t> table(entries);
    for (size_t i = 0; i < entries; ++i) table[i] = static_cast<uint16_t>(i * top / (entries - 1));
    return table;
}

struct StageUnderTest {
    std::vector<uint16_t> channel = Ramp(0x8000, 4095);
    std::vector<uint16_t> output = Ramp(4096, 0xFFFF);
    SdkColorConvertStage stage;

    StageUnderTest(int32_t mode, int32_t width, int32_t rows, int32_t margin, int32_t colorPlanes)
    {
        ColorConvertSettings& c = stage.Settings();
        c.width = static_cast<uint16_t>(width);
        c.rows = static_cast<uint16_t>(rows);
        c.colorMode = mode;
        c.leftMargin = c.rightMargin = margin;
        c.matrixBlockA = kFirst;
        c.matrixBlockB = kSecond;
        c.firstMatrixLimit = 0x7FFF;
        c.colorPlanes = colorPlanes;
        c.channelTables[0] = c.channelTables[1] = c.channelTables[2] = channel;
        c.outputTable = output;
    }

    refmodels::ColourModel Model() const
    {
        const ColorConvertSettings& c = stage.Settings();
        refmodels::ColourModel m;
        m.mode = c.colorMode;
        m.colorPlanes = c.colorPlanes;
        m.firstLimit = c.firstMatrixLimit;
        m.matrixA = kFirst;
        m.matrixB = kSecond;
        m.channel = channel;
        m.output = output;
        m.width = c.width;
        m.rows = c.rows;
        m.left = c.leftMargin;
        m.right = c.rightMargin;
        return m;
    }
};

Plane Seeded(size_t count, uint64_t seed, int32_t low, int32_t high)
{
    rawgen::Pcg32 random(seed);
    Plane plane(count);
    for (int16_t& v : plane) v = static_cast<int16_t>(random.Between(low, high));
    return plane;
}

TEST(ColorConvertStage, ModesZeroOneAndThreeMatchTheModelOnEveryWay)
{
    struct Case {
        int32_t mode;
        int32_t colorPlanes;
    } cases[] = {{0, 0}, {0, 1}, {3, 0}, {3, 1}, {1, 0}, {7, 0}};
    for (const stagetest::Way& way : stagetest::EveryWay()) {
        for (const Case& c : cases) {
            StageUnderTest setup(c.mode, 40, 12, 4, c.colorPlanes);
            setup.stage.SetExecution(way.execution);
            ASSERT_EQ(setup.stage.Prepare(), 0u);
            const size_t count = 48 * 12;
            // Colour differences around the green, or colours.
            const int32_t low = c.colorPlanes ? 0 : -1500;
            Plane p1 = Seeded(count, 1, low, 4095), p2 = Seeded(count, 2, 0, 4095), p3 = Seeded(count, 3, low, 4095);
            Plane e1 = p1, e2 = p2, e3 = p3;
            ASSERT_EQ(refmodels::RefColourConvert(setup.Model(), e1, e2, e3), 0u);
            ASSERT_EQ(setup.stage.Apply(p1.data(), p2.data(), p3.data(), nullptr), 0u);
            EXPECT_EQ(p1, e1) << "mode " << c.mode << " " << way.name;
            EXPECT_EQ(p2, e2) << "mode " << c.mode << " " << way.name;
            EXPECT_EQ(p3, e3) << "mode " << c.mode << " " << way.name;
        }
    }
}

TEST(ColorConvertStage, ModeZeroWithAZeroGreenTakesTheTableOfZero)
{
    StageUnderTest setup(0, 1, 1, 0, 1);
    setup.channel.assign(0x8000, 1234);
    setup.stage.Settings().matrixBlockA = Over32({32, 0, 0, 0, 0, 0, 0, 0, 32});
    setup.stage.Settings().matrixBlockB = Over32({32, 0, 0, 0, 32, 0, 0, 0, 32});
    setup.output = Ramp(4096, 4095);
    setup.stage.Settings().outputTable = setup.output;
    ASSERT_EQ(setup.stage.Prepare(), 0u);
    Plane a = {100}, b = {555}, c = {300};
    ASSERT_EQ(setup.stage.Apply(a.data(), b.data(), c.data(), nullptr), 0u);
    EXPECT_EQ(a[0], 100) << "o1 as the first matrix made it";
    EXPECT_EQ(b[0], 1234) << "o2 = table entry 0";
    EXPECT_EQ(c[0], 300);
}

TEST(ColorConvertStage, ModeOneTouchesOnlyTheSecondPlaneInsideTheMargins)
{
    StageUnderTest setup(1, 2, 1, 1, 0);
    setup.channel = {5, 6, 7};  // shorter than the samples that index it
    setup.stage.Settings().channelTables[1] = setup.channel;
    ASSERT_EQ(setup.stage.Prepare(), 0u);
    EXPECT_EQ(setup.stage.FirstMatrix(), nullptr);
    Plane p1 = {9, 9, 9, 9}, p2 = {1, 1, 2000, 1}, p3 = {9, 9, 9, 9};
    ASSERT_EQ(setup.stage.Apply(p1.data(), p2.data(), p3.data(), nullptr), 0u);
    EXPECT_EQ(p2, (Plane{1, static_cast<int16_t>(setup.output[6]), static_cast<int16_t>(setup.output[7]), 1}));
    EXPECT_EQ(p1, Plane(4, 9));
}

TEST(ColorConvertStage, ModeTwoAndRefusals)
{
    StageUnderTest setup(2, 2, 1, 0, 0);
    ASSERT_EQ(setup.stage.Prepare(), 0u);
    Plane p = {1, 2};
    ASSERT_EQ(setup.stage.Apply(p.data(), p.data(), p.data(), nullptr), 0u);
    EXPECT_EQ(p, (Plane{1, 2}));
    EXPECT_EQ(setup.stage.Apply(p.data(), nullptr, p.data(), nullptr), 0x6F0Au);

    StageUnderTest unprepared(0, 2, 1, 0, 0);
    EXPECT_EQ(unprepared.stage.Apply(p.data(), p.data(), p.data(), nullptr), 0x6F0Au);
    StageUnderTest badMatrix(3, 2, 1, 0, 0);
    badMatrix.stage.Settings().matrixBlockA[1] = 0;
    EXPECT_NE(badMatrix.stage.Prepare(), 0u) << "a zero denominator is the matrix's own status";
    StageUnderTest noMemory(0, 2, 1, 0, 0);
    ScopedStageAllocFailure failure(1);
    EXPECT_EQ(noMemory.stage.Prepare(), 0x6225u);
}

TEST(ColorConvertStage, ModeFourWithoutAnOpenColourManagerChangesNothing)
{
    ASSERT_FALSE(SdkColorManager::IsOpen());
    ImageColourRecord record;
    record.front.mode = 2;
    record.front.lastStatus = 99;
    StageUnderTest setup(4, 2, 1, 0, 1);
    setup.stage.Settings().colorRecord = &record;
    Plane p1 = {1, 2}, p2 = {3, 4}, p3 = {5, 6};
    EXPECT_EQ(setup.stage.Apply(p1.data(), p2.data(), p3.data(), nullptr), 0x6202u);
    EXPECT_EQ(record.front.lastStatus, 0) << "the status word is cleared first";
    EXPECT_EQ(p1, (Plane{1, 2}));
    EXPECT_EQ(p2, (Plane{3, 4}));
    EXPECT_EQ(p3, (Plane{5, 6}));
    if (SdkColorManager::Peek() == nullptr) {
        EXPECT_EQ(setup.stage.Prepare(), 0x6202u);
        EXPECT_EQ(setup.stage.ReleaseTransform(), 0x6202u);
    }
    record.front.mode = 1;
    EXPECT_EQ(setup.stage.ReleaseTransform(), 0u) << "nothing to release without a profile mode";
}

TEST(ColorConvertStage, ModeFiveAppliesTheBalancedRecordMatrixScaledBySixteen)
{
    ImageColourRecord record;
    StageUnderTest setup(5, 1, 1, 0, 1);
    setup.stage.Settings().colorRecord = &record;
    ASSERT_EQ(setup.stage.Prepare(), 0u);
    EXPECT_EQ(setup.stage.ProfileMatrix(), nullptr) << "an all-zero record matrix is not valid";
    for (int i = 0; i < 9; ++i) {
        record.profileMatrix[static_cast<size_t>(2 * i)] = i % 4 == 0 ? 4096 : 0;
        record.profileMatrix[static_cast<size_t>(2 * i + 1)] = 65536;
    }
    ASSERT_EQ(setup.stage.Prepare(), 0u);
    ASSERT_NE(setup.stage.ProfileMatrix(), nullptr);
    Plane a = {1000}, b = {2000}, c = {3000};
    ASSERT_EQ(setup.stage.Apply(a.data(), b.data(), c.data(), nullptr), 0u);
    EXPECT_EQ(a[0], 1000);
    EXPECT_EQ(b[0], 2000);
    EXPECT_EQ(c[0], 3000);
}

}  // namespace
