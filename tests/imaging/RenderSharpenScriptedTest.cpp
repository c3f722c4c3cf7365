// The strip renderer's use of the sharpening module, through a scripted module whose filter
// copies the strip unchanged: the calls and their order, each failure with what it leaves
// behind, cancellation, and when no sharpening happens.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/OrxErrp.h"
#include "imaging/ProgressCB.h"
#include "imaging/RenderBuffer.h"
#include "imaging/testing/ScriptedSharpenModule.h"
#include "imaging/testing/SyntheticImage.h"

using namespace PictavelCore;
using PictavelCore::testing::ScriptedSharpenModule;
using PictavelCore::testing::SyntheticImage;
using Entry = ScriptedSharpenModule::Entry;

namespace {

constexpr uint16_t kUntouchedSample = 0xA5A5;

int32_t OrxCodeThrown(const std::function<void()>& call) {
    try {
        call();
    } catch (const OrxErrp& e) {
        return e->GetCode();
    }
    return 0;
}

// Answers false at its n-th call (1-based; 0: never).
class RefusingProgress : public ProgressCB {
public:
    explicit RefusingProgress(int32_t refuseAt) : refuseAt_(refuseAt) {}
    bool Progress(int /*percent*/) override { return ++calls_ != refuseAt_; }
    int32_t Calls() const { return calls_; }

private:
    int32_t refuseAt_;
    int32_t calls_ = 0;
};

// An image of 20 columns x 96 rows with a 16-bit RGB destination of its size. With sharpening
// a level-0 strip holds a third of the image's rows: 32 rows, in three strips.
struct Scene {
    static constexpr int32_t kWidth = 20;
    static constexpr int32_t kHeight = 96;

    explicit Scene(int32_t height = kHeight) : image(kWidth, height), height(height) {
        param.sharpenA = 12;
        param.sharpenB = 30;
        param.sharpenC = 4;
        buffer.SetPixelType(PixelArray::kRGB);
        buffer.SetBytesPerSample(2);
        buffer.SetRect(PTRect(0, 0, kWidth - 1, height - 1));
        buffer.SetRowStride(kWidth * 6);
        buffer.Create(uint32_t(kWidth * 6 * height));
        auto* samples = static_cast<uint8_t*>(buffer.GetData());
        for (uint32_t i = 0; i + 1 < buffer.GetSize(); i += 2) std::memcpy(samples + i, &kUntouchedSample, 2);
    }

    int32_t Render(ProgressCB* progress = nullptr) {
        return OrxCodeThrown([&] { image.Render(param, &buffer, false, progress, 1); });
    }

    uint16_t At(int32_t x, int32_t y, int k) {
        uint16_t v;
        std::memcpy(&v, static_cast<uint8_t*>(buffer.GetData()) + (ptrdiff_t(y) * kWidth + x) * 6 + k * 2, 2);
        return v;
    }

    // The first `rows` rows show the picture; the rows after them are untouched.
    void ExpectRowsRendered(int32_t rows) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                for (int k = 0; k < 3; ++k) {
                    const uint16_t want = y < rows ? SyntheticImage::Sample(x, y, k) : kUntouchedSample;
                    ASSERT_EQ(At(x, y, k), want) << "(" << x << ", " << y << ") channel " << k;
                }
            }
        }
    }

    // What every way out leaves: no filter, the image cleaned up once, its flags back.
    void ExpectCleanEnd(const ScriptedSharpenModule& module) {
        EXPECT_EQ(module.LiveFilters(), 0);
        EXPECT_EQ(image.AfterRenderCount(), 1);
        EXPECT_FALSE(image.IsRendering());
        EXPECT_TRUE(image.IsPurgeable());
    }

    SyntheticImage image;
    int32_t height;
    ImageProcessParam param;
    RenderBuffer buffer;
};

class RenderSharpenScriptedTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = Scene::kWidth;
    static constexpr int32_t kHeight = Scene::kHeight;
};

TEST_F(RenderSharpenScriptedTest, EachStripIsRenderedWithMarginsAndSharpenedIntoTheDestination) {
    ScriptedSharpenModule module(4);
    Scene scene;
    scene.image.SetSharpenFlag(true);
    ASSERT_EQ(scene.Render(), 0);
    EXPECT_EQ(scene.image.StripRows(), 32);
    EXPECT_EQ(module.Calls(Entry::kCreate), 1);
    EXPECT_EQ(module.Calls(Entry::kBufferSizes), 1);
    EXPECT_EQ(module.Calls(Entry::kStripRects), 3);
    EXPECT_EQ(module.Calls(Entry::kStripWithProgress), 3);
    EXPECT_EQ(module.Calls(Entry::kRelease), 1);
    EXPECT_EQ(module.FilterValues(), (std::vector<int32_t>{12, 30, 4, 1}));
    const QLNXRect image = module.FilterImage();
    EXPECT_TRUE(image.top == 0 && image.left == 0 && image.bottom == kHeight && image.right == kWidth);
    // The image is asked for each strip with its margins, clamped to the image.
    const std::vector<int32_t> tops = {0, 28, 60};
    const std::vector<int32_t> bottoms = {36, 68, 96};
    ASSERT_EQ(scene.image.Requests().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.image.Requests()[i].rect.top, tops[i]);
        EXPECT_EQ(scene.image.Requests()[i].rect.bottom, bottoms[i]);
    }
    scene.ExpectRowsRendered(kHeight);
    scene.ExpectCleanEnd(module);
}

TEST_F(RenderSharpenScriptedTest, NoSharpeningWithoutBothValuesForLinearRendersOrBelowSixteenRows) {
    struct Case {
        const char* label;
        int32_t a, b, colorMode, height;
    };
    const Case cases[] = {
        {"value A is 0", 0, 30, 0, kHeight},
        {"value B is 0", 12, 0, 0, kHeight},
        {"a linear render", 12, 30, 1, kHeight},
        {"strips of 14 rows", 12, 30, 0, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedSharpenModule module;
        Scene scene(c.height);
        scene.param.sharpenA = c.a;
        scene.param.sharpenB = c.b;
        scene.param.colorMode = c.colorMode;
        ASSERT_EQ(scene.Render(), 0);
        EXPECT_EQ(module.Calls(Entry::kCreate), 0);
        EXPECT_FALSE(scene.image.Requests().empty());
    }
}

TEST_F(RenderSharpenScriptedTest, AModuleStatusEndsTheRenderWithThatCode) {
    struct Case {
        Entry entry;
        int32_t call;
        int32_t status;
        int32_t code;
        int32_t rowsKept;
    };
    const Case cases[] = {
        {Entry::kCreate, 1, 7, 7, 0},
        {Entry::kBufferSizes, 1, 8, 8, 0},
        {Entry::kStripRects, 2, 9, 9, 32},
        {Entry::kStripWithProgress, 1, 10, 10, 0},
        {Entry::kStripWithProgress, 3, 735, 1711, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "entry " << int(c.entry) << " call " << c.call << " status " << c.status);
        ScriptedSharpenModule module;
        Scene scene;
        module.FailCall(c.entry, c.call, c.status);
        EXPECT_EQ(scene.Render(), c.code);
        scene.ExpectRowsRendered(c.rowsKept);
        scene.ExpectCleanEnd(module);
    }
}

TEST_F(RenderSharpenScriptedTest, AModuleWithoutStripWithProgressGives2601) {
    ScriptedSharpenModule module;
    module.RemoveStripWithProgress();
    Scene scene;
    EXPECT_EQ(scene.Render(), 2601);
    scene.ExpectCleanEnd(module);
}

// The sizes are asked for the first strip only; a later strip whose rectangle to render has
// margins on both sides must not run past the memory the module asked for.
TEST_F(RenderSharpenScriptedTest, BufferSizesTooSmallForAStripGive2600) {
    ScriptedSharpenModule module(4);
    module.AnswerUndersizedBuffers();
    Scene scene;
    EXPECT_EQ(scene.Render(), 2600);
    EXPECT_TRUE(scene.image.Requests().empty()) << "refused before the image fills anything";
    scene.ExpectCleanEnd(module);
}

TEST_F(RenderSharpenScriptedTest, CancellingStopsWithTheFinishedStripsKept) {
    // With sharpening each strip reports four steps of 0 and 100, after the first report.
    struct Case {
        const char* label;
        int32_t refuseAt;
        int32_t rowsKept;
        bool imageAsked;
    };
    const Case cases[] = {
        {"at the start", 1, 0, false},
        {"while the image fills the second strip", 10, 32, true},
        {"in the module during the third strip", 22, 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedSharpenModule module;
        Scene scene;
        RefusingProgress progress(c.refuseAt);
        EXPECT_EQ(scene.Render(&progress), 1711);
        EXPECT_EQ(progress.Calls(), c.refuseAt);
        EXPECT_EQ(!scene.image.Requests().empty(), c.imageAsked);
        if (!c.imageAsked) {
            EXPECT_EQ(module.Calls(Entry::kCreate), 0) << "nothing was made";
        }
        scene.ExpectRowsRendered(c.rowsKept);
        scene.ExpectCleanEnd(module);
    }
}

TEST_F(RenderSharpenScriptedTest, AFailureOfTheImageReleasesTheFilter) {
    ScriptedSharpenModule module;
    Scene scene;
    scene.image.ThrowAtStrip(2, 1707);
    EXPECT_EQ(scene.Render(), 1707);
    scene.ExpectRowsRendered(32);
    scene.ExpectCleanEnd(module);
}

}  // namespace
