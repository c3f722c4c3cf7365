// The family-2 develop pipeline inside the SDK core, its parameters set as the image sets them:
// renders of both variants against the reference develop over buffers, turns, sub-samplings and
// types on several thread counts, progress, the kept tables, balance modes, the neutral gains,
// clicks and thumbnails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/WorkerPool.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkPipelineV23.h"
#include "raw_image/pipeline/ToneSettings.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/MosaicPattern.h"
#include "sim/rawgen/SynthMosaic.h"
#include "tests/support/camera_sdk/ProgressProbe.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/raw_image/MemoryFileImage.h"
#include "tests/support/raw_image/RefModels.h"

using namespace TethrixSdk;

namespace {

using Bytes = std::vector<uint8_t>;
using Table = std::vector<uint16_t>;

constexpr uint32_t kWidth = 72;
constexpr uint32_t kHeight = 56;
constexpr uint32_t kLead = 40;

// Knots joined by straight lines over `length` entries.
Table Knots(size_t length, std::vector<std::pair<int, int>> knots)
{
    Table t(length);
    for (size_t k = 0; k + 1 < knots.size(); ++k) {
        const auto [x0, y0] = knots[k];
        const auto [x1, y1] = knots[k + 1];
        for (int x = x0; x <= x1 && x < static_cast<int>(length); ++x)
            t[static_cast<size_t>(x)] = static_cast<uint16_t>(y0 + (y1 - y0) * (x - x0) / std::max(x1 - x0, 1));
    }
    return t;
}

std::array<int32_t, 18> Diagonal(int32_t a, int32_t b, int32_t c)
{
    std::array<int32_t, 18> m{};
    for (int i = 0; i < 9; ++i) m[static_cast<size_t>(2 * i + 1)] = 4096;
    m[0] = a;
    m[8] = b;
    m[16] = c;
    m[2] = 200;  // a little colour mixing, so the matrices are not just scales
    m[10] = -150;
    return m;
}

// What one render is made of: the raster, the parameters of the model and the pipeline's.
struct Scene {
    refmodels::V23Raster raster;
    refmodels::V23Params params;
    ToneSettings tone;
    Bytes file;
};

Scene MakeScene(bool variantB, uint64_t seed)
{
    Scene s;
    rawgen::SceneSpec scene;
    scene.width = kWidth;
    scene.height = kHeight;
    scene.noise = 40;
    const rawgen::Mosaic mosaic = rawgen::SynthMosaic::Make(scene, seed);
    s.raster.width = kWidth;
    s.raster.height = kHeight;
    s.raster.lead.assign(kLead, 0x5A);
    for (int16_t v : mosaic.samples)
        s.raster.samples.push_back(static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 4095) >> 4));
    s.file = s.raster.lead;
    for (uint16_t code : s.raster.samples) {
        s.file.push_back(static_cast<uint8_t>(code));
        s.file.push_back(static_cast<uint8_t>(code >> 8));
    }
    refmodels::V23Params& p = s.params;
    p.variantB = variantB;
    p.model = variantB ? 13 : 18;
    for (uint32_t code = 0; code < 256; ++code) p.compand.push_back(static_cast<uint16_t>(code * 16));
    p.mosaicTone = Knots(4096, {{0, 0}, {1152, 288}, {2048, 649}, {3072, 1642}, {4095, 4095}});
    p.mosaicTone2 = Knots(4096, {{0, 0}, {284, 1136}, {1024, 2551}, {4095, 4081}});
    for (int i = 0; i < 4096; ++i)
        p.encode.push_back(static_cast<uint16_t>(std::floor(1000.0 * std::log10(i + 1.0) + 0.5)));
    for (int j = 0; j < 3613; ++j)
        p.decode.push_back(static_cast<uint16_t>(std::floor(std::pow(10.0, j / 1000.0) + 0.5) - 1));
    p.outputTone = Knots(4096, {{0, 0}, {256, 900}, {1024, 2300}, {4095, 4095}});
    p.colourOutput = Knots(4096, {{0, 0}, {64, 5491}, {1024, 30662}, {4095, 65535}});
    p.whiteBalance = {900, 1000, 1200};
    p.noise = {Table(4096, 30), Table(4096, 20), Table(4096, 30)};
    p.flatThreshold = 120;
    p.thresholdH = 640;
    p.thresholdV = 512;
    int32_t gain = 0, start = 0, knee = 0, limit = 0, end = 0;
    SharpenPresetValues preset{};
    EXPECT_EQ(sdk_status::kOk, SdkSharpenFilter::GetPreset(preset, gain, start, knee, limit, end, 18));
    std::copy(preset.begin(), preset.end(), p.sharpenPreset.begin());
    p.sharpenDivisor = preset[1];
    p.coring = {gain, start, knee, limit, end};
    p.colourA = Diagonal(4096, 4096, 4096);
    p.colourB = Diagonal(4300, 3900, 4200);
    p.windowX = 4;
    p.windowY = 4;
    p.windowWidth = kWidth - 8;
    p.windowHeight = kHeight - 8;
    s.tone.referenceOverride = 3000;
    s.tone.chromaOffset1 = 40;
    s.tone.chromaOffset2 = -30;
    s.tone.blackPoint = p.tone.blackPoint;
    s.tone.referenceLevel = p.tone.referenceLevel;
    s.tone.whitePoint = p.tone.whitePoint;
    p.tone.referenceOverride = s.tone.referenceOverride;
    p.tone.chromaOffset1 = s.tone.chromaOffset1;
    p.tone.chromaOffset2 = s.tone.chromaOffset2;
    return s;
}

RationalMatrix Matrix(const std::array<int32_t, 18>& m)
{
    RationalMatrix r{};
    std::copy(m.begin(), m.end(), r.begin());
    return r;
}

// A pipeline primed with the scene's parameters, as the image primes it.
struct Develop {
    explicit Develop(Scene& scene) : scene_(scene), image_(scene.file)
    {
        const refmodels::V23Params& p = scene.params;
        SdkPipelineV23& v = pipeline;
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::SourceImage>(&image_));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::MosaicData>(1));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::ModelCode>(p.model));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::RasterWidth>(kWidth));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::RasterHeight>(kHeight));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::RasterLeadBytes>(kLead));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::RasterDataBytes>(kWidth * kHeight * 2));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::StoredSampleBytes>(2));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::CompandTable>(p.compand));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::MosaicToneTable>(p.mosaicTone));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::MosaicToneTable2>(p.mosaicTone2));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::ToneEncodeTable>(p.encode));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::ToneDecodeTable>(p.decode));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::ColorLimit>(p.outputTone));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::ColorParamA>(p.colourOutput));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::ColorBlockA>(Matrix(p.colourA)));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::ColorBlockB>(Matrix(p.colourB)));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::WhiteBalance>(
                                       BalanceTriple{p.whiteBalance[0], p.whiteBalance[1], p.whiteBalance[2]}));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::ToneSettingsBlock>(&scene.tone));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::MosaicFlatThreshold>(p.flatThreshold));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::MosaicThresholdH>(p.thresholdH));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::MosaicThresholdV>(p.thresholdV));
        SharpenPresetRecord preset{};
        std::copy(p.sharpenPreset.begin(), p.sharpenPreset.end(), preset.begin());
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::SharpenPreset>(preset));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::SharpenAmount>(p.sharpenDivisor));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::SharpenParam2>(p.coring[0]));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::SharpenParam3>(p.coring[1]));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::SharpenParam4>(p.coring[2]));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::SharpenParam5>(p.coring[3]));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::SharpenParam6>(p.coring[4]));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::NoiseLevel>(static_cast<uint16_t>(p.noise[1].size())));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::NoiseParam1>(p.noise[0]));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::NoiseParam2>(p.noise[1]));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::NoiseParam3>(p.noise[2]));
        WhiteBalanceRecord balance{};
        balance.preset = p.balanceMode;
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::BalanceSettings>(balance));
        EXPECT_EQ(sdk_status::kOk, v.Set<PipelineParam::OutputWindow>(SdkRect16{
                                       static_cast<uint16_t>(p.windowX), static_cast<uint16_t>(p.windowY),
                                       static_cast<uint16_t>(p.windowWidth), static_cast<uint16_t>(p.windowHeight)}));
    }

    SdkStatus Render(int32_t type, int32_t rotation, uint16_t subSample, uint32_t bufferBytes, Bytes& out,
                     std::vector<uint32_t>& stripBytes, ProgressProbe* probe = nullptr)
    {
        EXPECT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::OutputType>(type));
        EXPECT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::Rotation>(static_cast<float>(rotation)));
        EXPECT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::SubSample>(subSample));
        EXPECT_EQ(sdk_status::kOk, pipeline.Set<PipelineParam::PadBytes>(static_cast<uint8_t>(scene_.params.pad)));
        StripSink sink(bufferBytes, scene_.params.padFill);
        SdkImageBuffer buffer = sink.Record();
        DCProgressRecord progress{};
        if (probe != nullptr) progress = probe->Record();
        const SdkStatus status = pipeline.RenderImage(&buffer, probe != nullptr ? &progress : nullptr);
        out = sink.Joined();
        stripBytes = sink.StripBytes();
        return status;
    }

    Scene& scene_;
    MemoryFileImage image_;
    SdkPipelineV23 pipeline;
};

uint32_t WholeOutput(int32_t type, uint16_t subSample, int32_t pad)
{
    static const int32_t bytes[15] = {2, 0, 1, 2, 3, 4, 6, 8, 3, 4, 6, 8, 3, 6, 6};
    return ((kWidth - 8) / subSample * bytes[type] + pad) * ((kHeight - 8) / subSample);
}

TEST(DevelopV23, BothVariantsAgainstTheReferenceDevelop)
{
    struct Render {
        int32_t type;
        int32_t rotation;
        uint16_t subSample;
    };
    std::vector<Render> renders;
    for (int32_t rotation : {0, 90, 180, 270}) renders.push_back({4, rotation, 1});
    for (int32_t type : {0, 2, 3, 6, 8, 12, 14}) renders.push_back({type, 0, 1});
    for (int32_t type : {0, 4, 13}) renders.push_back({type, 90, 2});
    int rendered = 0;
    for (bool variantB : {false, true}) {
        Scene scene = MakeScene(variantB, variantB ? 7 : 3);
        scene.params.pad = 3;
        Develop develop(scene);
        for (const Render& r : renders) {
            const uint32_t whole = WholeOutput(r.type, r.subSample, scene.params.pad);
            for (uint32_t buffer : {whole, whole / 3, whole / 7}) {
                SCOPED_TRACE(testing::Message() << (variantB ? "B" : "A") << " type " << r.type << " rotation "
                                                << r.rotation << " sub-sample " << r.subSample << " buffer " << buffer);
                refmodels::V23Params params = scene.params;
                params.outputType = r.type;
                params.subSample = r.subSample;
                const refmodels::DevelopResult expected =
                    refmodels::RefDevelopV23(scene.raster, params, buffer, r.rotation);
                Bytes out;
                std::vector<uint32_t> strips;
                const SdkStatus status = develop.Render(r.type, r.rotation, r.subSample, buffer, out, strips);
                ASSERT_EQ(status, expected.status);
                EXPECT_EQ(strips, expected.stripBytes);
                ASSERT_EQ(out.size(), expected.image.size());
                EXPECT_TRUE(out == expected.image);
                rendered += status == 0 && !out.empty() ? 1 : 0;
            }
        }
    }
    // Most buffers hold enough rows for a strip; those that do not fail alike.
    EXPECT_GT(rendered, 60);
}

TEST(DevelopV23, EveryThreadCountGivesTheSameBytes)
{
    for (bool variantB : {false, true}) {
        Scene scene = MakeScene(variantB, 11);
        Bytes first;
        for (uint32_t threads : {1u, 2u, 3u, 8u}) {
            Platform::WorkerPool pool(threads);
            Develop develop(scene);
            develop.pipeline.SetExecution({&pool, nullptr});
            Bytes out;
            std::vector<uint32_t> strips;
            ASSERT_EQ(develop.Render(4, 0, 1, WholeOutput(4, 1, 0) / 5, out, strips), 0u);
            if (first.empty()) first = out;
            EXPECT_TRUE(out == first) << (variantB ? "B, " : "A, ") << threads << " threads";
        }
    }
}

TEST(DevelopV23, ProgressTablesKeptAndBalanceModes)
{
    Scene scene = MakeScene(false, 5);
    Develop develop(scene);
    Bytes out;
    std::vector<uint32_t> strips;
    ProgressProbe single;
    ASSERT_EQ(develop.Render(4, 0, 1, WholeOutput(4, 1, 0), out, strips, &single), 0u);
    ASSERT_FALSE(single.Reports().empty());
    // The start, seven stages of variant A, and the end at 100 % whatever the stages counted.
    ASSERT_EQ(single.Reports().size(), 9u);
    EXPECT_EQ(single.Reports()[7].state, 1);
    EXPECT_EQ(single.Reports().back().state, 2);
    EXPECT_EQ(single.Reports().back().percent, 100);
    // Unchanged settings: neither balance tables nor tone curve are built again.
    const uint32_t builds = develop.pipeline.BalanceBuildCount(), curves = develop.pipeline.CurveBuildCount();
    ASSERT_EQ(develop.Render(4, 0, 1, WholeOutput(4, 1, 0) / 4, out, strips), 0u);
    EXPECT_EQ(develop.pipeline.BalanceBuildCount(), builds);
    EXPECT_EQ(develop.pipeline.CurveBuildCount(), curves);
    // Marked dirty, they are.
    scene.tone.curveDirty = scene.tone.renderBalanceDirty = 1;
    ASSERT_EQ(develop.Render(4, 0, 1, WholeOutput(4, 1, 0) / 4, out, strips), 0u);
    EXPECT_EQ(develop.pipeline.BalanceBuildCount(), builds + 1);
    EXPECT_EQ(develop.pipeline.CurveBuildCount(), curves + 1);

    // Balance mode 5 takes the reference override, above the level: still the reference's bytes.
    WhiteBalanceRecord mode5{};
    mode5.preset = 5;
    ASSERT_EQ(sdk_status::kOk, develop.pipeline.Set<PipelineParam::BalanceSettings>(mode5));
    scene.params.balanceMode = 5;
    scene.tone.curveDirty = scene.tone.renderBalanceDirty = 1;
    scene.params.outputType = 4;
    const refmodels::DevelopResult expected =
        refmodels::RefDevelopV23(scene.raster, scene.params, WholeOutput(4, 1, 0), 0);
    ASSERT_EQ(develop.Render(4, 0, 1, WholeOutput(4, 1, 0), out, strips), expected.status);
    EXPECT_TRUE(out == expected.image);
    std::vector<uint16_t> curve;
    ASSERT_EQ(refmodels::RefComposeToneCurve(scene.params, curve), 0u);
    EXPECT_TRUE(std::equal(curve.begin(), curve.end(), develop.pipeline.ComposedCurve().begin()));

    // A stop at the third report: only the strips before it were delivered.
    ProgressProbe stop;
    stop.StopAt(3);
    EXPECT_EQ(develop.Render(4, 0, 1, WholeOutput(4, 1, 0) / 4, out, strips, &stop), 0x4205u);
    EXPECT_EQ(strips.size(), 2u);
}

TEST(DevelopV23, NeutralGainsAndTheirFailures)
{
    Scene scene = MakeScene(false, 1);
    Develop develop(scene);
    double gains[3] = {}, expected[3] = {};
    // Model 18 outside balance mode 5: the largest neutral value over each.
    ASSERT_EQ(develop.pipeline.ComputeNeutralGains(900, 1000, 1200, gains), 0u);
    EXPECT_DOUBLE_EQ(gains[0], 1200.0 / 900.0);
    EXPECT_DOUBLE_EQ(gains[2], 1.0);
    EXPECT_EQ(develop.pipeline.ComputeNeutralGains(0, 1000, 1200, gains), 0x6F1Au);
    // Other models through the tone scale, as the reference computes them.
    ASSERT_EQ(sdk_status::kOk, develop.pipeline.Set<PipelineParam::ModelCode>(13));
    scene.params.model = 13;
    ASSERT_EQ(develop.pipeline.ComputeNeutralGains(900, 1000, 1200, gains), 0u);
    ASSERT_EQ(refmodels::RefNeutralGains(scene.params, expected), 0u);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(gains[k], expected[k]);
    // The tone neutral and the neutral of a pick stay inside the 12-bit range.
    ASSERT_EQ(sdk_status::kOk, develop.pipeline.Set<PipelineParam::BalanceMatrixA>(Matrix(Diagonal(4096, 4096, 4096))));
    ASSERT_EQ(sdk_status::kOk, develop.pipeline.Set<PipelineParam::BalanceMatrixB>(Matrix(Diagonal(4200, 4096, 3900))));
    double neutral[3] = {};
    EXPECT_EQ(develop.pipeline.ComputeToneNeutral(neutral), 0u);
    uint16_t picked[3] = {};
    EXPECT_EQ(develop.pipeline.NeutralFromPick(2000, 2500, 2300, picked), 0u);
    for (int k = 0; k < 3; ++k) EXPECT_LE(picked[k], 4095);
    const uint32_t zero[6][6] = {{1, 0, 1, 1, 1, 1}};
    EXPECT_EQ(develop.pipeline.ComputePresetBalance(0, zero, neutral), 0x600Eu);
}

TEST(DevelopV23, ClicksAndThumbnails)
{
    Scene scene = MakeScene(false, 9);
    // One code at the clip level in the rectangle (2, 2, 4, 4): 256 - 3.
    scene.raster.samples[3 * kWidth + 3] = 253;
    scene.file[kLead + 2 * (3 * kWidth + 3)] = 253;
    Develop develop(scene);
    uint16_t values[3] = {};
    EXPECT_EQ(develop.pipeline.MeasureClickBalance(SdkRect16{2, 2, 4, 4}, values, ClickContext{}), 0x6F05u);
    scene.file[kLead + 2 * (3 * kWidth + 3)] = 252;
    Develop lower(scene);
    ASSERT_EQ(lower.pipeline.MeasureClickBalance(SdkRect16{2, 2, 4, 4}, values, ClickContext{}), 0u);
    // The means of the cells' shifted codes through the mosaic tone table.
    std::vector<int16_t> shifted;
    for (uint32_t y = 2; y < 6; ++y)
        for (uint32_t x = 2; x < 6; ++x)
            shifted.push_back(
                static_cast<int16_t>((y == 3 && x == 3 ? 252 : scene.raster.samples[y * kWidth + x]) << 4));
    const std::array<double, 3> means = refmodels::RefMeanCfaRect(shifted, 4, 4, 0, 4);
    for (int k = 0; k < 3; ++k) {
        const double m = means[static_cast<size_t>(k)];
        const auto i = static_cast<size_t>(m);
        const double mapped =
            scene.params.mosaicTone[i] + (m - i) * (scene.params.mosaicTone[i + 1] - scene.params.mosaicTone[i]);
        EXPECT_EQ(values[k], static_cast<uint16_t>(mapped + 0.5)) << k;
    }

    // The stored thumbnail: through the balance tables, the tone curve and the colour stage.
    const Bytes rgb = rawgen::RgbThumbnail(8, 6);
    Bytes file = scene.file;
    const auto offset = static_cast<uint32_t>(file.size());
    file.insert(file.end(), rgb.begin(), rgb.end());
    Scene withThumbnail = scene;
    withThumbnail.file = file;
    Develop thumb(withThumbnail);
    ASSERT_EQ(sdk_status::kOk, thumb.pipeline.Set<PipelineParam::ThumbnailComponents>(
                                   ThumbnailComponentsRecord{0, 0, offset, 8 * 6 * 3, 0, 0, 8, 6}));
    ASSERT_EQ(sdk_status::kOk, thumb.pipeline.Set<PipelineParam::OutputType>(4));
    Bytes out(8 * 6 * 3, 0xAA);
    ASSERT_EQ(thumb.pipeline.RenderThumbnail(out.data()), 0u);
    EXPECT_NE(out, Bytes(8 * 6 * 3, 0xAA));
    // Without colour data the second plane goes to every component.
    ASSERT_EQ(sdk_status::kOk, thumb.pipeline.Set<PipelineParam::MosaicData>(0));
    ASSERT_EQ(thumb.pipeline.RenderThumbnail(out.data()), 0u);
    for (size_t i = 0; i < out.size(); i += 3) {
        EXPECT_EQ(out[i], out[i + 1]);
        EXPECT_EQ(out[i + 2], out[i + 1]);
    }
    // A size its bytes cannot hold.
    ASSERT_EQ(sdk_status::kOk, thumb.pipeline.Set<PipelineParam::ThumbnailComponents>(
                                   ThumbnailComponentsRecord{0, 0, offset, 8 * 6 * 3, 0, 0, 9, 6}));
    EXPECT_EQ(thumb.pipeline.RenderThumbnail(out.data()), 0x6811u);
    ASSERT_EQ(sdk_status::kOk, thumb.pipeline.Set<PipelineParam::OutputType>(0));
    ASSERT_EQ(sdk_status::kOk, thumb.pipeline.Set<PipelineParam::ThumbnailComponents>(
                                   ThumbnailComponentsRecord{0, 0, offset, 8 * 6 * 3, 0, 0, 8, 6}));
    EXPECT_EQ(thumb.pipeline.RenderThumbnail(out.data()), 0x4113u);
}

TEST(DevelopV23, ModeTableAndFormats)
{
    SdkPipelineV23 pipeline;
    DevelopModesB modes;
    for (int32_t type = 0; type <= 16; ++type) {
        const bool known = type == 0 || (type >= 4 && type <= 14);
        EXPECT_EQ(pipeline.ChooseDevelopModesB(type, 1, 2, 0, 0, modes), known ? 0u : 0x4113u) << type;
        int32_t bytes = 0, channels = 0;
        EXPECT_EQ(pipeline.GetOutputFormat(type, bytes, channels), type == 1 || type > 14 ? 0x4113u : 0u) << type;
    }
    ASSERT_EQ(sdk_status::kOk, pipeline.ChooseDevelopModesB(0, 1, 2, 0, 5, modes));
    EXPECT_EQ(modes.passThrough, 1);
    EXPECT_EQ(modes.raw, 1);
    EXPECT_EQ(modes.shift, 2);
    ASSERT_EQ(sdk_status::kOk, pipeline.ChooseDevelopModesB(8, 1, 2, 0, 5, modes));
    EXPECT_EQ(modes.noise, 1);
    EXPECT_EQ(modes.colour, 3);
    ASSERT_EQ(sdk_status::kOk, pipeline.ChooseDevelopModesB(13, 1, 2, 0, 0, modes));
    EXPECT_EQ(modes.noise, 2);
    EXPECT_EQ(modes.ramp, 0);
}

}  // namespace
