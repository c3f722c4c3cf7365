// Family-2 raw files opened by the factory: the tables of version-1 and version-2 files and what
// the pipeline gets of them, the adjustment block, thresholds and tone choice, the validators,
// white-balance requests and preset values, the colour matrices of a set with their defaults, and
// the class's constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "raw_image/pipeline/SdkPipelineV23.h"
#include "raw_image/pipeline/ToneSettings.h"
#include "raw_image/raw_classes/SdkImageV23.h"
#include "raw_image/raw_classes/V23BuiltinTables.h"
#include "raw_image/raw_classes/builtin_tables.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/raw_image/raw_classes/V21Fixture.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using rawgen::RawFileBuilder;
using rawgen::RawFileOptions;
using v21test::Hook;
using v21test::MakerTag;
using v21test::WithoutMakerTag;
using Table = std::vector<uint16_t>;

constexpr uint32_t kVersion1 = 0x01000000;
constexpr uint32_t kVersion2 = 0x02020000;

RawFileBuilder File(uint32_t version, const std::function<void(RawFileOptions&)>& change = nullptr)
{
    RawFileBuilder builder = RawFileBuilder::RawV23(version);
    RawFileOptions& o = builder.Options();
    o.width = 48;
    o.height = 32;
    o.thumbnailWidth = 12;
    o.thumbnailHeight = 8;
    o.scene = rawgen::SceneSpec{};
    o.scene->noise = 16;
    if (change) change(o);
    return builder;
}

template <typename T>
std::vector<T> View(TableView<T> table)
{
    return std::vector<T>(table.begin(), table.end());
}

// X (as ratios) times the numerators of C, over C's first denominator, with the row sums of C: the
// product the image hands.
RationalMatrix Product(const std::array<int32_t, 18>& x, const std::array<int32_t, 18>& c)
{
    RationalMatrix out{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            long double value = 0;
            for (int k = 0; k < 3; ++k)
                value += static_cast<long double>(x[static_cast<size_t>(2 * (3 * row + k))]) /
                         x[static_cast<size_t>(2 * (3 * row + k) + 1)] * c[static_cast<size_t>(2 * (3 * k + column))];
            out[static_cast<size_t>(2 * (3 * row + column))] =
                static_cast<int32_t>(value >= 0 ? std::trunc(value + 0.5L) : std::trunc(value - 0.5L));
            out[static_cast<size_t>(2 * (3 * row + column) + 1)] = c[1];
        }
    }
    // Every row sums to the first row of C: the diagonal takes what the others leave.
    const int64_t target = int64_t{c[0]} + c[2] + c[4];
    for (int row = 0; row < 3; ++row) {
        int64_t others = 0;
        for (int column = 0; column < 3; ++column)
            if (column != row) others += out[static_cast<size_t>(2 * (3 * row + column))];
        out[static_cast<size_t>(8 * row)] = static_cast<int32_t>(target - others);
    }
    return out;
}

std::array<int32_t, 18> Over4096(const std::array<int32_t, 9>& values)
{
    std::array<int32_t, 18> pairs{};
    for (size_t i = 0; i < 9; ++i) {
        pairs[2 * i] = values[i];
        pairs[2 * i + 1] = 4096;
    }
    return pairs;
}

std::array<int32_t, 18> Pairs(const RationalMatrix& m)
{
    std::array<int32_t, 18> pairs{};
    std::copy(m.begin(), m.end(), pairs.begin());
    return pairs;
}

class V23Image : public v21test::RawClassTest {
protected:
    rawiotest::Opened OpenV23(RawFileBuilder builder, const Hook& hook = nullptr)
    {
        return OpenV21(std::move(builder), hook);
    }
    static SdkImageV23& Image(const rawiotest::Opened& opened) { return static_cast<SdkImageV23&>(*opened.image); }
    static SdkPipelineV23& Pipe(const rawiotest::Opened& opened)
    {
        return static_cast<SdkPipelineV23&>(*opened.image->Pipeline());
    }
    static uint32_t Values01(uint16_t a, uint16_t b) { return uint32_t{a} | (uint32_t{b} << 16); }
};

// Tag 3122 moves up by 311 in a version-1 file; a value near the top of its range stays there.
TEST_F(V23Image, AVersionOneReferenceSaturatesAtTheTopOfItsRange)
{
    const rawiotest::Opened opened =
        OpenV23(File(kVersion1, [](RawFileOptions& o) { o.v23.reference3122 = 0x7FFFFF00u; }));
    ASSERT_EQ(opened.status, 0u);
    EXPECT_EQ(Image(opened).Adjustment().referenceOverride, INT32_MAX);
}

TEST_F(V23Image, AVersionOneFileTakesEveryTableFromTheClass)
{
    const rawiotest::Opened opened = OpenV23(File(kVersion1));
    ASSERT_EQ(opened.status, 0u);
    const SdkImageV23& image = Image(opened);
    const PipelineParams& p = Pipe(opened).Params();
    EXPECT_TRUE(image.BuiltinTables());
    EXPECT_EQ(View(p.CurveBytes3100), v23_tables::Curve3100());
    EXPECT_EQ(View(p.MosaicToneTable), v23_tables::MosaicTone());
    EXPECT_EQ(View(p.MosaicToneTable2), v23_tables::MosaicToneInverse());
    EXPECT_EQ(View(p.ToneEncodeTable), v23_tables::ToneEncode());
    EXPECT_EQ(View(p.ToneDecodeTable), v23_tables::ToneDecode());
    EXPECT_EQ(View(p.ColorParamA), v23_tables::ColourOutput());
    EXPECT_EQ(p.ToneDecodeTable.size(), 3613u);
    EXPECT_EQ(p.CurveBytes3100.size(), 1024u);
    // Without tag 3144 the tone choice is 0: the model's second tone table.
    EXPECT_EQ(View(p.ColorLimit), v23_tables::SecondToneTable(13));
    EXPECT_EQ(image.ToneChoice(), 0);
    EXPECT_EQ(image.DefaultToneTable(), builtin_tables::Tone(builtin_tables::ToneTable::B));

    // The file's tags 3131 and 3132 (600 and 520) give way to 640; tag 3122 of 100 becomes 411.
    EXPECT_EQ(p.MosaicThresholdH, 640);
    EXPECT_EQ(p.MosaicThresholdV, 640);
    const ToneSettings& tone = image.Adjustment();
    EXPECT_EQ(p.ToneSettingsBlock, &tone);
    EXPECT_EQ(tone.referenceOverride, 411);
    EXPECT_EQ(tone.chromaOffset1, 40);
    EXPECT_EQ(tone.chromaOffset2, -30);
    EXPECT_EQ(tone.blackPoint, 0);
    EXPECT_EQ(tone.referenceLevel, 2568);
    EXPECT_EQ(tone.whitePoint, 3612);
    EXPECT_EQ(tone.furtherToneScale[0], 2868);
    EXPECT_EQ(tone.furtherToneScale[1], 2268);
    EXPECT_EQ(tone.furtherToneScale[2], 0);
    EXPECT_EQ(tone.furtherToneScale[3], 0);
    EXPECT_EQ(tone.versionTwo, 1);
    EXPECT_EQ(tone.adjustmentUsable, 1);
    EXPECT_EQ(p.ModelCode, 13);
    EXPECT_EQ(Pipe(opened).VariantOf(), SdkPipelineV23::Variant::B);
}

TEST_F(V23Image, AVersionTwoFileHandsItsOwnTables)
{
    const rawiotest::Opened opened = OpenV23(File(kVersion2, [](RawFileOptions& o) {
        o.model = "TLXA2C";
        o.v23.toneChoice3144 = 2;
    }));
    ASSERT_EQ(opened.status, 0u);
    const SdkImageV23& image = Image(opened);
    const PipelineParams& p = Pipe(opened).Params();
    EXPECT_FALSE(image.BuiltinTables());
    const Table curve = rawgen::V23Table(3100, true);
    EXPECT_EQ(View(p.CurveBytes3100), std::vector<uint8_t>(curve.begin(), curve.end()));
    EXPECT_EQ(View(p.MosaicToneTable), rawgen::V23Table(3606, true));
    EXPECT_EQ(View(p.MosaicToneTable2), rawgen::V23Table(3605, true));
    EXPECT_EQ(View(p.ToneEncodeTable), rawgen::V23Table(3608, true));
    EXPECT_EQ(View(p.ToneDecodeTable), rawgen::V23Table(3609, true));
    EXPECT_EQ(View(p.ColorParamA), rawgen::V23Table(3607, true));
    // Tag 3144 of 2 chooses the file's tone table 3610.
    EXPECT_EQ(image.ToneChoice(), 1);
    EXPECT_EQ(View(p.ColorLimit), rawgen::V23Table(3610, true));
    EXPECT_EQ(p.MosaicThresholdH, 600);
    EXPECT_EQ(p.MosaicThresholdV, 520);
    const ToneSettings& tone = image.Adjustment();
    EXPECT_EQ(tone.referenceOverride, 100) << "only version-1 blocks are moved";
    EXPECT_EQ(tone.blackPoint, 40);
    EXPECT_EQ(tone.referenceLevel, 2400);
    EXPECT_EQ(tone.whitePoint, 3500);
    EXPECT_EQ(tone.furtherToneScale[0], 2800);
    EXPECT_EQ(tone.furtherToneScale[1], 2200);
    EXPECT_EQ(p.ModelCode, 18);
    EXPECT_EQ(Pipe(opened).VariantOf(), SdkPipelineV23::Variant::A);
}

TEST_F(V23Image, ThresholdsOfZeroBecome640OnlyThemselves)
{
    const rawiotest::Opened opened = OpenV23(File(kVersion2, [](RawFileOptions& o) {
        o.v23.threshold3131 = 0;
        o.v23.threshold3132 = 512;
    }));
    ASSERT_EQ(opened.status, 0u);
    EXPECT_EQ(Pipe(opened).Params().MosaicThresholdH, 640);
    EXPECT_EQ(Pipe(opened).Params().MosaicThresholdV, 512);
}

TEST_F(V23Image, CapabilityWordsAndWhiteBalanceFileStatuses)
{
    struct Case {
        const char* model;
        bool adjustment;
        uint32_t capabilities;
        int32_t whiteBalanceFile;
    };
    const Case cases[] = {
        {"TLXA1C", true, 0x1BA4, 0x6607},
        {"TLXA1C", false, 0x1BA0, 0x6607},
        {"TLXA2C", true, 0x1BB4, 0x6608},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.model << (c.adjustment ? " with" : " without") << " tag 3125");
        const rawiotest::Opened opened = OpenV23(File(kVersion2, [&](RawFileOptions& o) {
            o.model = c.model;
            o.v23.adjustment3125 = c.adjustment;
        }));
        ASSERT_EQ(opened.status, 0u);
        EXPECT_EQ(opened.image->Info().capabilities, c.capabilities);
        EXPECT_EQ(opened.image->Info().whiteBalanceFileStatus, c.whiteBalanceFile);
        EXPECT_EQ(opened.image->WriteWhiteBalanceFile("/tmp/x.WB", "x"), c.whiteBalanceFile);
    }
}

TEST_F(V23Image, ValidatorsOfTheClass)
{
    using rawgen::kLong;
    using rawgen::kShort;
    Table shortEncode = rawgen::V23Table(3608, true);
    shortEncode.pop_back();
    Table highEncode = rawgen::V23Table(3608, true);
    highEncode[100] = 4096;
    const auto words = [](const Table& t) { return std::vector<uint32_t>(t.begin(), t.end()); };
    std::vector<uint32_t> curve255;
    for (uint32_t i = 0; i < 255; ++i) curve255.push_back(i * 16);
    struct Case {
        const char* name;
        uint32_t version;
        Hook hook;
        SdkStatus status;
    };
    const Case cases[] = {
        {"version 1 as generated", kVersion1, nullptr, sdk_status::kOk},
        {"version 2 as generated", kVersion2, nullptr, sdk_status::kOk},
        {"tag 3608 of 4095 values", kVersion2, MakerTag(3608, kShort, words(shortEncode)), sdk_status::kFileCorrupt},
        {"tag 3608 with a value of 4096", kVersion2, MakerTag(3608, kShort, words(highEncode)),
         sdk_status::kFileCorrupt},
        {"tag 3608 missing", kVersion1, WithoutMakerTag(3608), sdk_status::kFileCorrupt},
        {"tag 3609 missing", kVersion1, WithoutMakerTag(3609), sdk_status::kFileCorrupt},
        {"tag 1005 of 0", kVersion1, MakerTag(1005, kLong, {0}), sdk_status::kFileCorrupt},
        {"tag 1006 of 0", kVersion1, MakerTag(1006, kLong, {0}), sdk_status::kFileCorrupt},
        {"version 1 without 3607", kVersion1, WithoutMakerTag(3607), sdk_status::kOk},
        {"version 2 without 3607", kVersion2, WithoutMakerTag(3607), sdk_status::kFileCorrupt},
        {"version 2 without 3606", kVersion2, WithoutMakerTag(3606), sdk_status::kFileCorrupt},
        {"version 2 without 3605", kVersion2, WithoutMakerTag(3605), sdk_status::kFileCorrupt},
        {"version 2 without 3610", kVersion2, WithoutMakerTag(3610), sdk_status::kFileCorrupt},
        {"version 2 without 3611", kVersion2, WithoutMakerTag(3611), sdk_status::kFileCorrupt},
        {"version 2 without 3100", kVersion2, WithoutMakerTag(3100), sdk_status::kOk},
        {"tag 1018 of 3", kVersion1, MakerTag(1018, kShort, {3}), sdk_status::kFileCorrupt},
        {"tag 291 of 255 values", kVersion1,
         [&](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
             t.Ifd(l.sub1).Remove(291);
             t.Ifd(l.sub1).Add(291, kShort, curve255);
         },
         sdk_status::kFileCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenV23(File(c.version), c.hook).status, c.status);
    }
}

TEST_F(V23Image, WhiteBalanceRequests)
{
    const rawiotest::Opened opened = OpenV23(File(kVersion2));
    ASSERT_EQ(opened.status, 0u);
    SdkImageV23& image = Image(opened);
    // The opening's request: illuminant on, preset 0, computed values.
    EXPECT_EQ(image.CurrentBalance().illuminant, 1);
    EXPECT_EQ(image.CurrentBalance().preset, 0);
    EXPECT_EQ(image.CurrentBalance().valuesMode, 0);
    struct Case {
        const char* name;
        int32_t illuminant, preset, valuesMode;
        uint16_t v0, v1, v2;
        SdkStatus status;
    };
    const Case cases[] = {
        {"preset 0", 1, 0, 0, 0, 0, 0, sdk_status::kOk},
        {"preset 3", 1, 3, 0, 0, 0, 0, sdk_status::kOk},
        {"preset 4", 1, 4, 0, 0, 0, 0, sdk_status::kBadBalancePreset},
        {"preset 6", 1, 6, 0, 0, 0, 0, sdk_status::kBadBalancePreset},
        {"preset 5", 1, 5, 0, 0, 0, 0, sdk_status::kOk},
        {"preset 5 with explicit values", 1, 5, 1, 900, 1000, 1100, sdk_status::kBadBalanceRequest},
        {"illuminant off", 0, 0, 0, 0, 0, 0, sdk_status::kBadBalanceRequest},
        {"illuminant 3", 3, 0, 0, 0, 0, 0, sdk_status::kBadBalanceRequest},
        {"values mode 3", 1, 0, 3, 0, 0, 0, sdk_status::kBadBalanceRequest},
        {"explicit values", 1, 1, 1, 900, 1000, 1100, sdk_status::kOk},
        {"explicit values of 0", 1, 1, 1, 0, 0, 0, sdk_status::kBadBalanceValues},
        {"explicit value of 32768", 1, 1, 1, 900, 32768, 1100, sdk_status::kBadBalanceValues},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(image.SetWhiteBalanceEx(c.illuminant, c.preset, c.valuesMode, Values01(c.v0, c.v1), c.v2, true, 4),
                  c.status);
    }
    // The last request that passed: explicit values, which the pipeline balances with as they are.
    const BalanceTriple balance = Pipe(opened).Params().WhiteBalance;
    EXPECT_EQ(balance[0], 900);
    EXPECT_EQ(balance[1], 1000);
    EXPECT_EQ(balance[2], 1100);
    EXPECT_EQ(image.CurrentBalance().valuesMode, 1);

    // Preset 5 while the output type is 13, and without a usable adjustment block.
    ASSERT_EQ(opened.image->SetImageType(13, 0), 0);
    EXPECT_EQ(image.SetWhiteBalanceEx(1, 5, 0, 0, 0, true, 13), 0x6F15u);
    const rawiotest::Opened without = OpenV23(File(kVersion2, [](RawFileOptions& o) { o.v23.adjustment3125 = false; }));
    ASSERT_EQ(without.status, 0u);
    EXPECT_EQ(Image(without).SetWhiteBalanceEx(1, 5, 0, 0, 0, true, 4), 0x6F1Bu);
}

TEST_F(V23Image, PresetValuesComeFromThePipelineAndTripleFiveFollowsTheToneNeutral)
{
    for (const char* model : {"TLXA1C", "TLXA2C"}) {
        SCOPED_TRACE(model);
        const rawiotest::Opened opened = OpenV23(File(kVersion2, [&](RawFileOptions& o) { o.model = model; }));
        ASSERT_EQ(opened.status, 0u);
        SdkImageV23& image = Image(opened);
        SdkPipelineV23& pipe = Pipe(opened);
        const auto round16 = [](double v) {
            return static_cast<uint16_t>(
                std::clamp<double>(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5), 0, 65535));
        };
        double neutral[3] = {};
        ASSERT_EQ(pipe.ComputeToneNeutral(neutral), 0u);
        const std::array<uint32_t, 6>& triple5 = image.PresetTriple(5);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(triple5[2 * k], round16(neutral[k]));
            EXPECT_EQ(triple5[2 * k + 1], 1u);
        }
        uint16_t extension[3] = {};
        ASSERT_EQ(opened.image->GetExtension(31, extension), 0);
        EXPECT_EQ(extension[0], round16(neutral[0]));

        for (int32_t preset : {0, 1, 2, 3}) {
            SCOPED_TRACE(preset);
            ASSERT_EQ(image.SetWhiteBalanceEx(1, preset, 0, 0, 0, true, 4), 0u);
            uint32_t sets[6][6];
            for (int32_t k = 0; k < 6; ++k) {
                const std::array<int32_t, 3> t = rawgen::V23Triple(k);
                for (int i = 0; i < 3; ++i) {
                    sets[k][2 * i] = static_cast<uint32_t>(t[static_cast<size_t>(i)]);
                    sets[k][2 * i + 1] = 1;
                }
            }
            double expected[3] = {};
            ASSERT_EQ(pipe.ComputePresetBalance(preset, sets, expected), 0u);
            const BalanceTriple applied = pipe.Params().WhiteBalance;
            for (size_t k = 0; k < 3; ++k) EXPECT_EQ(applied[k], round16(expected[k]));
            EXPECT_EQ(image.CurrentBalance().preset, preset);
            EXPECT_EQ(pipe.Params().BalanceSettings.preset, preset);
        }
        ASSERT_EQ(image.SetWhiteBalanceEx(1, 5, 0, 0, 0, true, 4), 0u);
        const BalanceTriple applied = pipe.Params().WhiteBalance;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(applied[k], round16(neutral[k])) << "preset 5 balances with the tone neutral";
        EXPECT_EQ(pipe.Params().BalanceSettings.preset, 5);
    }
}

TEST_F(V23Image, ColourMatricesOfASetWithDefaultsForInvalidOnes)
{
    const auto matrix = [](int kind, int set) { return Over4096(rawgen::V23Matrix(kind, set)); };
    const std::array<int32_t, 18> da = Pairs(v23_tables::DefaultMatrixA());
    const std::array<int32_t, 18> db = Pairs(v23_tables::DefaultMatrixB());
    {
        SCOPED_TRACE("version 2 with every matrix");
        const rawiotest::Opened opened = OpenV23(File(kVersion2));
        ASSERT_EQ(opened.status, 0u);
        SdkImageV23& image = Image(opened);
        const PipelineParams& p = Pipe(opened).Params();
        ASSERT_EQ(image.SelectColorMatrix(0, 2), 0u);
        EXPECT_EQ(p.ColorBlockA, Product(matrix(1, 2), matrix(2, 2)));
        EXPECT_EQ(p.BalanceMatrixA, Product(matrix(1, 0), matrix(2, 0)));
        EXPECT_EQ(p.BalanceMatrixB, Product(matrix(1, 0), matrix(2, 0)));
        ASSERT_EQ(image.SelectColorMatrix(1, 3), 0u);
        EXPECT_EQ(p.ColorBlockA, Product(matrix(0, 3), matrix(2, 3)));
        EXPECT_EQ(p.BalanceMatrixA, Product(matrix(0, 0), matrix(2, 0)));
        EXPECT_EQ(p.BalanceMatrixB, Product(matrix(1, 0), matrix(2, 0)));
        // Set 4 has an A matrix (tag 2004) and no B matrix.
        ASSERT_EQ(image.SelectColorMatrix(0, 4), 0u);
        EXPECT_EQ(p.ColorBlockA, Product(db, matrix(2, 4)));
        ASSERT_EQ(image.SelectColorMatrix(1, 4), 0u);
        EXPECT_EQ(p.ColorBlockA, Product(matrix(0, 4), matrix(2, 4)));
        EXPECT_EQ(image.SelectColorMatrix(2, 0), 0x6F0Du);
        // Set 5 has no C matrix, which is used as it is: a product of zeros.
        ASSERT_EQ(image.SelectColorMatrix(0, 5), 0u);
        for (size_t i = 0; i < 9; ++i) EXPECT_EQ(p.ColorBlockA[2 * i], 0) << i;
    }
    {
        SCOPED_TRACE("version 1: no B matrices, and without A matrices");
        const rawiotest::Opened opened = OpenV23(File(kVersion1, [](RawFileOptions& o) { o.v23.matricesA = false; }));
        ASSERT_EQ(opened.status, 0u);
        SdkImageV23& image = Image(opened);
        const PipelineParams& p = Pipe(opened).Params();
        ASSERT_EQ(image.SelectColorMatrix(1, 1), 0u);
        EXPECT_EQ(p.ColorBlockA, Product(da, matrix(2, 1)));
        ASSERT_EQ(image.SelectColorMatrix(0, 1), 0u);
        EXPECT_EQ(p.ColorBlockA, Product(db, matrix(2, 1)));
        // A version-1 file balances with A of set 0 in the second balance matrix.
        EXPECT_EQ(p.BalanceMatrixB, Product(da, matrix(2, 0)));
    }
}

TEST_F(V23Image, TablesAreBuiltAgainAfterEveryChange)
{
    const rawiotest::Opened opened = OpenV23(File(kVersion2));
    ASSERT_EQ(opened.status, 0u);
    SdkImageV23& image = Image(opened);
    SdkPipelineV23& pipe = Pipe(opened);
    std::vector<uint8_t> thumbnail(12 * 8 * 3);
    ASSERT_EQ(pipe.RenderThumbnail(thumbnail.data()), 0u);
    EXPECT_EQ(image.Adjustment().thumbnailBalanceDirty, 0);
    EXPECT_EQ(image.Adjustment().curveDirty, 0);
    ASSERT_EQ(image.SetWhiteBalanceEx(1, 2, 0, 0, 0, true, 4), 0u);
    EXPECT_EQ(image.Adjustment().thumbnailBalanceDirty, 1);
    EXPECT_EQ(image.Adjustment().renderBalanceDirty, 1);
    EXPECT_EQ(image.Adjustment().curveDirty, 1);
    ASSERT_EQ(pipe.RenderThumbnail(thumbnail.data()), 0u);
    ASSERT_EQ(image.SelectToneCurve(1), 0u);
    EXPECT_EQ(image.Adjustment().curveDirty, 1);
    EXPECT_EQ(View(pipe.Params().ColorLimit), rawgen::V23Table(3610, true));
}

TEST_F(V23Image, StoredCodesAreDecodedWithoutSwapOrShift)
{
    for (bool lossless : {false, true}) {
        SCOPED_TRACE(lossless ? "lossless" : "plain");
        const rawiotest::Opened opened = OpenV23(File(kVersion2, [&](RawFileOptions& o) {
            o.lossless = lossless;
            o.order = rawgen::ByteOrder::MM;
        }));
        ASSERT_EQ(opened.status, 0u);
        int32_t done = 0;
        ASSERT_EQ(opened.image->LoadCache(nullptr, 0, &done), 0);
        ASSERT_EQ(opened.image->DecompressCache(0), 0);
        const uint8_t* data = Pipe(opened).RasterData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Pipe(opened).RasterOrigin() + Pipe(opened).RasterDataStart(),
                  builder_.Tiff().BlobOffset(builder_.Layout().rawBlob));
        const std::vector<uint16_t>& samples = builder_.RawSamples();
        for (size_t i = 0; i < samples.size(); ++i) {
            const uint16_t code = static_cast<uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
            ASSERT_EQ(rawgen::V23CurveValue(static_cast<uint8_t>(code)), samples[i]) << i;
        }
    }
}

// What the image hands its pipeline, as the reference develop takes it.
refmodels::V23Params ModelParams(const PipelineParams& p)
{
    const auto table = [](TableView<uint16_t> entries) { return View(entries); };
    refmodels::V23Params m;
    m.model = p.ModelCode;
    m.variantB = p.ModelCode == 13;
    m.compand = table(p.CompandTable);
    m.mosaicTone = table(p.MosaicToneTable);
    m.mosaicTone2 = table(p.MosaicToneTable2);
    m.encode = table(p.ToneEncodeTable);
    m.decode = table(p.ToneDecodeTable);
    m.outputTone = table(p.ColorLimit);
    m.colourOutput = table(p.ColorParamA);
    const ToneSettings& tone = *p.ToneSettingsBlock;
    m.tone = {tone.referenceOverride, tone.chromaOffset1,  tone.chromaOffset2,
              tone.blackPoint,        tone.referenceLevel, tone.whitePoint};
    m.balanceMode = p.BalanceSettings.preset;
    m.whiteBalance = p.WhiteBalance;
    for (size_t k = 0; k < 3; ++k) {
        const TableView<uint16_t>& noise = k == 0 ? p.NoiseParam1 : k == 1 ? p.NoiseParam2 : p.NoiseParam3;
        m.noise[k] = table(noise.First(p.NoiseLevel));
    }
    m.flatThreshold = p.MosaicFlatThreshold;
    m.thresholdH = p.MosaicThresholdH;
    m.thresholdV = p.MosaicThresholdV;
    std::copy(p.SharpenPreset.begin(), p.SharpenPreset.end(), m.sharpenPreset.begin());
    m.sharpenDivisor = p.SharpenAmount;
    m.coring = {p.SharpenParam2, p.SharpenParam3, p.SharpenParam4, p.SharpenParam5, p.SharpenParam6};
    m.colourA = Pairs(p.ColorBlockA);
    m.colourB = Pairs(p.ColorBlockB);
    m.outputType = p.OutputType;
    m.subSample = p.SubSample;
    m.pad = p.PadBytes;
    m.windowX = p.OutputWindow.x;
    m.windowY = p.OutputWindow.y;
    m.windowWidth = p.OutputWindow.width;
    m.windowHeight = p.OutputWindow.height;
    return m;
}

// Whole files, opened and rendered as a client has them, against the reference develop of what
// the image hands its pipeline: both file versions, models 13 (variant B) and 18 (variant A),
// plain and lossless data, both byte orders, a colour and a grey output type and a turn.
TEST_F(V23Image, FilesDevelopAsTheReferenceDevelopHasThem)
{
    struct Case {
        uint32_t version;
        const char* model;
        bool lossless;
        rawgen::ByteOrder order;
    };
    const Case cases[] = {
        {kVersion1, "TLXA1C", false, rawgen::ByteOrder::MM},
        {kVersion1, "TLXA2C", true, rawgen::ByteOrder::II},
        {kVersion2, "TLXA1C", true, rawgen::ByteOrder::MM},
        {kVersion2, "TLXA2C", false, rawgen::ByteOrder::II},
    };
    for (const Case& c : cases) {
        for (const auto& [type, rotation] : {std::pair{4, 0}, std::pair{2, 90}}) {
            SCOPED_TRACE(std::string(c.model) + (c.version == kVersion1 ? " v1" : " v2") +
                         (c.lossless ? " lossless" : " plain") + " type " + std::to_string(type));
            const rawiotest::Opened opened = OpenV23(File(c.version, [&](RawFileOptions& o) {
                o.model = c.model;
                o.lossless = c.lossless;
                o.order = c.order;
            }));
            ASSERT_EQ(opened.status, 0u);
            SdkImage& image = *opened.image;
            ASSERT_EQ(image.SetImageType(type, 0), 0);
            ASSERT_EQ(image.SetRotateType(static_cast<float>(rotation)), 0);
            int32_t done = 0;
            ASSERT_EQ(image.LoadCache(nullptr, 0, &done), 0);
            ASSERT_EQ(image.DecompressCache(0), 0);
            const SdkPipelineV23& pipe = Pipe(opened);
            const PipelineParams& p = pipe.Params();
            refmodels::V23Raster raster;
            raster.width = static_cast<uint32_t>(p.RasterWidth);
            raster.height = static_cast<uint32_t>(p.RasterHeight);
            raster.lead.resize(p.RasterLeadBytes);
            ASSERT_EQ(opened.image->ReadFileBytes(raster.lead.data(), 0, raster.lead.size()), 0u);
            const uint8_t* codes = pipe.RasterData();
            for (size_t i = 0; i < size_t{raster.width} * raster.height; ++i)
                raster.samples.push_back(static_cast<uint16_t>(codes[2 * i] | codes[2 * i + 1] << 8));

            // Strips of a few rows: the variant-B interpolator carries its trends across them.
            const uint32_t bufferBytes = 4096;
            StripSink sink(bufferBytes);
            SdkImageBuffer record = sink.Record();
            const SdkStatus status = image.GetImage(&record, nullptr);
            const refmodels::V23Params params = ModelParams(pipe.Params());
            const refmodels::DevelopResult expected = refmodels::RefDevelopV23(raster, params, bufferBytes, rotation);
            ASSERT_EQ(status, static_cast<int32_t>(expected.status));
            ASSERT_EQ(expected.status, 0u);
            ASSERT_EQ(expected.image.size(),
                      size_t{p.OutputWindow.width} * p.OutputWindow.height * (type == 4 ? 3 : 1));
            EXPECT_EQ(sink.StripBytes(), expected.stripBytes);
            EXPECT_TRUE(sink.Joined() == expected.image) << "the reference develop's bytes";
        }
    }
}

}  // namespace
