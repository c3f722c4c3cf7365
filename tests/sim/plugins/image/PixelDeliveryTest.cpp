// Pixel delivery of the simulated plug-ins: every level into any plane layout, the refusals,
// the develop model, progress and stopping, and two references read on two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "sim/simraw/SimChart.h"
#include "tests/sim/plugins/image/ImageSession.h"

namespace {

using imagetest::ImageSession;
using imagetest::Picture;
using imagetest::RgbBuffer;

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// A body without any gain: the stored samples come out as they are.
void NoBalance(simraw::SimRawAttributes& a) { a.AddInt16s(300, 17, {1000, 1000, 1000}); }

class PixelDelivery : public ::testing::Test {
protected:
    QLNXRef Image(const std::string& preset = "d1x_1824",
                  const std::function<void(simraw::SimRawAttributes&)>& change = NoBalance) {
        bytes_ = Picture(preset, kWidth, kHeight, change);
        return s.OverFile(imagetest::WriteFile(scratch_, preset + ".dcr", bytes_));
    }
    void SetFullRange(QLNXRef image, bool full) {
        const int32_t value = full ? 1 : 0;
        ASSERT_EQ(s.set(image, 1950, 1, 1, &value), 0);
    }

    ScratchFolder scratch_;
    std::vector<uint8_t> bytes_;
    ImageSession s;
    const simraw::RgbImage chart_ = simraw::SimChart::Render(kWidth, kHeight, 1);
};

TEST_F(PixelDelivery, EveryLevelComesIntoAPlainLayoutAtTwelveBitsOrFullRange) {
    const QLNXRef image = Image();
    struct Case {
        int32_t level;
        bool fullRange;
        simraw::RgbImage expected;
    };
    const int32_t thumb = simraw::SimRawWriter::ThumbnailFactor(kWidth, kHeight);
    const Case cases[] = {
        {0, false, chart_},
        {0, true, chart_},
        {1, false, simraw::SimChart::Reduce(chart_, 2)},
        {2, true, simraw::SimChart::Reduce(chart_, thumb)},
    };
    for (const auto& c : cases) {
        SetFullRange(image, c.fullRange);
        RgbBuffer out(c.expected.width, c.expected.height);
        QLNXPlaneLayout layout = out.Layout();
        ASSERT_EQ(s.rectangle(image, c.level, nullptr, &layout, nullptr, nullptr), 0) << c.level;
        const int shift = c.fullRange ? 4 : 0;
        for (int32_t y = 0; y < out.height; ++y)
            for (int32_t x = 0; x < out.width; ++x)
                for (int32_t ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(out.At(x, y, ch), c.expected.At(x, y, ch) << shift) << c.level << " " << x << "," << y;
    }
}

TEST_F(PixelDelivery, TheLayoutDecidesWhereSamplesGoAndHowManyAreWritten) {
    const QLNXRef image = Image();
    SetFullRange(image, false);
    const QLNXRect rect{5, 7, 20, 30};  // 15 rows, 23 columns
    struct Case {
        const char* name;
        std::function<void(QLNXPlaneLayout&, RgbBuffer&)> shape;
        // The sample expected at (x, y, channel) of the buffer; -1: untouched.
        std::function<int32_t(int32_t, int32_t, int32_t)> expect;
    };
    auto stored = [&](int32_t x, int32_t y, int32_t c) { return int32_t(chart_.At(rect.left + x, rect.top + y, c)); };
    const Case cases[] = {
        {"plain", [](QLNXPlaneLayout&, RgbBuffer&) {}, stored},
        {"turned half way by negative steps",
         [](QLNXPlaneLayout& l, RgbBuffer& b) {
             for (int p = 0; p < 3; ++p)
                 l.plane[p] = reinterpret_cast<uint8_t*>(b.samples.data()) +
                              (size_t(b.width) * size_t(b.height) - 1) * 6 + 2 * p;
             l.columnStep = -6;
             l.rowStep = -b.width * 6;
         },
         [&](int32_t x, int32_t y, int32_t c) { return stored(22 - x, 14 - y, c); }},
        {"a null plane is skipped", [](QLNXPlaneLayout& l, RgbBuffer&) { l.plane[1] = nullptr; },
         [&](int32_t x, int32_t y, int32_t c) { return c == 1 ? -1 : stored(x, y, c); }},
        {"kind 1 takes the first plane only", [](QLNXPlaneLayout& l, RgbBuffer&) { l.kind = 1; },
         [&](int32_t x, int32_t y, int32_t c) { return c == 0 ? stored(x, y, c) : -1; }},
        {"kind 4 takes three planes", [](QLNXPlaneLayout& l, RgbBuffer&) { l.kind = 4; }, stored},
        {"fewer layout rows and columns than the rectangle",
         [](QLNXPlaneLayout& l, RgbBuffer&) {
             l.rows = 10;
             l.columns = 12;
         },
         [&](int32_t x, int32_t y, int32_t c) { return x < 12 && y < 10 ? stored(x, y, c) : -1; }},
    };
    for (const auto& c : cases) {
        RgbBuffer out(23, 15);
        QLNXPlaneLayout layout = out.Layout();
        c.shape(layout, out);
        ASSERT_EQ(s.rectangle(image, 0, &rect, &layout, nullptr, nullptr), 0) << c.name;
        for (int32_t y = 0; y < out.height; ++y)
            for (int32_t x = 0; x < out.width; ++x)
                for (int32_t ch = 0; ch < 3; ++ch) {
                    const int32_t want = c.expect(x, y, ch);
                    ASSERT_EQ(out.At(x, y, ch), want < 0 ? 0xBEEF : want)
                        << c.name << " at " << x << "," << y << "," << ch;
                }
    }
}

TEST_F(PixelDelivery, RequestsOutsideTheLevelOrTheLayoutRulesAreRefused) {
    const QLNXRef image = Image("d1x_1824", [](simraw::SimRawAttributes& a) { a.AddInt32s(530, 2, {0, 2}); });
    RgbBuffer out(kWidth, kHeight);
    struct Case {
        const char* name;
        int32_t level;
        QLNXRect rect;
        bool withRect;
        std::function<void(QLNXPlaneLayout&)> shape;
    };
    const Case cases[] = {
        {"level 3", 3, {}, false, {}},
        {"level -1", -1, {}, false, {}},
        {"level 1 not offered", 1, {}, false, {}},
        {"bottom past the level", 0, {0, 0, kHeight + 1, 8}, true, {}},
        {"negative left", 0, {0, -1, 4, 8}, true, {}},
        {"no rows", 0, {4, 0, 4, 8}, true, {}},
        {"8 bits", 0, {}, false, [](QLNXPlaneLayout& l) { l.bitsPerSample = 8; }},
        {"kind 2", 0, {}, false, [](QLNXPlaneLayout& l) { l.kind = 2; }},
        {"negative rows", 0, {}, false, [](QLNXPlaneLayout& l) { l.rows = -1; }},
    };
    for (const auto& c : cases) {
        QLNXPlaneLayout layout = out.Layout();
        if (c.shape) c.shape(layout);
        EXPECT_EQ(s.rectangle(image, c.level, c.withRect ? &c.rect : nullptr, &layout, nullptr, nullptr),
                  QLNX_INVALID_VALUE)
            << c.name;
    }
    EXPECT_EQ(s.rectangle(image, 0, nullptr, nullptr, nullptr, nullptr), QLNX_INVALID_VALUE) << "no layout";
    EXPECT_EQ(s.rectangle(image + 1000, 0, nullptr, nullptr, nullptr, nullptr), QLNX_BAD_REF);
    EXPECT_TRUE(std::all_of(out.samples.begin(), out.samples.end(), [](uint16_t v) { return v == 0xBEEF; }));
}

// Gains in 16.16 fixed point, rounded, clipped at 4095: the arithmetic of the model itself.
int32_t Developed(int32_t stored, double gain) {
    const int64_t g = std::llround(gain * 65536.0);
    return int32_t(std::min<int64_t>((int64_t(stored) * g + 32768) >> 16, 4095));
}

TEST_F(PixelDelivery, TheDevelopModelAppliesBalanceLightingAndExposure) {
    struct Case {
        const char* name;
        std::function<void(ImageSession&, QLNXRef)> set;
        std::array<double, 3> gains;
    };
    const Case cases[] = {
        {"balance per mille",
         [](ImageSession& s, QLNXRef i) {
             const int16_t balance[3] = {2000, 1000, 500};
             ASSERT_EQ(s.set(i, 300, 17, 3, balance), 0);
         },
         {2.0, 1.0, 0.5}},
        {"lighting triple above 1000 per mille",
         [](ImageSession& s, QLNXRef i) {
             const int16_t lighting[3] = {100, 0, -100};
             ASSERT_EQ(s.set(i, 331, 9, 3, lighting), 0);
         },
         {1.1, 1.0, 0.9}},
        {"exposure in stops",
         [](ImageSession& s, QLNXRef i) {
             const float ev = 1.0f;
             ASSERT_EQ(s.set(i, 1800, 10, 1, &ev), 0);
         },
         {2.0, 2.0, 2.0}},
        {"a balance with a zero element is no balance",
         [](ImageSession& s, QLNXRef i) {
             const int16_t balance[3] = {0, 0, 0};
             ASSERT_EQ(s.set(i, 300, 17, 3, balance), 0);
         },
         {1.0, 1.0, 1.0}},
    };
    for (const auto& c : cases) {
        const QLNXRef image = Image();
        SetFullRange(image, false);
        c.set(s, image);
        RgbBuffer out(kWidth, kHeight);
        QLNXPlaneLayout layout = out.Layout();
        ASSERT_EQ(s.rectangle(image, 0, nullptr, &layout, nullptr, nullptr), 0) << c.name;
        for (int32_t y = 0; y < kHeight; y += 7)
            for (int32_t x = 0; x < kWidth; x += 5)
                for (int32_t ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(out.At(x, y, ch), Developed(chart_.At(x, y, ch), c.gains[size_t(ch)])) << c.name;
    }
}

TEST_F(PixelDelivery, TemperatureBodiesDevelopByKelvinAndMonochromeBodiesGiveThreeEqualPlanes) {
    // At 5500 K the temperature model is neutral.
    const QLNXRef zeta = Image("zeta_2048", [](simraw::SimRawAttributes& a) { a.AddInt16s(321, 17, {0, 5500, 0}); });
    SetFullRange(zeta, false);
    RgbBuffer out(kWidth, kHeight);
    QLNXPlaneLayout layout = out.Layout();
    ASSERT_EQ(s.rectangle(zeta, 0, nullptr, &layout, nullptr, nullptr), 0);
    EXPECT_EQ(out.At(40, 30, 0), chart_.At(40, 30, 0));
    const int16_t warm[3] = {0, 3000, 0};
    ASSERT_EQ(s.set(zeta, 321, 17, 3, warm), 0);
    ASSERT_EQ(s.rectangle(zeta, 0, nullptr, &layout, nullptr, nullptr), 0);
    EXPECT_LT(out.At(63, 0, 0), chart_.At(63, 0, 0)) << "light of 3000 K is red: red is taken down";
    EXPECT_GT(out.At(63, 0, 2), out.At(63, 0, 0));
    const int16_t none[3] = {0, 0, 0};
    ASSERT_EQ(s.set(zeta, 321, 17, 3, none), 0);
    ASSERT_EQ(s.rectangle(zeta, 0, nullptr, &layout, nullptr, nullptr), 0);
    EXPECT_EQ(out.At(50, 30, 0), chart_.At(50, 30, 0)) << "no temperature, no balance (300 is not asked)";
    EXPECT_EQ(out.At(50, 30, 2), chart_.At(50, 30, 2));
    // A balance the temperature cannot express (a click) is set as 300 instead: the last of the
    // two set governs.
    const int16_t clicked[3] = {2000, 1000, 500};
    ASSERT_EQ(s.set(zeta, 300, 17, 3, clicked), 0);
    ASSERT_EQ(s.rectangle(zeta, 0, nullptr, &layout, nullptr, nullptr), 0);
    EXPECT_EQ(out.At(50, 30, 0), Developed(chart_.At(50, 30, 0), 2.0)) << "the triple after the temperature";
    EXPECT_EQ(out.At(50, 30, 2), Developed(chart_.At(50, 30, 2), 0.5));
    ASSERT_EQ(s.set(zeta, 321, 17, 3, warm), 0);
    ASSERT_EQ(s.rectangle(zeta, 0, nullptr, &layout, nullptr, nullptr), 0);
    EXPECT_LT(out.At(63, 0, 0), chart_.At(63, 0, 0)) << "a temperature set again governs again";

    const QLNXRef mono = Image("d2mono_1889", {});
    SetFullRange(mono, true);
    ASSERT_EQ(s.rectangle(mono, 0, nullptr, &layout, nullptr, nullptr), 0);
    for (int32_t y = 0; y < kHeight; y += 3)
        for (int32_t x = 0; x < kWidth; x += 3) {
            ASSERT_EQ(out.At(x, y, 0), chart_.At(x, y, 1) << 4);
            ASSERT_EQ(out.At(x, y, 1), out.At(x, y, 0));
            ASSERT_EQ(out.At(x, y, 2), out.At(x, y, 0));
        }
}

TEST_F(PixelDelivery, LevelsShapeTheOutputWhileTheyAreOn) {
    const QLNXRef image = Image("zeta_2048", [](simraw::SimRawAttributes& a) { a.AddInt16s(321, 17, {0, 5500, 0}); });
    SetFullRange(image, false);
    const float levels[3] = {51.0f, 102.0f, 204.0f};
    ASSERT_EQ(s.set(image, 1957, 19, 3, levels), 0);
    RgbBuffer off(kWidth, kHeight), on(kWidth, kHeight);
    QLNXPlaneLayout layout = off.Layout();
    ASSERT_EQ(s.rectangle(image, 0, nullptr, &layout, nullptr, nullptr), 0);
    const int32_t one = 1;
    ASSERT_EQ(s.set(image, 1960, 1, 1, &one), 0);
    layout = on.Layout();
    ASSERT_EQ(s.rectangle(image, 0, nullptr, &layout, nullptr, nullptr), 0);
    EXPECT_EQ(off.samples, [&] {
        RgbBuffer plain(kWidth, kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    plain.samples[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)] = chart_.At(x, y, c);
        return plain.samples;
    }());
    // The ramp row: below the black point black, above the white point white, the middle grey at half.
    EXPECT_EQ(on.At(0, 0, 1), 0);
    EXPECT_EQ(on.At(kWidth - 1, 0, 1), 4095);
    for (int32_t x = 1; x < kWidth; ++x) EXPECT_GE(on.At(x, 0, 1), on.At(x - 1, 0, 1)) << "monotonic";
    const int32_t middle = int32_t(std::lround(102.0 / 255.0 * (kWidth - 1)));
    EXPECT_NEAR(on.At(middle, 0, 1), 2048, 150);
}

TEST_F(PixelDelivery, ProgressComesEverySixtyFourRowsAndAtTheEndAndAStopEndsWith527) {
    struct Recorder {
        std::vector<std::pair<int32_t, int32_t>> calls;
        int32_t stopAt = -1;
        static int32_t Report(void* user, int32_t total, int32_t done) {
            auto* r = static_cast<Recorder*>(user);
            r->calls.emplace_back(total, done);
            return done == r->stopAt ? 1 : 0;
        }
    };
    bytes_ = Picture("d1x_1824", 16, 200, NoBalance);
    const QLNXRef image = s.OverFile(imagetest::WriteFile(scratch_, "tall.dcr", bytes_));
    RgbBuffer out(16, 200);
    QLNXPlaneLayout layout = out.Layout();
    Recorder all;
    ASSERT_EQ(s.rectangle(image, 0, nullptr, &layout, &Recorder::Report, &all), 0);
    EXPECT_EQ(all.calls, (std::vector<std::pair<int32_t, int32_t>>{{200, 64}, {200, 128}, {200, 192}, {200, 200}}));

    RgbBuffer stopped(16, 200);
    layout = stopped.Layout();
    Recorder stop;
    stop.stopAt = 128;
    EXPECT_EQ(s.rectangle(image, 0, nullptr, &layout, &Recorder::Report, &stop), QLNX_STOPPED);
    EXPECT_NE(stopped.At(0, 127, 0), 0xBEEF);
    EXPECT_EQ(stopped.At(0, 128, 0), 0xBEEF) << "nothing after the stop";
}

// Two references to one file render the two halves on two threads at once, and together give
// the bytes of one call.
TEST_F(PixelDelivery, TwoReferencesRenderTheHalvesOnTwoThreadsAtOnce) {
    bytes_ = Picture("d1x_1824", kWidth, kHeight, NoBalance);
    const std::string path = imagetest::WriteFile(scratch_, "halves.dcr", bytes_);
    const QLNXRef first = s.OverFile(path), second = s.OverFile(path);
    RgbBuffer whole(kWidth, kHeight), split(kWidth, kHeight);
    QLNXPlaneLayout layout = whole.Layout();
    ASSERT_EQ(s.rectangle(first, 0, nullptr, &layout, nullptr, nullptr), 0);

    // Both calls wait at their entry until the other has arrived (the wait is only a guard).
    struct Gate {
        std::mutex mutex;
        std::condition_variable arrived;
        int32_t count = 0;
        static void Enter(void* user) {
            auto* g = static_cast<Gate*>(user);
            std::unique_lock<std::mutex> lock(g->mutex);
            ++g->count;
            g->arrived.notify_all();
            g->arrived.wait_for(lock, std::chrono::seconds(10), [g] { return g->count >= 2; });
        }
    } gate;
    s.sim.Reset();
    s.sim.OnCall("QLNXGetImageRectangle", 0, &Gate::Enter, &gate);
    QLNXPlaneLayout top = split.Layout(), bottom = split.Layout();
    top.rows = bottom.rows = kHeight / 2;
    for (int p = 0; p < 3; ++p) bottom.plane[p] = static_cast<uint8_t*>(bottom.plane[p]) + kHeight / 2 * top.rowStep;
    const QLNXRect topRect{0, 0, kHeight / 2, kWidth}, bottomRect{kHeight / 2, 0, kHeight, kWidth};
    std::atomic<QLNXStatus> other{-1};
    std::thread helper([&] { other = s.rectangle(second, 0, &bottomRect, &bottom, nullptr, nullptr); });
    const QLNXStatus mine = s.rectangle(first, 0, &topRect, &top, nullptr, nullptr);
    helper.join();
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(s.sim.MaxConcurrentRenders(), 2);
    EXPECT_EQ(split.samples, whole.samples);
}

}  // namespace
