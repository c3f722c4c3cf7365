// White balance of the raw classes through extension 20 and the calls beside it: requests and
// their validation, normalised values, presets and colour sets, the capture balance and the click
// it classifies, the adjustment-block preset, the brightness of types 12 to 14, the tone-curve
// choice, sensitivities and the exposure adjustment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "tests/raw_image/raw_classes/V21Fixture.h"

using namespace TethrixSdk;

namespace {

using rawgen::RawFileOptions;
using v21test::File;
using v21test::Hook;
using v21test::MakerTag;

class WhiteBalance : public v21test::RawClassTest {};

uint32_t Values01(uint16_t a, uint16_t b) { return uint32_t{a} | (uint32_t{b} << 16); }

WhiteBalanceRecord Read(SdkImageV21& image)
{
    WhiteBalanceRecord record{};
    EXPECT_EQ(image.GetExtension(20, &record), 0);
    return record;
}

RationalMatrix Set(int32_t set)
{
    static const int32_t kSets[4][9] = {
        {5200, -800, -304, -600, 5000, -304, -200, -1100, 5396},
        {4800, -500, -204, -400, 4700, -204, -300, -900, 5296},
        {5000, -700, -204, -500, 4900, -304, -250, -1000, 5346},
        {5100, -750, -254, -550, 4950, -304, -220, -1050, 5366},
    };
    RationalMatrix m{};
    for (int i = 0; i < 9; ++i) {
        m[static_cast<size_t>(2 * i)] = kSets[set][i];
        m[static_cast<size_t>(2 * i + 1)] = 4096;
    }
    return m;
}

Hook Rationals(uint16_t tag, std::vector<int32_t> pairs)
{
    return [=](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
        t.Ifd(l.maker).Remove(tag);
        t.Ifd(l.maker).AddRationals(tag, pairs);
    };
}

Hook Both(Hook a, Hook b)
{
    return [=](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
        a(t, l);
        b(t, l);
    };
}

TEST_F(WhiteBalance, RequestsAreCheckedBeforeAnythingChanges)
{
    const rawiotest::Opened opened = OpenV21(File());
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    struct Case {
        const char* name;
        int32_t illuminant, preset, mode;
        uint16_t v0, v1, v2;
        SdkStatus status;
    };
    const Case cases[] = {
        {"preset 0", 1, 0, 0, 0, 0, 0, sdk_status::kOk},
        {"illuminant 3", 3, 0, 0, 0, 0, 0, sdk_status::kBadBalanceRequest},
        {"values mode 3", 1, 0, 3, 0, 0, 0, sdk_status::kBadBalanceRequest},
        {"preset 6", 1, 6, 0, 0, 0, 0, sdk_status::kBadBalancePreset},
        {"preset 5 without an adjustment block", 1, 5, 0, 0, 0, 0, sdk_status::kNoAdjustmentBlock},
        {"explicit 0, 5, 5", 1, 0, 1, 0, 5, 5, sdk_status::kBadBalanceValues},
        {"explicit 32768, 1, 1", 1, 0, 1, 32768, 1, 1, sdk_status::kBadBalanceValues},
        {"explicit 1, 32767, 5", 1, 0, 1, 1, 32767, 5, sdk_status::kOk},
        {"explicit 0, 0, 0", 1, 0, 1, 0, 0, 0, sdk_status::kOk},
        {"no illuminant, explicit values", 0, 0, 1, 1000, 2000, 1500, sdk_status::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WhiteBalanceRecord before = image.CurrentBalance();
        const SdkStatus status = image.SetExtension(20, c.illuminant, c.preset, c.mode, Values01(c.v0, c.v1), c.v2);
        EXPECT_EQ(status, c.status);
        if (status != 0) {
            EXPECT_EQ(std::memcmp(&before, &image.CurrentBalance(), sizeof before), 0)
                << "a refused request changes nothing";
        }
    }
}

TEST_F(WhiteBalance, ExplicitZerosAreKeptAsOnesAndReadBackAsZeros)
{
    const rawiotest::Opened opened = OpenV21(File());
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    ASSERT_EQ(image.SetExtension(20, 1, 0, 1, Values01(0, 0), 0), 0);
    EXPECT_EQ(image.CurrentBalance().values[0], 1);
    EXPECT_EQ(Pipeline(opened).Params().WhiteBalance, (BalanceTriple{1, 1, 1}));
    EXPECT_EQ(Pipeline(opened).Params().BalanceLinear, 1);
    const WhiteBalanceRecord read = Read(image);
    EXPECT_EQ(read.values[0] + read.values[1] + read.values[2], 0);
    EXPECT_EQ(read.valuesMode, 1);

    // Illuminant 2 and values mode 2 keep what is there.
    ASSERT_EQ(image.SetExtension(20, 1, 2, 1, Values01(1200, 2500), 900), 0);
    const WhiteBalanceRecord applied = image.CurrentBalance();
    ASSERT_EQ(image.SetExtension(20, 2, 2, 2, 0, 0), 0);
    EXPECT_EQ(std::memcmp(&applied, &image.CurrentBalance(), sizeof applied), 0);
    EXPECT_EQ(Pipeline(opened).Params().WhiteBalance, (BalanceTriple{1200, 2500, 900}));
}

TEST_F(WhiteBalance, PresetsChooseAColourSetAndItsNeutralValues)
{
    const rawiotest::Opened opened = OpenV21(File());
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    const PipelineParams& p = Pipeline(opened).Params();
    // The opening's request: the capture balance, whose set is that of capture mode 2, and the
    // values of the neutral class a zero click falls in.
    EXPECT_EQ(image.CurrentBalance().preset, 4);
    EXPECT_EQ(p.ColorBlockA, Set(2));
    EXPECT_EQ(p.WhiteBalance, (BalanceTriple{1200, 2400, 2100}));
    EXPECT_EQ(p.BalanceLinear, 0);
    const BalanceTriple triples[4] = {{1400, 2400, 1800}, {900, 2400, 2600}, {1200, 2400, 2100}, {1500, 2400, 1700}};
    for (int32_t preset = 0; preset < 4; ++preset) {
        SCOPED_TRACE(preset);
        ASSERT_EQ(image.SetExtension(20, 1, preset, 0, 0, 0), 0);
        EXPECT_EQ(image.ColourSet(), preset);
        EXPECT_EQ(p.ColorBlockA, Set(preset));
        EXPECT_EQ(p.BalanceMatrixA, Set(preset));
        EXPECT_EQ(p.WhiteBalance, triples[preset]);
        EXPECT_EQ(p.BalanceSettings.preset, preset);
    }

    // A click leaning to colour 3 puts preset 4's values in class 1 (threshold 7).
    SdkRect16 rect{8, 8, 16, 8};
    const uint16_t click[3] = {1400, 1500, 1000};
    int32_t kind = -1;
    ASSERT_EQ(sdk_status::kOk, Pipeline(opened).ClassifyBalancePoint(click, 7, 5.0f / 7.0f, &kind));
    EXPECT_EQ(kind, 1);
    uint16_t measured[3] = {};
    ASSERT_EQ(image.CalculateWhiteBalance(&rect, measured), 0);
    ASSERT_EQ(sdk_status::kOk, Pipeline(opened).ClassifyBalancePoint(measured, 7, 5.0f / 7.0f, &kind));
    ASSERT_EQ(image.SetExtension(20, 1, 4, 0, 0, 0), 0);
    EXPECT_EQ(p.WhiteBalance, triples[kind]) << "the values of the clicked class";
    EXPECT_EQ(p.ColorBlockA, Set(2)) << "the colours of the capture set";
}

TEST_F(WhiteBalance, ClassesOfNeutralPoints)
{
    const rawiotest::Opened opened = OpenV21(File());
    ASSERT_EQ(opened.status, 0u);
    struct Case {
        uint16_t a, b, c;
        int32_t threshold;
        float factor;
        int32_t kind;
    };
    const Case cases[] = {{200, 100, 100, 0, 1.0f, 1}, {100, 100, 200, 0, 1.0f, 0},   {100, 100, 100, 0, 1.0f, 2},
                          {100, 300, 100, 0, 1.0f, 2}, {100, 100, 120, 100, 1.0f, 1}, {0, 0, 0, 0, 1.0f, 2}};
    for (const Case& c : cases) {
        const uint16_t values[3] = {c.a, c.b, c.c};
        int32_t kind = -1;
        EXPECT_EQ(Pipeline(opened).ClassifyBalancePoint(values, c.threshold, c.factor, &kind), 0u);
        EXPECT_EQ(kind, c.kind) << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(WhiteBalance, PresetFiveNeedsAUsableAdjustmentBlock)
{
    const Hook flag = MakerTag(3125, rawgen::kLong, {1});
    const rawiotest::Opened unusable = OpenV21(File(), flag);
    ASSERT_EQ(unusable.status, 0u);
    SdkImageV21& image = V21(unusable);
    ASSERT_EQ(image.SetExtension(20, 1, 1, 0, 0, 0), 0);
    ASSERT_EQ(sdk_status::kOk, Pipeline(unusable).Set<PipelineParam::OutputScale>(1.5f));
    EXPECT_EQ(image.SetExtension(20, 1, 5, 0, 0, 0), 0x6F1B) << "tag 3122 is 0";
    EXPECT_EQ(Pipeline(unusable).Params().BalanceMatrixA, Set(0)) << "set 0 was applied first";
    EXPECT_EQ(Pipeline(unusable).Params().OutputScale, 0.0f);

    const rawiotest::Opened usable = OpenV21(File(), Both(flag, MakerTag(3122, rawgen::kLong, {50})));
    ASSERT_EQ(usable.status, 0u);
    // Preset 5 with values from no preset of its own: the request stands, its values do not.
    EXPECT_EQ(V21(usable).SetExtension(20, 1, 5, 1, Values01(1000, 1100), 1200), 0);
    EXPECT_EQ(V21(usable).CurrentBalance().preset, 5);
    EXPECT_EQ(V21(usable).SetImageType(12, 0), 0x6F15) << "types 12 to 16 while preset 5 is active";
}

TEST_F(WhiteBalance, BrightnessOfTypes12To14)
{
    struct Case {
        const char* name;
        int32_t a_num, a_den;
        int32_t b_num;
        SdkStatus status;
        float factor;
    };
    const float b300 = static_cast<float>(std::pow(10.0, std::log10(4095.0) * 300.0 * 0.3 / 4095.0));
    const Case cases[] = {
        {"a of 1.0", 10, 10, 150, sdk_status::kOk, 1.0f},
        {"a of 0.8", 8, 10, 150, sdk_status::kOk, 0.8f},
        {"a of 0", 0, 1, 150, sdk_status::kNoBrightness, 0.0f},
        {"b below 0.5", 10, 10, 0, sdk_status::kBrightnessUnusable, 0.0f},
        {"a of 0.3 with b of 300", 3, 10, 300, sdk_status::kOk, b300},
        {"a of 0.3 with b of 50", 3, 10, 50, sdk_status::kBrightnessUnusable, 0.0f},
        {"a of 3", 3, 1, 150, sdk_status::kBrightnessTooHigh, 0.0f},
        {"a of -0.5 with b of 1000", -5, 10, 1000, sdk_status::kBrightnessTooLow, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rawiotest::Opened opened =
            OpenV21(File(), Both(Rationals(2200, {c.a_num, c.a_den}), Rationals(2306, {c.b_num, 1})));
        ASSERT_EQ(opened.status, 0u);
        SdkImageV21& image = V21(opened);
        float factor = -1.0f;
        EXPECT_EQ(image.GetPresetBrightness(factor, 0), c.status);
        EXPECT_FLOAT_EQ(factor, c.factor);
        EXPECT_EQ(image.SetImageType(12, 0), c.status);
        if (c.status == 0) {
            EXPECT_FLOAT_EQ(Pipeline(opened).Params().OutputScale, c.factor);
            EXPECT_EQ(opened.image->Info().outputType, 12);
        } else {
            EXPECT_EQ(opened.image->Info().outputType, 4) << "the type stays";
        }
    }
}

TEST_F(WhiteBalance, ToneCurveChoiceAndItsMatrix)
{
    const rawiotest::Opened opened = OpenV21(File());
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    const PipelineParams& p = Pipeline(opened).Params();
    EXPECT_EQ(p.ColorLimit.size(), 4096u);
    EXPECT_EQ(p.ColorPath, 0);
    ASSERT_EQ(image.SetExtension(21, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(p.ColorPath, 1);
    EXPECT_EQ(p.ColorLimit, TableView<uint16_t>(image.DefaultToneTable()));
    int32_t choice = -1;
    EXPECT_EQ(image.GetExtension(21, &choice), 0);
    EXPECT_EQ(choice, 1);
    // Without a valid matrix of tag 2340 the set's matrix times the identity, on the identity's
    // denominator, with its rows made to sum alike.
    int64_t sums[3] = {};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Denominator(p.ColorBlockA, i), 100);
        EXPECT_NEAR(static_cast<double>(Numerator(p.ColorBlockA, i)) / 100.0, Numerator(Set(2), i) / 4096.0,
                    1.5 / 100.0)
            << i;
        sums[i / 3] += Numerator(p.ColorBlockA, i);
    }
    EXPECT_EQ(sums[0], sums[1]);
    EXPECT_EQ(sums[1], sums[2]);
    EXPECT_EQ(image.SetExtension(21, 2, 0, 0, 0, 0), 0x6F0D);
    EXPECT_EQ(image.ToneChoice(), 1);
}

TEST_F(WhiteBalance, SensitivityByPresetAndModelScalesTheExposure)
{
    // Pairs (100, 200), (50, 400), (25, 800), (0, 10): preset 1 takes pair 1, preset 3 pair 0 (its
    // pair holds a 0), and model 14 the second float of each pair.
    const Hook pairs = [](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
        const int32_t values[4][2] = {{100, 200}, {50, 400}, {25, 800}, {0, 10}};
        for (uint16_t k = 0; k < 4; ++k) {
            t.Ifd(l.maker).Remove(static_cast<uint16_t>(2320 + k));
            t.Ifd(l.maker).AddRationals(static_cast<uint16_t>(2320 + k), {values[k][0], 1, values[k][1], 1});
        }
    };
    struct Case {
        const char* model;
        int32_t preset;
        double factor;  // exposure index 100 over the sensitivity
    };
    const Case cases[] = {{"TLXB1C", 0, 1.0}, {"TLXB1C", 1, 2.0}, {"TLXB1C", 2, 4.0},
                          {"TLXB1C", 3, 1.0}, {"TLXB2C", 0, 0.5}, {"TLXB2C", 1, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.model << " preset " << c.preset);
        const rawiotest::Opened opened = OpenV21(File([&](RawFileOptions& o) { o.model = c.model; }), pairs);
        ASSERT_EQ(opened.status, 0u);
        SdkImageV21& image = V21(opened);
        ASSERT_EQ(image.SetExtension(20, 1, c.preset, 0, 0, 0), 0);
        EXPECT_DOUBLE_EQ(image.DerivedFactor(), c.factor);
    }
}

TEST_F(WhiteBalance, ExposureScalesTheResponseAndTheDarkTables)
{
    const rawiotest::Opened opened = OpenV21(File([](RawFileOptions& o) { o.develop.darkRows = {-30, -30}; }));
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    const float one = 1.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &one, sizeof bits);
    ASSERT_EQ(image.SetExtension(25, bits, 0, 0, 0, 0), 0);
    EXPECT_DOUBLE_EQ(image.ExposureGain(), 2.0);
    const PipelineParams& p = Pipeline(opened).Params();
    EXPECT_EQ(p.CompandTable[1000], 2000);
    EXPECT_EQ(p.CompandTable[3000], 4095) << "limited by the curve's last value";
    EXPECT_EQ(p.BalanceTableMax, 4095);
    EXPECT_EQ(image.DarkRows(), (std::vector<int16_t>{-480, -480}));
    const float tooMuch = 2.5f;
    std::memcpy(&bits, &tooMuch, sizeof bits);
    EXPECT_EQ(image.SetExtension(25, bits, 0, 0, 0, 0), 0x6F16);
    EXPECT_DOUBLE_EQ(image.ExposureGain(), 2.0);
}

}  // namespace
