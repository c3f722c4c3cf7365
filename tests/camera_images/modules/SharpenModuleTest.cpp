// Our sharpening module through its binding: strips come out as the same rows of the whole
// image, every strip fits the sizes announced for the first, the filter does what an unsharp
// mask does, and the binding's statuses for modules that do not load or bind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "camera_images/modules/LoadSharpenModule.h"
#include "platform/Modules.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/foundation/InterleavedRgbLayout.h"

using namespace PictavelCore;

namespace {

// Interleaved 16-bit samples of three planes.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> samples;

    Picture(int32_t w, int32_t h) : width(w), height(h), samples(size_t(w) * size_t(h) * 3) {}
    uint16_t& At(int32_t x, int32_t y, int k) {
        return samples[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(k)];
    }
};

// Noise, a bright square and a dark stripe, so every strip has edges to sharpen.
Picture TestPicture(int32_t width, int32_t height) {
    Picture picture(width, height);
    std::mt19937 random(144);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t lightness = 20000 + int32_t(random() % 4000);
            if (x > width / 4 && x < width / 2 && y > height / 5 && y < 3 * height / 4) lightness = 60000;
            if (y % 37 < 3) lightness = 1000;
            picture.At(x, y, 0) = uint16_t(lightness);
            picture.At(x, y, 1) = uint16_t(random() & 0xFFFF);
            picture.At(x, y, 2) = uint16_t(x * 300 + y);
        }
    }
    return picture;
}

int32_t Percent(int32_t /*percent*/, void* /*context*/) { return 1; }
int32_t Stop(int32_t /*percent*/, void* /*context*/) { return QLNX_SHARPEN_PROGRESS_STOP; }

class SharpenModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LoadSharpenModule("QLNXSharpenLib", &procs_), 0);
        ASSERT_EQ(procs_.initializeLibrary(nullptr, &library_), 0);
    }
    void TearDown() override {
        if (filter_) procs_.releaseFilter(&filter_);
        EXPECT_EQ(procs_.terminateLibrary(&library_), 0);
        EXPECT_EQ(UnloadSharpenModule(&procs_), 0);
    }

    void MakeFilter(const Picture& picture, int32_t a, int32_t b, int32_t c, int32_t limit = 0) {
        const QLNXRect image{0, 0, picture.height, picture.width};
        ASSERT_EQ(procs_.createSharpenFilter(library_, &filter_, &image, 2, a, b, c, limit), 0);
    }

    // The picture sharpened in strips of `rows` rows, each through buffers of exactly the sizes
    // announced for the first strip, filled with the rectangle the module asks for.
    Picture InStrips(Picture& picture, int32_t rows) {
        Picture out(picture.width, picture.height);
        uint64_t inputSize = 0, workSize = 0, outputSize = 0;
        const QLNXRect first{0, 0, std::min(rows, picture.height), picture.width};
        EXPECT_EQ(procs_.getBufferSizes(filter_, &first, &inputSize, &workSize, &outputSize), 0);
        for (int32_t top = 0; top < picture.height; top += rows) {
            const QLNXRect strip{top, 0, std::min(top + rows, picture.height), picture.width};
            QLNXRect render{};
            EXPECT_EQ(procs_.setStripRects(filter_, &strip, &render), 0);
            const int64_t renderWidth = render.right - render.left;
            const int64_t renderHeight = render.bottom - render.top;
            EXPECT_LE(uint64_t(renderWidth * renderHeight * 6), inputSize) << "the strip at row " << top;
            std::vector<uint16_t> input(inputSize / 2);
            std::vector<uint16_t> work(workSize / 2 + 1);
            std::vector<uint16_t> output(outputSize / 2);
            for (int32_t y = render.top; y < render.bottom; ++y) {
                std::memcpy(&input[size_t((y - render.top) * renderWidth * 3)], &picture.At(render.left, y, 0),
                            size_t(renderWidth) * 6);
            }
            const QLNXPlaneLayout in = InterleavedRgbLayout(input.data(), int32_t(renderWidth), int32_t(renderHeight));
            const QLNXPlaneLayout o = InterleavedRgbLayout(output.data(), picture.width, strip.bottom - strip.top);
            EXPECT_EQ(procs_.stripWithProgress(filter_, work.data(), &strip, &o, &in, Percent, nullptr), 0);
            std::memcpy(&out.At(0, top, 0), output.data(),
                        size_t(strip.bottom - strip.top) * size_t(picture.width) * 6);
        }
        return out;
    }

    SharpenModuleProcs procs_;
    QLNXSharpenLibrary* library_ = nullptr;
    QLNXSharpenFilter* filter_ = nullptr;
};

TEST_F(SharpenModuleTest, StripsOfAnyHeightGiveTheRowsOfTheWholeImage) {
    Picture picture = TestPicture(61, 151);
    for (int32_t limit : {0, 1}) {
        SCOPED_TRACE(limit ? "limited to the neighbourhood" : "unlimited");
        MakeFilter(picture, 80, 25, 2, limit);
        const Picture whole = InStrips(picture, picture.height);
        for (int32_t rows : {16, 17, 128, 7, 33, 1}) {
            SCOPED_TRACE(::testing::Message() << rows << " rows per strip");
            EXPECT_TRUE(InStrips(picture, rows).samples == whole.samples);
        }
        procs_.releaseFilter(&filter_);
    }
}

TEST_F(SharpenModuleTest, TheLightnessIsAnUnsharpMaskAndTheOtherPlanesAreCopied) {
    Picture picture = TestPicture(40, 30);
    const Picture before = picture;
    constexpr int32_t kA = 150, kB = 12, kC = 0;
    MakeFilter(picture, kA, kB, kC);
    const Picture out = InStrips(picture, picture.height);
    EXPECT_TRUE(picture.samples == before.samples) << "the input is never written";

    // In double precision: a Gaussian of sigma B / 10 over 3 sigma, the edge repeated.
    const double sigma = kB / 10.0;
    const int margin = int(std::ceil(3 * sigma));
    std::vector<double> taps;
    double sum = 0;
    for (int k = -margin; k <= margin; ++k) sum += taps.emplace_back(std::exp(-k * k / (2 * sigma * sigma)));
    for (double& t : taps) t /= sum;
    auto lightness = [&](int x, int y) {
        return double(picture.At(std::clamp(x, 0, picture.width - 1), std::clamp(y, 0, picture.height - 1), 0));
    };
    int sharpened = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            double blur = 0;
            for (int i = -margin; i <= margin; ++i) {
                for (int j = -margin; j <= margin; ++j)
                    blur += taps[size_t(i + margin)] * taps[size_t(j + margin)] * lightness(x + j, y + i);
            }
            const double l = lightness(x, y);
            const double d = l - blur;
            const double want = std::clamp(std::fabs(d) > kC * 256.0 ? l + kA / 100.0 * d : l, 0.0, 65535.0);
            sharpened += std::fabs(d) > kC * 256.0;
            ASSERT_NEAR(double(out.samples[(size_t(y) * 40 + size_t(x)) * 3]), want, 1.0)
                << "(" << x << ", " << y << ")";
            ASSERT_EQ(out.samples[(size_t(y) * 40 + size_t(x)) * 3 + 1], picture.At(x, y, 1));
            ASSERT_EQ(out.samples[(size_t(y) * 40 + size_t(x)) * 3 + 2], picture.At(x, y, 2));
        }
    }
    EXPECT_GT(sharpened, 100) << "the picture has edges to sharpen";
}

TEST_F(SharpenModuleTest, FlatFieldsAndChangesBelowTheThresholdStay) {
    Picture flat(30, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) flat.At(x, y, 0) = 33333;
    MakeFilter(flat, 200, 30, 0);
    EXPECT_TRUE(InStrips(flat, 7).samples == flat.samples);
    procs_.releaseFilter(&filter_);

    Picture noisy = TestPicture(30, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) noisy.At(x, y, 0) = uint16_t(30000 + (x * 7 + y * 13) % 200);
    MakeFilter(noisy, 200, 30, 2);  // a threshold of 512 over noise of 200
    const Picture out = InStrips(noisy, 20);
    EXPECT_TRUE(out.samples == noisy.samples);
}

TEST_F(SharpenModuleTest, ResultsClampAtTheEndsOfTheRange) {
    Picture edges(24, 24);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) edges.At(x, y, 0) = (x / 3 + y / 3) % 2 ? 65535 : 0;
    MakeFilter(edges, 500, 15, 0);
    const Picture out = InStrips(edges, 24);
    EXPECT_TRUE(out.samples == edges.samples) << "the mask pushes white over and black under, and both clamp";
}

TEST_F(SharpenModuleTest, AProgressFunctionThatStopsMakesTheModuleAnswer735) {
    Picture picture = TestPicture(20, 40);
    MakeFilter(picture, 50, 10, 0);
    const QLNXRect strip{0, 0, 40, 20};
    uint64_t inputSize = 0, workSize = 0, outputSize = 0;
    ASSERT_EQ(procs_.getBufferSizes(filter_, &strip, &inputSize, &workSize, &outputSize), 0);
    std::vector<uint8_t> work(workSize), output(outputSize);
    const QLNXPlaneLayout in = InterleavedRgbLayout(picture.samples.data(), 20, 40);
    const QLNXPlaneLayout out = InterleavedRgbLayout(output.data(), 20, 40);
    EXPECT_EQ(procs_.stripWithProgress(filter_, work.data(), &strip, &out, &in, Stop, nullptr), 735);
}

TEST_F(SharpenModuleTest, NullArgumentsStripsOutsideTheImageAndUnknownAttributes) {
    Picture picture = TestPicture(20, 40);
    MakeFilter(picture, 50, 10, 0);
    uint64_t sizes[3];
    const QLNXRect outside{30, 0, 41, 20};
    QLNXRect render{};
    EXPECT_EQ(procs_.getBufferSizes(filter_, nullptr, &sizes[0], &sizes[1], &sizes[2]), 105);
    EXPECT_EQ(procs_.getBufferSizes(filter_, &outside, &sizes[0], &sizes[1], &sizes[2]), 2);
    EXPECT_EQ(procs_.setStripRects(filter_, &outside, &render), 2);
    EXPECT_EQ(procs_.setStripRects(nullptr, &outside, &render), 105);
    int32_t value = 0;
    EXPECT_EQ(procs_.getAttributeValue(filter_, 2, &value), 0);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(procs_.setAttributeValue(filter_, 3, 7), 0);
    EXPECT_EQ(procs_.getAttributeValue(filter_, 3, &value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(procs_.getAttributeValue(filter_, 4, &value), 400);
}

TEST(LoadSharpenModuleTest, TheBindingAnswersForModulesThatDoNotLoadOrBind) {
    ScratchFolder empty;
    const std::string variant = Platform::ProgramFolder() + "/variants/sharpen_no_SetAttributeValue";
    struct Case {
        const char* label;
        std::string folder;
        int32_t status;
    };
    const Case cases[] = {
        {"no module file", empty.Path(), 701},
        {"a module without QLNXSharpenSetAttributeValue", variant, 127},
        {"our module", Platform::ProgramFolder(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Platform::ScopedModuleSearchPath path({c.folder});
        SharpenModuleProcs procs;
        procs.module = 99;
        EXPECT_EQ(LoadSharpenModule("QLNXSharpenLib", &procs), c.status);
        EXPECT_EQ(procs.module != 0, c.status == 0) << "a module that does not bind is let go";
        EXPECT_EQ(procs.stripWithProgress != nullptr, c.status == 0);
        EXPECT_EQ(UnloadSharpenModule(&procs), 0);
        EXPECT_EQ(procs.module, 0u);
    }
    SharpenModuleProcs procs;
    EXPECT_EQ(LoadSharpenModule(nullptr, &procs), 105);
    EXPECT_EQ(LoadSharpenModule("QLNXSharpenLib", nullptr), 105);
    EXPECT_EQ(UnloadSharpenModule(nullptr), 105);
}

}  // namespace
