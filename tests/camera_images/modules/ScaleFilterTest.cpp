// The scale filter over our scaling module, used as the exporters use it: set-up, strips of
// the destination with the source area rendered for each, the statuses of every refusal, and
// the loading of the process-wide module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "camera_images/modules/ScaleFilter.h"
#include "camera_images/modules/ScaleModule.h"
#include "imaging/Image.h"
#include "imaging/PTErrorCodes.h"
#include "platform/Modules.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "tests/support/common/ScratchFolder.h"

using namespace PictavelCore;

namespace {

int32_t GoOn(int32_t /*percent*/, void* /*context*/) { return 1; }
int32_t StopWith2041(int32_t /*percent*/, void* /*context*/) { return 2041; }
int32_t StopWith2042(int32_t /*percent*/, void* /*context*/) { return 2042; }
int32_t g_zero = 0;

// Interleaved samples of one or two bytes.
struct Samples {
    int32_t width, height, bytes, channels;
    std::vector<uint8_t> data;

    Samples(int32_t w, int32_t h, int32_t b, int32_t c)
        : width(w), height(h), bytes(b), channels(c), data(size_t(w) * size_t(h) * size_t(b * c)) {}
    int32_t PixelBytes() const { return bytes * channels; }
    uint8_t* At(int32_t x, int32_t y) {
        return data.data() + (size_t(y) * size_t(width) + size_t(x)) * size_t(PixelBytes());
    }
    uint32_t Get(int32_t x, int32_t y, int k) {
        if (bytes == 1) return At(x, y)[k];
        uint16_t v;
        std::memcpy(&v, At(x, y) + 2 * k, 2);
        return v;
    }
    void Set(int32_t x, int32_t y, int k, uint32_t v) {
        if (bytes == 1) {
            At(x, y)[k] = uint8_t(v);
        } else {
            const auto s = uint16_t(v);
            std::memcpy(At(x, y) + 2 * k, &s, 2);
        }
    }
};

Samples Filled(int32_t w, int32_t h, int32_t bytes, int32_t channels,
               const std::function<uint32_t(int32_t, int32_t, int)>& f) {
    Samples s(w, h, bytes, channels);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int k = 0; k < channels; ++k) s.Set(x, y, k, f(x, y, k));
    return s;
}

PlaneLayout Layout(uint8_t* base, int32_t width, int32_t height, int32_t bytes, int32_t channels) {
    PlaneLayout layout;
    layout.kind = channels;
    layout.bitsPerSample = 8 * bytes;
    layout.columnStep = bytes * channels;
    layout.rowStep = width * bytes * channels;
    layout.rows = height;
    layout.columns = width;
    for (int k = 0; k < channels; ++k) layout.plane[k] = base + k * bytes;
    return layout;
}

class ScaleFilterTest : public ::testing::Test {
protected:
    void SetUp() override { Image::OpenScaleModule(); }
    void TearDown() override { Image::CloseScaleModule(); }

    // The source scaled to width x height in destination strips of `rows` rows, each rendered
    // from its source area into buffers of exactly the announced sizes.
    Samples Scale(Samples& source, int32_t width, int32_t height, int32_t numerator, int32_t denominator,
                  int32_t rows) {
        Samples out(width, height, source.bytes, source.channels);
        ScaleFilter filter;
        EXPECT_EQ(
            filter.Setup(0, PTRect(0, 0, source.width - 1, source.height - 1), PTRect(0, 0, width - 1, height - 1),
                         source.bytes, source.channels, numerator, denominator),
            0);
        EXPECT_EQ(filter.BeginStrip(), 0);
        for (int32_t top = 0; top < height; top += rows) {
            const int32_t bottom = std::min(top + rows, height);
            PTRect sourceStrip, area;
            PTRect destination(0, top, width - 1, bottom - 1);
            EXPECT_EQ(filter.SetStripRects(sourceStrip, destination, area), 0);
            EXPECT_EQ(sourceStrip, area) << "the module makes the strip and the area one";
            uint64_t workSize = 0, destinationSize = 0;
            EXPECT_EQ(filter.GetBufferSizes(&workSize, &destinationSize), 0);
            const auto areaWidth = int32_t(area.Width());
            const auto areaHeight = int32_t(area.Height());
            std::vector<uint8_t> rendered(size_t(areaWidth) * size_t(areaHeight) * size_t(source.PixelBytes()));
            for (int32_t y = 0; y < areaHeight; ++y) {
                std::memcpy(&rendered[size_t(y) * size_t(areaWidth) * size_t(source.PixelBytes())],
                            source.At(area.left, area.top + y), size_t(areaWidth) * size_t(source.PixelBytes()));
            }
            std::vector<uint8_t> work(workSize);
            std::vector<uint8_t> written(destinationSize);
            PlaneLayout in = Layout(rendered.data(), areaWidth, areaHeight, source.bytes, source.channels);
            PlaneLayout to = Layout(written.data(), width, bottom - top, source.bytes, source.channels);
            EXPECT_EQ(filter.ProcessStrip(work.data(), sourceStrip, &in, destination, &to, GoOn, &g_zero), 0);
            for (int32_t y = top; y < bottom; ++y) {
                std::memcpy(out.At(0, y), to.plane[0] + ptrdiff_t(y - top) * to.rowStep,
                            size_t(width) * size_t(out.PixelBytes()));
            }
        }
        EXPECT_EQ(filter.EndStrip(), 0);
        EXPECT_EQ(filter.Release(), 0);
        EXPECT_FALSE(filter.IsSetUp());
        return out;
    }
};

TEST_F(ScaleFilterTest, StripsGiveTheRowsOfOnePass) {
    struct Case {
        const char* label;
        int32_t width, height, bytes, channels, numerator, denominator, toWidth, toHeight;
    };
    const Case cases[] = {
        {"16-bit colour halved", 61, 43, 2, 3, 1, 2, 30, 21},
        {"8-bit gray enlarged by half", 20, 15, 1, 1, 3, 2, 30, 22},
        {"16-bit colour at a quarter", 64, 48, 2, 3, 1, 4, 16, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Samples source = Filled(c.width, c.height, c.bytes, c.channels, [&](int32_t x, int32_t y, int k) {
            const uint32_t top = c.bytes == 1 ? 255 : 65535;
            return uint32_t((x * 7919u + y * 104729u + uint32_t(k) * 13u) * 2654435761u) % (top + 1);
        });
        const Samples whole = Scale(source, c.toWidth, c.toHeight, c.numerator, c.denominator, c.toHeight);
        for (int32_t rows : {1, 4, 7}) {
            EXPECT_TRUE(Scale(source, c.toWidth, c.toHeight, c.numerator, c.denominator, rows).data == whole.data)
                << rows << " rows per strip";
        }
    }
}

TEST_F(ScaleFilterTest, FlatFieldsKeepTheirValueAndRampsStayRamps) {
    for (int32_t denominator : {4, 1}) {
        const int32_t numerator = denominator == 1 ? 2 : 1;
        Samples grey16 = Filled(40, 24, 2, 3, [](int32_t, int32_t, int) { return 54321u; });
        Samples grey8 = Filled(40, 24, 1, 1, [](int32_t, int32_t, int) { return 200u; });
        const int32_t w = 40 * numerator / denominator;
        const int32_t h = 24 * numerator / denominator;
        Samples out16 = Scale(grey16, w, h, numerator, denominator, h);
        Samples out8 = Scale(grey8, w, h, numerator, denominator, h);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                ASSERT_EQ(out16.Get(x, y, 1), 54321u);
                ASSERT_EQ(out8.Get(x, y, 0), 200u);
            }
        }
    }
    Samples ramp = Filled(80, 10, 2, 1, [](int32_t x, int32_t, int) { return uint32_t(1000 + 20 * x); });
    Samples half = Scale(ramp, 40, 5, 1, 2, 5);
    for (int32_t x = 4; x < 36; ++x) {
        const double centre = (x + 0.5) * 2 - 0.5;
        EXPECT_NEAR(double(half.Get(x, 2, 0)), 1000 + 20 * centre, 1.0) << "column " << x;
    }
}

TEST_F(ScaleFilterTest, SixteenBitExtremesClampInsteadOfWrapping) {
    // A hard edge enlarged three times rings above white and below black.
    Samples edge = Filled(20, 6, 2, 1, [](int32_t x, int32_t, int) { return x < 10 ? 0u : 65535u; });
    Samples out = Scale(edge, 60, 18, 3, 1, 18);
    for (int32_t x = 0; x < 60; ++x) {
        const uint32_t v = out.Get(x, 9, 0);
        if (x >= 33) {
            EXPECT_GE(v, 60000u) << "column " << x;
        }
        if (x <= 26) {
            EXPECT_LE(v, 5000u) << "column " << x;
        }
    }
    EXPECT_EQ(out.Get(31, 9, 0), 65535u) << "the overshoot beside the edge";
    EXPECT_EQ(out.Get(25, 9, 0), 0u) << "the undershoot beside the edge";
}

TEST_F(ScaleFilterTest, TheDestinationStartsWhereItsAddressLeavesTwoDividedByFour) {
    Samples source = Filled(8, 8, 2, 3, [](int32_t x, int32_t y, int) { return uint32_t(x + y); });
    alignas(16) uint8_t memory[4096];
    for (ptrdiff_t start = 0; start < 4; ++start) {
        SCOPED_TRACE(::testing::Message() << "buffer at 4n + " << start);
        ScaleFilter filter;
        ASSERT_EQ(filter.Setup(0, PTRect(0, 0, 7, 7), PTRect(0, 0, 3, 3), 2, 3, 1, 2), 0);
        ASSERT_EQ(filter.BeginStrip(), 0);
        PTRect sourceStrip, area, destination(0, 0, 3, 3);
        ASSERT_EQ(filter.SetStripRects(sourceStrip, destination, area), 0);
        uint64_t workSize = 0, destinationSize = 0;
        ASSERT_EQ(filter.GetBufferSizes(&workSize, &destinationSize), 0);
        std::vector<uint8_t> work(workSize);
        PlaneLayout in = Layout(source.At(0, 0), 8, 8, 2, 3);
        PlaneLayout to = Layout(memory + start, 4, 4, 2, 3);
        ASSERT_EQ(filter.ProcessStrip(work.data(), sourceStrip, &in, destination, &to, GoOn, &g_zero), 0);
        const ptrdiff_t moved = to.plane[0] - (memory + start);
        EXPECT_EQ(moved, (6 - start) % 4);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(to.plane[0]) % 4, 2u);
        EXPECT_EQ(to.plane[1], to.plane[0] + 2);
        EXPECT_EQ(to.plane[2], to.plane[0] + 4);
    }
}

TEST_F(ScaleFilterTest, EveryRefusalHasItsStatus) {
    uint64_t a = 0, b = 0;
    uint8_t buffer[64] = {};
    PlaneLayout layout = Layout(buffer, 2, 2, 2, 3);
    const PTRect image(0, 0, 9, 9);
    struct Case {
        const char* label;
        std::function<int32_t(ScaleFilter&)> call;
        int32_t status;
    };
    const Case cases[] = {
        {"two samples per pixel", [&](ScaleFilter& f) { return f.Setup(0, image, image, 2, 2, 1, 2); }, 2807},
        {"three bytes per sample", [&](ScaleFilter& f) { return f.Setup(0, image, image, 3, 3, 1, 2); }, 2807},
        {"numerator 0", [&](ScaleFilter& f) { return f.Setup(0, image, image, 2, 3, 0, 2); }, 2803},
        {"an empty destination", [&](ScaleFilter& f) { return f.Setup(0, image, PTRect(5, 5, 4, 9), 2, 3, 1, 2); },
         2803},
        {"sizes before set-up", [&](ScaleFilter& f) { return f.GetBufferSizes(&a, &b); }, 2802},
        {"sizes into nowhere", [&](ScaleFilter& f) { return f.GetBufferSizes(nullptr, &b); }, 2807},
        {"no progress function",
         [&](ScaleFilter& f) { return f.ProcessStrip(buffer, image, &layout, image, &layout, nullptr, &g_zero); },
         2819},
        {"no progress context",
         [&](ScaleFilter& f) { return f.ProcessStrip(buffer, image, &layout, image, &layout, GoOn, nullptr); }, 2819},
        {"no work buffer",
         [&](ScaleFilter& f) { return f.ProcessStrip(nullptr, image, &layout, image, &layout, GoOn, &g_zero); }, 2815},
        {"no destination layout",
         [&](ScaleFilter& f) { return f.ProcessStrip(buffer, image, &layout, image, nullptr, GoOn, &g_zero); }, 2815},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScaleFilter filter;
        EXPECT_EQ(c.call(filter), c.status);
    }

    ScaleFilter filter;
    ASSERT_EQ(filter.Setup(0, image, PTRect(0, 0, 4, 4), 2, 3, 1, 2), 0);
    PlaneLayout gray = Layout(buffer, 2, 2, 2, 1);
    EXPECT_EQ(filter.ProcessStrip(buffer, image, &gray, image, &layout, GoOn, &g_zero), 2816);
    PlaneLayout eightBit = Layout(buffer, 2, 2, 1, 3);
    EXPECT_EQ(filter.ProcessStrip(buffer, image, &layout, image, &eightBit, GoOn, &g_zero), 2816);
    PlaneLayout missing = layout;
    missing.plane[2] = nullptr;
    EXPECT_EQ(filter.ProcessStrip(buffer, image, &layout, image, &missing, GoOn, &g_zero), 2815);
    PTRect source, area, destination(0, 0, 4, 1);
    EXPECT_EQ(filter.SetStripRects(source, destination, area), 2814) << "no strip begun";
    EXPECT_EQ(filter.ProcessStrip(buffer, image, &layout, image, &layout, GoOn, &g_zero), 2812)
        << "a strip without rectangles is refused by the module";
    EXPECT_FALSE(filter.IsSetUp()) << "a failed strip releases the filter";
    EXPECT_EQ(filter.BeginStrip(), 2810) << "the module refuses a strip of a filter it closed";
}

TEST_F(ScaleFilterTest, AProgressFunctionThatStopsEndsTheFilter) {
    struct Case {
        QvFiltProgressFn progress;
        int32_t status;
    };
    for (const Case& c : {Case{StopWith2041, 2817}, Case{StopWith2042, 2818}}) {
        Samples source = Filled(8, 8, 2, 3, [](int32_t, int32_t, int) { return 7u; });
        ScaleFilter filter;
        ASSERT_EQ(filter.Setup(0, PTRect(0, 0, 7, 7), PTRect(0, 0, 3, 3), 2, 3, 1, 2), 0);
        ASSERT_EQ(filter.BeginStrip(), 0);
        PTRect sourceStrip, area, destination(0, 0, 3, 3);
        ASSERT_EQ(filter.SetStripRects(sourceStrip, destination, area), 0);
        std::vector<uint8_t> work(200), written(200);
        PlaneLayout in = Layout(source.At(0, 0), 8, 8, 2, 3);
        PlaneLayout to = Layout(written.data(), 4, 4, 2, 3);
        EXPECT_EQ(filter.ProcessStrip(work.data(), sourceStrip, &in, destination, &to, c.progress, &g_zero), c.status);
        EXPECT_FALSE(filter.IsSetUp());
        EXPECT_FALSE(filter.IsStripBegun());
    }
}

bool Mapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(path) != std::string::npos) return true;
    }
    return false;
}

TEST(ScaleModuleTest, LoadingAnswersForMissingAndIncompleteModulesAndTwiceLoaded) {
    ScratchFolder empty;
    const std::string variantFolder = Platform::ProgramFolder() + "/variants/scale_no_Process";
    ScaleModule module;
    {
        Platform::ScopedModuleSearchPath path({empty.Path()});
        EXPECT_EQ(module.Load(), 2800);
        EXPECT_THROW(Image::OpenScaleModule(), PTErrorCodes);
        Image::CloseScaleModule();
    }
    {
        Platform::ScopedModuleSearchPath path({variantFolder});
        EXPECT_EQ(module.Load(), 2801);
        EXPECT_FALSE(module.IsLoaded());
        EXPECT_FALSE(Mapped(variantFolder + "/libVmqScale.so")) << "the incomplete module is unloaded again";
    }
    EXPECT_EQ(module.Unload(), 2801);
    EXPECT_EQ(module.Load(), 0);
    EXPECT_NE(module.GetProcs(), nullptr);
    EXPECT_EQ(module.Load(), 2801);
    EXPECT_EQ(module.Unload(), 0);
    EXPECT_EQ(module.GetProcs(), nullptr);

    // Without the process-wide module a filter cannot be set up.
    ScaleFilter filter;
    EXPECT_EQ(filter.Setup(0, PTRect(0, 0, 9, 9), PTRect(0, 0, 4, 4), 2, 3, 1, 2), 2802);
}

TEST(ScaleModuleTest, AFilterModuleWithoutAnEntryPointIsLetGoWith2074) {
    Platform::ScopedModuleSearchPath path({Platform::ProgramFolder() + "/variants/scale_no_Process"});
    QvFiltHandle handle = 99;
    FilterPluginProcs procs;
    FilterInfo info{};
    EXPECT_EQ(LoadFilterPlugin("VmqScale", &handle, &procs, &info), 2074);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(procs.setup, nullptr);
}

TEST(ScaleModuleTest, MapFilterStatusTable) {
    const std::pair<int32_t, int32_t> cases[] = {{10, 1},    {11, -1},   {12, 2066}, {13, 2064}, {14, 2077},
                                                 {15, 2075}, {16, 2076}, {17, 2078}, {9, 9},     {2074, 2074}};
    for (const auto& [status, mapped] : cases) EXPECT_EQ(MapFilterStatus(status), mapped) << status;
}

}  // namespace
