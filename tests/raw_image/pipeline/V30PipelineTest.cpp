// The V30 pipeline: its window copy with zero pads, strip rectangles and buffer sizes with every
// margin, the column-defect rules, the wide click calibration, and whole renders against the
// reference model over buffers, rotations, output types, sub-sampling and windows at the raster's
// edge, the same bytes on pools of 1, 2, 3 and 8 threads, and its progress steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/WorkerPool.h"
#include "raw_image/pipeline/ColumnDefectCorrection.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/Pcg32.h"
#include "sim/rawgen/SynthMosaic.h"
#include "tests/support/camera_sdk/ProgressProbe.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/WorkerPools.h"
#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/V30Pipeline.h"
#include "tests/support/raw_image/V30Scene.h"

using namespace TethrixSdk;

namespace {

using refmodels::Plane;
using refmodels::V30Defect;
using refmodels::V30Params;

using testsupport::Pool;

using v30::Everything;
using v30::Scene;

uint32_t RowBytes(const V30Params& p, int32_t rotation)
{
    static const int32_t kBytes[21] = {2, 0, 1, 2, 3, 4, 6, 8, 3, 4, 6, 8, 3, 6, 6, 1, 2, 4, 8, 3, 6};
    const bool upright = rotation == 0 || rotation == 180;
    return static_cast<uint32_t>((upright ? p.windowWidth : p.windowHeight) / p.subSample * kBytes[p.outputType] +
                                 p.pad);
}

struct Rendered {
    SdkStatus status = sdk_status::kOk;
    std::vector<uint8_t> image;
    std::vector<uint32_t> stripBytes;
};

Rendered Render(const refmodels::V21Raster& raster, const V30Params& p, uint32_t bytes, int32_t rotation,
                uint32_t threads, DCProgressRecord* progress = nullptr, uint32_t bandSamples = 0)
{
    v30::Setup setup(raster, p);
    setup.pipeline->SetExecution({&Pool(threads), nullptr, bandSamples});
    EXPECT_EQ(sdk_status::kOk, setup.pipeline->Set<PipelineParam::Rotation>(static_cast<float>(rotation)));
    StripSink sink(bytes, p.padFill, true);
    SdkImageBuffer record = sink.Record();
    Rendered out;
    out.status = setup.pipeline->RenderImage(&record, progress);
    out.image = sink.Joined();
    out.stripBytes = sink.StripBytes();
    return out;
}

void ExpectModel(const refmodels::V21Raster& raster, const V30Params& p, uint32_t bytes, int32_t rotation,
                 uint32_t bandSamples = 0)
{
    const refmodels::DevelopResult expected = refmodels::RefDevelopV30(raster, p, bytes, rotation);
    const Rendered got = Render(raster, p, bytes, rotation, 2, nullptr, bandSamples);
    ASSERT_EQ(got.status, expected.status);
    EXPECT_EQ(got.stripBytes, expected.stripBytes);
    EXPECT_TRUE(got.image == expected.image);
}

TEST(V30Pipeline, CopyRegionClippedPadsWithZerosOutsideTheRaster)
{
    const refmodels::V21Raster raster = Scene(20, 12, 1);
    v30::Setup setup(raster, Everything(raster, 4));
    SdkPipelineV30& p = *setup.pipeline;
    RegionClip clip;
    std::vector<int16_t> strip(10 * 8, 0x5A5A);
    EXPECT_EQ(p.CopyRegionClipped(0, 0, 10, 8, strip.data(), 2, 64, clip), 0u) << "no raster yet: nothing";
    EXPECT_EQ(strip[0], 0x5A5A);
    ASSERT_EQ(p.LoadRawData(nullptr, 0, nullptr, 2), 0u);
    ASSERT_EQ(p.DecodeRaster(0, 1, 1, 0), 0u);

    struct Case {
        int32_t x, y, w, h;
        RegionClip pads;
    };
    // clang-format off
    const Case cases[] = {
        {4, 2, 10, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-3, 0, 10, 8, {0, 0, 0, 0, 0, 0, 3, 0, 0, 0}},
        {14, -2, 10, 8, {0, 0, 0, 0, 2, 0, 0, 4, 0, 0}},
        {0, 8, 10, 8, {0, 0, 0, 0, 0, 4, 0, 0, 0, 0}},
        {-12, -10, 10, 8, {0, 0, 0, 0, 8, 0, 10, 0, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "window " << c.x << ", " << c.y);
        std::vector<int16_t> out(static_cast<size_t>(c.w * c.h), 0x5A5A);
        clip = RegionClip{};
        ASSERT_EQ(p.CopyRegionClipped(c.x, c.y, c.w, c.h, out.data(), 2, 64, clip), 0u);
        EXPECT_EQ(clip.top, c.pads.top);
        EXPECT_EQ(clip.bottom, c.pads.bottom);
        EXPECT_EQ(clip.left, c.pads.left);
        EXPECT_EQ(clip.right, c.pads.right);
        for (int32_t r = 0; r < c.h; ++r)
            for (int32_t k = 0; k < c.w; ++k) {
                const int32_t row = c.y + r, column = c.x + k;
                const bool inside = row >= 0 && row < 12 && column >= 0 && column < 20;
                const int16_t expected =
                    inside ? static_cast<int16_t>(raster.samples[static_cast<size_t>(row * 20 + column)]) : 0;
                ASSERT_EQ(out[static_cast<size_t>(r * c.w + k)], expected) << r << ", " << k;
            }
    }
}

TEST(V30Pipeline, StripRectanglesCarryEveryMargin)
{
    SdkPipelineV30 p;
    StripPlan plan{4, 4, 20, 60, 3, 8, 60};
    RegionClip clip;
    clip.overlapRows = clip.overlapColumns = 2;
    clip.chromaRows = clip.chromaColumns = 10;
    StripBufferSizes sizes;
    ASSERT_EQ(p.GetStripBufferSizesEx(sizes, plan, clip, 1, 2), 0u);
    EXPECT_EQ(clip.totalColumnMargin, 16);
    EXPECT_EQ(clip.totalRowMargin, 16);
    EXPECT_EQ(sizes.rawStrip, uint64_t{(60 + 32) * (20 + 32) * 2});
    StripRect rect;
    ASSERT_EQ(p.GetStripSourceRect(0, plan, 4, 4, 60, 48, rect, 180, clip), 0u);
    EXPECT_EQ(rect.x, -12);
    EXPECT_EQ(rect.y, 4 + 2 * 20 - 16);
    EXPECT_EQ(rect.height, 8 + 32) << "the last strip comes first at 180";
    ASSERT_EQ(p.GetStripSourceRect(1, plan, 4, 4, 60, 48, rect, 90, clip), 0u);
    EXPECT_EQ(rect.x, 4 + 60 - 16);
    EXPECT_EQ(rect.width, 60 + 32);
    EXPECT_EQ(p.GetStripSourceRect(0, plan, 4, 4, 60, 48, rect, 45, clip), 0x4308u);
}

// A rows x width strip of one value, or of seeded noise.
Plane Flat(int32_t width, int32_t rows, int16_t value) { return Plane(static_cast<size_t>(width * rows), value); }

Plane Noise(int32_t width, int32_t rows, uint64_t seed)
{
    rawgen::Pcg32 random(seed);
    Plane plane(static_cast<size_t>(width * rows));
    for (int16_t& v : plane) v = static_cast<int16_t>(random.Between(0, 4095));
    return plane;
}

std::vector<ColumnDefectEntry> Entries(const std::vector<V30Defect>& defects)
{
    std::vector<ColumnDefectEntry> entries;
    for (const V30Defect& d : defects) {
        ColumnDefectEntry e{};
        e.kind = d.kind;
        e.level = d.level;
        e.column = d.column;
        entries.push_back(e);
    }
    return entries;
}

void Correct(Plane& strip, int32_t width, int32_t rows, int32_t x, bool mosaic, const std::vector<V30Defect>& defects,
             int32_t levelLimit, const std::array<int32_t, 5>& l)
{
    const std::vector<ColumnDefectEntry> entries = Entries(defects);
    ColumnDefectCorrection::Correct(strip.data(), x, width, rows, mosaic, static_cast<int32_t>(entries.size()),
                                    levelLimit, entries.data(), {l[0], l[1], l[2], l[3], l[4]});
}

TEST(V30Pipeline, DefectRules)
{
    const std::array<int32_t, 5> limits{250, 350, 550, 200, 50};
    const std::array<int32_t, 5> steep{0, 0, 0, 0, 0};
    // Pairs: each column finds its partner on the correct side.
    const std::vector<ColumnDefectEntry> pair =
        Entries({{1, 0, 100}, {1, 0, 101}, {1, 0, 140}, {2, 0, 141}, {1, 4, 139}});
    int32_t side = -1;
    EXPECT_TRUE(ColumnDefectCorrection::FindAdjacentDefect(5, 0, 3, pair.data(), side));
    EXPECT_EQ(side, 1) << "100: partner on the right";
    EXPECT_TRUE(ColumnDefectCorrection::FindAdjacentDefect(5, 1, 3, pair.data(), side));
    EXPECT_EQ(side, 0) << "101: partner on the left";
    side = 7;
    EXPECT_FALSE(ColumnDefectCorrection::FindAdjacentDefect(5, 2, 3, pair.data(), side))
        << "another kind and a level above the limit make no pair";
    EXPECT_EQ(side, 7);

    struct Case {
        const char* name;
        bool mosaic;
        std::vector<V30Defect> defects;
        std::array<int32_t, 5> limits;
        bool flat;
    };
    const Case cases[] = {
        {"flat single, mosaic", true, {{1, 0, 10}}, limits, true},
        {"flat pair, mosaic", true, {{1, 0, 10}, {1, 0, 11}}, steep, true},
        {"flat single, one plane", false, {{1, 0, 9}}, steep, true},
        {"flat odd column, detail rules", true, {{1, 0, 13}}, steep, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plane strip = Flat(24, 12, 1234);
        Correct(strip, 24, 12, 0, c.mosaic, c.defects, 3, c.limits);
        EXPECT_EQ(strip, Flat(24, 12, 1234)) << "every rule gives a flat area back";
    }

    // Which columns change: level limit and kind filter, columns too near the edge.
    struct Touch {
        const char* name;
        std::vector<V30Defect> defects;
        std::vector<int32_t> changed;
    };
    const Touch touches[] = {
        {"kind 1 within the level limit", {{1, 3, 10}}, {10}},
        {"level above the limit", {{1, 4, 10}}, {}},
        {"another kind", {{2, 0, 10}}, {}},
        {"edge columns 1 and w - 1, and w - 2", {{1, 0, 1}, {1, 0, 23}, {1, 0, 22}}, {}},
        {"pair at 2 and 3: room on both far sides", {{1, 0, 2}, {1, 0, 3}}, {2, 3}},
        {"pair at 1 and 2: only the colour sites of 2", {{1, 0, 1}, {1, 0, 2}}, {2}},
        {"pair at 21 and 22: only the colour sites of 21", {{1, 0, 21}, {1, 0, 22}}, {21}},
        {"first column of the strip is raster column x", {{1, 0, 110}}, {10}},
    };
    for (const Touch& t : touches) {
        SCOPED_TRACE(t.name);
        const int32_t x = t.defects.front().column >= 100 ? 100 : 0;
        const Plane before = Noise(24, 12, 3);
        Plane strip = before;
        Correct(strip, 24, 12, x, true, t.defects, 3, limits);
        std::vector<int32_t> changed;
        for (int32_t c = 0; c < 24; ++c)
            for (int32_t r = 0; r < 12; ++r)
                if (strip[static_cast<size_t>(r * 24 + c)] != before[static_cast<size_t>(r * 24 + c)]) {
                    changed.push_back(c);
                    break;
                }
        EXPECT_EQ(changed, t.changed);
        Plane model = before;
        refmodels::RefCorrectColumnDefects(model, 24, 12, x, true, t.defects, 3, limits);
        EXPECT_EQ(strip, model);
    }
}

TEST(V30Pipeline, DefectRulesAgreeWithTheModelOnSeededStrips)
{
    const std::vector<V30Defect> defects = {{1, 0, 5},  {1, 1, 12}, {1, 0, 13}, {1, 2, 20},
                                            {1, 0, 29}, {1, 0, 30}, {1, 0, 40}};
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        for (bool mosaic : {true, false}) {
            for (int32_t rows : {12, 13}) {
                SCOPED_TRACE(::testing::Message() << "seed " << seed << " mosaic " << mosaic << " rows " << rows);
                const std::array<int32_t, 5> limits{static_cast<int32_t>(seed * 40), 350, 550,
                                                    static_cast<int32_t>(seed * 30), static_cast<int32_t>(seed * 5)};
                Plane strip = Noise(44, rows, seed);
                for (int32_t r = 0; r < rows; ++r)
                    for (int32_t c : {12, 13, 29, 30})
                        strip[static_cast<size_t>(r * 44 + c)] = static_cast<int16_t>(seed % 2 ? 4095 : 0);
                Plane model = strip;
                Correct(strip, 44, rows, 0, mosaic, defects, 1, limits);
                refmodels::RefCorrectColumnDefects(model, 44, rows, 0, mosaic, defects, 1, limits);
                ASSERT_EQ(strip, model);
            }
        }
    }
}

TEST(V30Pipeline, RendersAsTheModelDoes)
{
    const refmodels::V21Raster raster = Scene(96, 72, 11);
    for (int32_t type : {4, 0, 12}) {
        V30Params p = Everything(raster, type);
        for (int32_t rotation : {0, 90, 180, 270}) {
            for (uint32_t rows : {0u, 6u, 20u}) {
                const uint32_t bytes = rows == 0 ? RowBytes(p, rotation) * 100 : RowBytes(p, rotation) * rows;
                SCOPED_TRACE(::testing::Message() << "type " << type << " rotation " << rotation << " rows " << rows);
                ExpectModel(raster, p, bytes, rotation);
            }
        }
    }
}

TEST(V30Pipeline, RendersAsTheModelDoesAcrossSettings)
{
    const refmodels::V21Raster raster = Scene(80, 64, 12);
    struct Case {
        const char* name;
        void (*change)(V30Params&);
    };
    const Case cases[] = {
        {"sub-sampled by 2", [](V30Params& p) { p.subSample = 2; }},
        {"sub-sampled raw",
         [](V30Params& p) {
             p.subSample = 2, p.outputType = 0, p.windowX = p.windowY = 0, p.windowWidth = 80, p.windowHeight = 64;
         }},
        {"window at the raster's corner",
         [](V30Params& p) { p.windowX = p.windowY = 0, p.windowWidth = 72, p.windowHeight = 56; }},
        {"window two in from the edge",
         [](V30Params& p) { p.windowX = p.windowY = 2, p.windowWidth = 76, p.windowHeight = 60; }},
        {"window reaching the far edges",
         [](V30Params& p) { p.windowX = 8, p.windowY = 6, p.windowWidth = 72, p.windowHeight = 58; }},
        {"interpolator B, no chroma, pad bytes",
         [](V30Params& p) { p.flatThreshold = 100, p.chroma = false, p.pad = 3; }},
        {"no offsets or gains", [](V30Params& p) { p.rowOffsets.clear(), p.gains.clear(); }},
        {"single plane sharpened in mode 2", [](V30Params& p) { p.mosaic = false, p.outputType = 2; }},
        {"single plane, 16-bit grey", [](V30Params& p) { p.mosaic = false, p.outputType = 16, p.outputScale = 1.0f; }},
        {"shorter balance tables", [](V30Params& p) { p.balanceMax = 2047; }},
    };
    for (const Case& c : cases) {
        V30Params p = Everything(raster, 4);
        c.change(p);
        for (int32_t rotation : {0, 270}) {
            for (uint32_t rows : {0u, 8u}) {
                SCOPED_TRACE(::testing::Message() << c.name << " rotation " << rotation << " rows " << rows);
                const uint32_t bytes = rows == 0 ? RowBytes(p, rotation) * 100 : RowBytes(p, rotation) * rows;
                ExpectModel(raster, p, bytes, rotation);
            }
        }
    }
}

// Strips taller than a band render band by band in buffers of one band: bands of 24 output rows
// (and of 4, the least) start and end inside the strip, at its edges and at the raster's edges,
// in one-strip and several-strip renders, upright and turned.
TEST(V30Pipeline, TallStripsRenderBandByBandAsTheModelDoes)
{
    const refmodels::V21Raster raster = Scene(48, 176, 15);
    struct Case {
        const char* name;
        void (*change)(V30Params&);
    };
    const Case cases[] = {
        {"every stage", [](V30Params&) {}},
        {"raw output",
         [](V30Params& p) { p.outputType = 0, p.windowX = p.windowY = 0, p.windowWidth = 48, p.windowHeight = 176; }},
        {"window at the raster's corner",
         [](V30Params& p) { p.windowX = p.windowY = 0, p.windowWidth = 44, p.windowHeight = 170; }},
        {"interpolator B, no chroma, pad bytes",
         [](V30Params& p) { p.flatThreshold = 100, p.chroma = false, p.pad = 3; }},
        {"single plane sharpened in mode 2", [](V30Params& p) { p.mosaic = false, p.outputType = 2; }},
    };
    struct Cut {
        int32_t rotation;
        uint32_t rows;  // 0: one strip
        uint32_t bandSamples;
    };
    const Cut cuts[] = {{0, 0, 9000}, {270, 0, 9000}, {180, 100, 9000}};
    for (const Case& c : cases) {
        V30Params p = Everything(raster, 4);
        c.change(p);
        // Each setting once in one strip; the turns and several strips with every stage.
        for (const Cut& cut :
             &c == cases ? std::vector<Cut>(std::begin(cuts), std::end(cuts)) : std::vector<Cut>{cuts[0]}) {
            const uint32_t bytes = RowBytes(p, cut.rotation) * (cut.rows == 0 ? 400 : cut.rows);
            SCOPED_TRACE(::testing::Message() << c.name << " rotation " << cut.rotation << " rows " << cut.rows);
            ExpectModel(raster, p, bytes, cut.rotation, cut.bandSamples);
        }
    }
    ExpectModel(raster, Everything(raster, 4), RowBytes(Everything(raster, 4), 90) * 400, 90, 1);
}

// A tall strip's bands render at once on workers of their own: any pool, and bands of any height,
// give the model's bytes; progress is reported on the caller's thread only, as the bands finish in
// order, and a stop at any report ends the render with no strip delivered.
TEST(V30Pipeline, BandsSpreadOverThePoolGiveTheModelsBytesAndReportInOrder)
{
    const refmodels::V21Raster raster = Scene(48, 176, 17);
    const V30Params p = Everything(raster, 4);
    const uint32_t whole = RowBytes(p, 0) * 400;
    const refmodels::DevelopResult expected = refmodels::RefDevelopV30(raster, p, whole, 0);
    ASSERT_EQ(expected.status, 0u);
    // Many bands on a few threads and a few bands on many; the progress runs below take many on many.
    struct Spread {
        uint32_t bandSamples;
        uint32_t threads;
    };
    for (const Spread spread : {Spread{6000, 3}, Spread{9000, 8}}) {
        SCOPED_TRACE(::testing::Message() << spread.threads << " threads, band samples " << spread.bandSamples);
        const Rendered got = Render(raster, p, whole, 0, spread.threads, nullptr, spread.bandSamples);
        ASSERT_EQ(got.status, 0u);
        EXPECT_EQ(got.stripBytes, expected.stripBytes);
        EXPECT_TRUE(got.image == expected.image);
    }

    struct ThreadProbe {
        ProgressProbe probe;
        std::thread::id caller = std::this_thread::get_id();
        bool elsewhere = false;
        static int32_t Callback(int32_t state, int32_t percent, int32_t reserved, void* user)
        {
            auto* self = static_cast<ThreadProbe*>(user);
            if (std::this_thread::get_id() != self->caller) self->elsewhere = true;
            return ProgressProbe::Callback(state, percent, reserved, &self->probe);
        }
    };
    for (int32_t stop : {0, 5, 10}) {
        SCOPED_TRACE(::testing::Message() << "stop at report " << stop);
        ThreadProbe watch;
        if (stop > 0) watch.probe.StopAt(stop);
        DCProgressRecord record{};
        record.callback = &ThreadProbe::Callback;
        record.user = &watch;
        const Rendered got = Render(raster, p, whole, 0, 8, &record, 6000);
        EXPECT_FALSE(watch.elsewhere);
        if (stop == 0) {
            EXPECT_EQ(got.status, 0u);
            EXPECT_EQ(watch.probe.Steps(), 10u);
            EXPECT_EQ(got.stripBytes, expected.stripBytes);
            EXPECT_TRUE(got.image == expected.image);
        } else {
            EXPECT_EQ(got.status, 0x4205u);
            EXPECT_TRUE(got.stripBytes.empty());
        }
    }
}

// The workers' buffers stay with the pipeline from one render to the next: renders of other sizes,
// cuts and windows on one pipeline give the bytes a fresh pipeline gives, and the buffers kept after a
// render are taken again by the next.
TEST(V30Pipeline, BuffersKeptFromRenderToRenderChangeNoByte)
{
    const refmodels::V21Raster raster = Scene(48, 176, 16);
    V30Params p = Everything(raster, 4);
    v30::Setup setup(raster, p);
    setup.pipeline->SetExecution({&Pool(3), nullptr, 9000});
    struct Step {
        uint32_t rows;  // 0: one strip
        int32_t windowY;
        int32_t windowHeight;
    };
    const Step steps[] = {{0, 4, 168}, {40, 4, 168}, {0, 0, 100}, {12, 10, 150}, {0, 4, 168}};
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message()
                     << "rows " << step.rows << " window " << step.windowY << "+" << step.windowHeight);
        V30Params q = p;
        q.windowY = step.windowY;
        q.windowHeight = step.windowHeight;
        ASSERT_EQ(sdk_status::kOk, setup.pipeline->Set<PipelineParam::OutputWindow>(SdkRect16{
                                       static_cast<uint16_t>(q.windowX), static_cast<uint16_t>(q.windowY),
                                       static_cast<uint16_t>(q.windowWidth), static_cast<uint16_t>(q.windowHeight)}));
        const uint32_t bytes = RowBytes(q, 0) * (step.rows == 0 ? 400 : step.rows);
        StripSink sink(bytes, q.padFill, true);
        SdkImageBuffer record = sink.Record();
        ASSERT_EQ(setup.pipeline->RenderImage(&record, nullptr), 0u);
        EXPECT_GT(setup.pipeline->BufferCache().KeptBytes(), 0u);
        const Rendered fresh = Render(raster, q, bytes, 0, 3, nullptr, 9000);
        ASSERT_EQ(fresh.status, 0u);
        EXPECT_EQ(sink.StripBytes(), fresh.stripBytes);
        EXPECT_TRUE(sink.Joined() == fresh.image);
    }
}

TEST(V30Pipeline, EveryPoolGivesTheSameBytes)
{
    const refmodels::V21Raster raster = Scene(128, 96, 13);
    const V30Params p = Everything(raster, 4);
    for (uint32_t rows : {0u, 10u}) {
        const uint32_t bytes = rows == 0 ? RowBytes(p, 0) * 100 : RowBytes(p, 0) * rows;
        const Rendered one = Render(raster, p, bytes, 0, 1);
        ASSERT_EQ(one.status, 0u);
        for (uint32_t threads : {2u, 3u, 8u}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, rows " << rows);
            const Rendered many = Render(raster, p, bytes, 0, threads);
            EXPECT_EQ(many.stripBytes, one.stripBytes);
            EXPECT_TRUE(many.image == one.image);
        }
    }
}

TEST(V30Pipeline, ProgressStepsStopsAndMissingSettings)
{
    const refmodels::V21Raster raster = Scene(64, 48, 14);
    V30Params p = Everything(raster, 4);
    const uint32_t whole = RowBytes(p, 0) * 100;
    ProgressProbe probe;
    DCProgressRecord record = probe.Record();
    ASSERT_EQ(Render(raster, p, whole, 0, 2, &record).status, 0u);
    EXPECT_EQ(probe.Steps(), 10u) << "one strip";
    for (int32_t stop = 1; stop <= 10; ++stop) {
        ProgressProbe stopping;
        stopping.StopAt(stop);
        DCProgressRecord r = stopping.Record();
        const Rendered got = Render(raster, p, whole, 0, 2, &r);
        EXPECT_EQ(got.status, 0x4205u) << stop;
        EXPECT_TRUE(got.stripBytes.empty()) << stop;
    }

    v30::Setup setup(raster, p);
    ASSERT_EQ(sdk_status::kOk, setup.pipeline->Set<PipelineParam::ChromaSettingsBlock>(nullptr));
    StripSink sink(whole);
    SdkImageBuffer buffer = sink.Record();
    EXPECT_EQ(setup.pipeline->RenderImage(&buffer, nullptr), 0x410Du) << "no chroma settings";
}

TEST(V30Pipeline, SharpensOnTheAmountAloneWithATwelveBitCeiling)
{
    const refmodels::V21Raster raster = Scene(64, 48, 15);
    V30Params p = Everything(raster, 4);
    const uint32_t whole = RowBytes(p, 0) * 100;
    v30::Setup setup(raster, p);
    ASSERT_EQ(sdk_status::kOk, setup.pipeline->Set<PipelineParam::RenderWord>(0u));
    StripSink sharp(whole);
    SdkImageBuffer record = sharp.Record();
    ASSERT_EQ(setup.pipeline->RenderImage(&record, nullptr), 0u);
    p.sharpenAmount = 0;
    const Rendered plain = Render(raster, p, whole, 0, 1);
    ASSERT_EQ(plain.status, 0u);
    EXPECT_FALSE(sharp.Joined() == plain.image) << "sharpened though the render word is 0";
}

TEST(V30Pipeline, ClickCalibrationIsTheStripsCalibration)
{
    const refmodels::V21Raster raster = Scene(64, 48, 16);
    V30Params p = Everything(raster, 4);
    p.noise = {};
    p.defects.clear();
    v30::Setup setup(raster, p);
    const SdkRect16 rect{16, 10, 8, 6};
    Plane samples;
    for (int32_t r = 0; r < rect.height; ++r)
        for (int32_t c = 0; c < rect.width; ++c)
            samples.push_back(
                static_cast<int16_t>(raster.samples[static_cast<size_t>((rect.y + r) * 64 + rect.x + c)]));
    ASSERT_EQ(setup.pipeline->MeasureBalanceRect(rect, samples.data(), 8), 0u);
    // The model's develop of raw output (no balance) over a window of exactly that rectangle.
    V30Params raw = p;
    raw.outputType = 0;
    raw.windowX = rect.x, raw.windowY = rect.y, raw.windowWidth = rect.width, raw.windowHeight = rect.height;
    const refmodels::DevelopResult model = refmodels::RefDevelopV30(raster, raw, 1 << 20, 0);
    ASSERT_EQ(model.status, 0u);
    ASSERT_EQ(model.image.size(), samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i], static_cast<int16_t>(model.image[2 * i] | (model.image[2 * i + 1] << 8))) << i;
}

}  // namespace
