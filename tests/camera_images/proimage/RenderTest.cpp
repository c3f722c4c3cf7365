// Rendering a camera raw image: the level a key selects, when the strips are split over a
// helper thread, and what the split delivers; cancels and plug-in failures, which leave no
// thread, session or reference behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "foundation/GetProcessorCount.h"
#include "imaging/PlaneLayout.h"
#include "imaging/ProgressAccumulator.h"
#include "imaging/RenderBuffer.h"
#include "tests/camera_images/proimage/RenderFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::Code;
using proimagetest::RenderFixture;
using proimagetest::RenderStop;
using proimagetest::ScopedProcessors;

// A camera raw image with a stand-in for the strip renderer: it asks the image for the source
// rectangle of each strip as the renderer does for a rotation (16-bit RGB, unrotated block)
// and keeps the samples at their place in the source.
class StripImage : public ProImage {
public:
    using ProImage::ProImage;

    void RenderImageInternal(const ImageProcessParam& param, PixelArray* /*destination*/, bool /*useCrop*/,
                             ProgressCB* progress, int32_t level) override {
        levels.push_back(level);
        helperSeen = HasRenderHelper();
        if (const int32_t code = EnsureOpen()) throw code;
        const PTRect source = level == 0   ? GetImageRect()
                              : level == 1 ? GetResolutions().rbegin()->second
                                           : GetThumbnailRect();
        const int32_t w = int32_t(source.Width()), h = int32_t(source.Height());
        samples.assign(size_t(w) * size_t(h) * 3, 0);
        const bool acrossColumns = rotation == 90 || rotation == 270;
        const int32_t extent = acrossColumns ? w : h;
        const int32_t strips = (extent + stripRows - 1) / stripRows;
        ProgressAccumulator accumulator(strips, progress);
        for (int32_t i = 0; i < strips; ++i) {
            const int32_t first =
                rotation == 0 || rotation == 90 ? i * stripRows : std::max(0, extent - (i + 1) * stripRows);
            const int32_t last =
                rotation == 0 || rotation == 90 ? std::min(extent, (i + 1) * stripRows) : extent - i * stripRows;
            const QLNXRect rect = acrossColumns ? QLNXRect{0, first, h, last} : QLNXRect{first, 0, last, w};
            const int32_t rows = rect.bottom - rect.top, columns = rect.right - rect.left;
            std::vector<uint16_t> block(size_t(rows) * size_t(columns) * 3, 0xBEEF);
            PlaneLayout layout;
            layout.kind = PlaneLayout::kThreePlanes;
            layout.bitsPerSample = 16;
            layout.columnStep = 6;
            layout.rowStep = columns * 6;
            layout.rows = rows;
            layout.columns = columns;
            for (int p = 0; p < 3; ++p) layout.plane[p] = reinterpret_cast<uint8_t*>(block.data()) + 2 * p;
            SetParmsInImageForLinearRendering(param);
            GetImageRectangleFromCameraSDK(level, param, &rect, rotation, layout, 1, subsample_, &accumulator);
            for (int32_t y = 0; y < rows; ++y)
                std::memcpy(&samples[(size_t(rect.top + y) * size_t(w) + size_t(rect.left)) * 3],
                            &block[size_t(y) * size_t(columns) * 3], size_t(columns) * 6);
        }
        AfterRender();
    }

    int32_t rotation = 0;
    int32_t stripRows = 128;
    std::vector<int32_t> levels;
    bool helperSeen = false;
    std::vector<uint16_t> samples;
};

// A destination of w x h pixels; its memory is never touched here.
class UntouchedDestination {
public:
    UntouchedDestination(int32_t w, int32_t h) { buffer_.SetRect(PTRect(0, 0, w - 1, h - 1)); }
    PixelArray* Get() { return &buffer_; }

private:
    RenderBuffer buffer_;
};

class Render : public RenderFixture {
protected:
    OrxRef<StripImage> Strip(const std::string& path) {
        OrxRef<StripImage> image(new StripImage(FilePathSpec(path), kind_));
        EXPECT_EQ(image->Open(), 0);
        return image;
    }
    size_t Readings() const { return sim.ImageRefs().size(); }
};

TEST_F(Render, TheKeySelectsTheLevelAndOnlyLargeFullRendersOnSeveralProcessorsAreSplit) {
    const std::string path = File("d1x_1824", {}, "", 1200, 800);
    const std::string withoutReduced = File(
        "d1x_1824",
        [](auto& a) {
            a.AddInt32s(530, 2, {0, 2});
        },
        "NORED.DCR", 1200, 800);
    struct Case {
        const char* name;
        std::string path;
        uint32_t processors;
        int32_t key;
        int32_t width, height;
        int32_t level;
        bool split;
        int32_t code;  // the plug-in serves the levels its file offers
    };
    const Case cases[] = {
        {"full image on two processors", path, 2, 1, 1200, 800, 0, true, 0},
        {"full image on one processor", path, 1, 1, 1200, 800, 0, false, 0},
        {"512 x 2000", path, 2, 1, 512, 2000, 0, false, 0},
        {"2000 x 512", path, 2, 1, 2000, 512, 0, false, 0},
        {"the reduced image", path, 2, 2, 600, 600, 1, false, 0},
        // a key of no rectangle is the (empty) reduced rectangle of a file without one
        {"a key without a rectangle and no reduced image", withoutReduced, 2, 4, 600, 600, 1, false, 1707},
        // with a reduced image it is taken as the level itself, which no plug-in serves
        {"a key without a rectangle", path, 2, 4, 600, 600, 4, true, 1707},
    };
    for (const auto& c : cases) {
        const ScopedProcessors processors(c.processors);
        OrxRef<StripImage> image = Strip(c.path);
        const size_t before = Readings();
        UntouchedDestination destination(c.width, c.height);
        const int32_t code =
            Code([&] { image->Render(image->GetProcessParam(), destination.Get(), false, nullptr, c.key); });
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(image->levels, std::vector<int32_t>{c.level}) << c.name;
        EXPECT_EQ(image->helperSeen, c.split) << c.name;
        EXPECT_EQ(Readings() - before, c.split ? 1u : 0u) << c.name << ": a second reading for the helper";
        EXPECT_FALSE(image->HasRenderHelper()) << c.name;
        EXPECT_EQ(sim.LiveRefs(), 2) << c.name << ": the helper's reading is gone";
    }
    // The thumbnail level is never split.
    const ScopedProcessors two(2);
    OrxRef<StripImage> image = Strip(path);
    UntouchedDestination large(1200, 800);
    image->RenderLevel2(image->GetProcessParam(), large.Get());
    EXPECT_EQ(image->levels, std::vector<int32_t>{2});
    EXPECT_FALSE(image->helperSeen);
}

TEST_F(Render, ASplitRenderDeliversWhatOneThreadDeliversAtEveryRotation) {
    const ScopedProcessors two(2);
    for (int32_t rows : {1000, 1001}) {
        const std::string path = File("zeta_2048", {}, "S" + std::to_string(rows) + ".DCR", 640, rows);
        for (int32_t rotation : {0, 90, 180, 270}) {
            std::vector<uint16_t> results[2];
            std::string attributes[2];
            for (uint32_t processors : {1u, 2u}) {
                Platform::SetProcessorCountForTesting(processors);
                OrxRef<StripImage> image = Strip(path);
                image->rotation = rotation;
                image->stripRows = 300;
                const size_t before = Readings();
                UntouchedDestination destination(640, rows);
                image->Render(image->GetProcessParam(), destination.Get(), false, nullptr, 1);
                EXPECT_EQ(image->helperSeen, processors == 2);
                results[processors - 1] = image->samples;
                if (processors == 2) {
                    const auto refs = sim.ImageRefs();
                    ASSERT_EQ(refs.size(), before + 1);
                    attributes[0] = sim.LastRenderAttributes(refs[before - 1]);
                    attributes[1] = sim.LastRenderAttributes(refs[before]);
                }
            }
            EXPECT_EQ(results[0], results[1]) << rows << " rows at " << rotation;
            EXPECT_FALSE(attributes[0].empty());
            EXPECT_EQ(attributes[0], attributes[1]) << "both readings render with the same attributes";
        }
    }
}

// Records every strip the driver is asked for, then asks the driver itself.
struct StripRecorder {
    struct Call {
        QLNXRect rect;
        int32_t rows;
        const void* plane;
    };
    static inline QLNXGetImageRectangleProc real = nullptr;
    static inline std::mutex mutex;
    static inline std::vector<Call> calls;
    static QLNXStatus Record(QLNXRef image, int32_t level, const QLNXRect* rect, const QLNXPlaneLayout* layout,
                             QLNXProgressFn progress, void* user) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back({*rect, layout->rows, layout->plane[0]});
        }
        return real(image, level, rect, layout, progress, user);
    }
};

// The helper's half of an odd count starts one row further and announces its own rows.
TEST_F(Render, TheHalvesOfAnOddStripAre501And500Rows) {
    const ScopedProcessors two(2);
    OrxRef<StripImage> image = Strip(File("d1x_1824", {}, "", 600, 1001));
    image->rotation = 90;
    image->stripRows = 600;
    const OrxRef<BBPlugIn> driver = ProImage::GetDriver(kind_);
    StripRecorder::real = driver->QLNXGetImageRectangle;
    StripRecorder::calls.clear();
    driver->QLNXGetImageRectangle = &StripRecorder::Record;
    UntouchedDestination destination(1001, 600);
    image->Render(image->GetProcessParam(), destination.Get(), false, nullptr, 1);
    driver->QLNXGetImageRectangle = StripRecorder::real;

    ASSERT_EQ(StripRecorder::calls.size(), 2u) << "one strip in two halves";
    auto calls = StripRecorder::calls;
    std::sort(calls.begin(), calls.end(), [](const auto& a, const auto& b) { return a.rect.top < b.rect.top; });
    EXPECT_EQ(calls[0].rect.top, 0);
    EXPECT_EQ(calls[0].rect.bottom, 501);
    EXPECT_EQ(calls[0].rows, 501);
    EXPECT_EQ(calls[1].rect.top, 501);
    EXPECT_EQ(calls[1].rect.bottom, 1001);
    EXPECT_EQ(calls[1].rows, 500) << "the second half announces its own rows";
    EXPECT_EQ(static_cast<const uint8_t*>(calls[1].plane) - static_cast<const uint8_t*>(calls[0].plane), 501 * 600 * 6);
    EXPECT_NE(image->samples[(size_t(1000) * 600 + 599) * 3], 0) << "the last row arrived";

    // A strip of one row has no second half: it is fetched whole on this thread.
    OrxRef<StripImage> oneRow = Strip(File("d1x_1824", {}, "ONE.DCR", 600, 700));
    oneRow->stripRows = 699;
    StripRecorder::calls.clear();
    driver->QLNXGetImageRectangle = &StripRecorder::Record;
    UntouchedDestination tall(600, 700);
    const int32_t code = Code([&] { oneRow->Render(oneRow->GetProcessParam(), tall.Get(), false, nullptr, 1); });
    driver->QLNXGetImageRectangle = StripRecorder::real;
    EXPECT_EQ(code, 0);
    ASSERT_EQ(StripRecorder::calls.size(), 3u);
    EXPECT_EQ(StripRecorder::calls[2].rect.top, 699);
    EXPECT_EQ(StripRecorder::calls[2].rows, 1);
}

TEST_F(Render, ACancelOrAPlugInFailureLeavesNoThreadSessionOrReference) {
    const std::vector<RenderStop> stops = {
        {"cancel at the start", 0, nullptr, 1711},
        {"cancel at the third strip", 5, nullptr, 1711},
        {"the plug-in runs out of memory", -1, "QLNXGetImageRectangle=102@1x1", 1502},
        {"the plug-in fails otherwise", -1, "QLNXGetImageRectangle=113@2x1", 1707},
    };
    ExpectEachStopLeavesNothingBehind(
        stops, [&](const std::string& path) { return OrxRef<ProImage>(Strip(path)); },
        [](ProImage& image, ProgressCB* progress) {
            UntouchedDestination destination(700, 700);
            image.Render(image.GetProcessParam(), destination.Get(), false, progress, 1);
        });
}

// The render attributes go to the helper's reading while the image holds that reading's image
// reference; a refusal there gives the image its own reference back before the error passes on.
TEST_F(Render, ARefusedRenderAttributeForTheHelperLeavesTheImageItsOwnReference) {
    const ScopedProcessors two(2);
    OrxRef<StripImage> image = Strip(File("d1x_1824", {}, "", 700, 700));
    const QLNXRef own = image->GetImageRef();
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1800=114x1"), 0);
    UntouchedDestination destination(700, 700);
    EXPECT_EQ(Code([&] { image->Render(image->GetProcessParam(), destination.Get(), false, nullptr, 1); }), 1401);
    EXPECT_TRUE(image->levels.empty()) << "the render never started";
    EXPECT_EQ(image->GetImageRef(), own);
    EXPECT_FALSE(image->HasRenderHelper());
    EXPECT_EQ(sim.LiveRefs(), 2) << "the helper's reading freed its own references, not the image's";
    image->Render(image->GetProcessParam(), destination.Get(), false, nullptr, 1);
    EXPECT_EQ(image->levels, std::vector<int32_t>{0}) << "and the image renders again";
}

// A capture's image reads the camera's file; when the camera goes mid-render the strip fails,
// and once the capture lets go of the image the plug-in holds nothing.
TEST_F(Render, ACameraRemovedMidRenderGives1707) {
    ASSERT_EQ(sim.AddCamera("name=Cam"), 0);
    const auto bytes = proimagetest::Picture("zeta_2048", {}, 300, 300);
    ASSERT_EQ(sim.AddFile("Cam", "/MEMORY/SIM00001.DCR", bytes), 0);
    const OrxRef<BBPlugIn> driver = ProImage::GetDriver(kind_);
    const QLNXRef session = ProImage::GetDriverSession(kind_);
    QLNXRef it = 0, camera = 0, item = 0, io = 0;
    ASSERT_EQ(driver->QLNXAllocCameraIterator(session, &it), 0);
    ASSERT_EQ(driver->QLNXIteratorNext(it, &camera), 0);
    ASSERT_EQ(driver->QLNXAllocDirItemByPath(camera, "/MEMORY/SIM00001.DCR", &item), 0);
    ASSERT_EQ(driver->QLNXAllocIORef(item, &io), 0);
    OrxRef<StripImage> image(new StripImage(FilePathSpec(), driver, session, io));
    ASSERT_EQ(image->Open(), 0);
    struct Remove {
        static void Now(void* sim) { static_cast<qlnxsim::SimPlugin*>(sim)->RemoveCamera("Cam"); }
    };
    sim.OnCall("QLNXGetImageRectangle", 2, &Remove::Now, &sim);
    UntouchedDestination destination(300, 300);
    EXPECT_EQ(Code([&] { image->Render(image->GetProcessParam(), destination.Get(), false, nullptr, 1); }), 1707);
    EXPECT_FALSE(image->HasRenderHelper());
    image.Release();
    for (QLNXRef ref : {item, camera, it}) driver->QLNXFreeRef(ref);
}

TEST_F(Render, APlugInThatReportsNoTotalGivesProgressZero) {
    OrxRef<ProImage> image = Opened(File("d1x_1824"));
    struct Recorder : ProgressCB {
        std::vector<int> seen;
        bool Progress(int percent) override {
            seen.push_back(percent);
            return true;
        }
    } recorder;
    ProgressAccumulator accumulator(1, &recorder);
    std::vector<uint16_t> block(64 * 3);
    PlaneLayout layout;
    layout.kind = PlaneLayout::kThreePlanes;
    layout.bitsPerSample = 16;
    layout.columnStep = 6;
    layout.rowStep = 64 * 6;
    layout.rows = 0;
    layout.columns = 64;
    layout.plane[0] = reinterpret_cast<uint8_t*>(block.data());
    image->GetImageRectangleFromCameraSDK(0, image->GetProcessParam(), nullptr, 0, layout, 1, 1, &accumulator);
    EXPECT_EQ(recorder.seen, (std::vector<int>{0, 0, 100})) << "start, the plug-in's 0 of 0, end";
    EXPECT_EQ(Code([&] {
                  image->GetImageRectangleFromCameraSDK(3, image->GetProcessParam(), nullptr, 0, layout, 1, 1, nullptr);
              }),
              1707)
        << "the plug-in refuses level 3";
}

}  // namespace
