// Rendering a strip of an image into the export array: sized to the rendering's crop, the
// block kept for strips that fit, the pixel type by colour mode; a failure frees the array and
// arrives as an OrxError, whatever the image threw.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>

#include "camera_images/export/ExportImageArray.h"
#include "foundation/OrxErrp.h"
#include "imaging/ImagePool.h"
#include "imaging/ImageRendering.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/testing/MinimalImage.h"

using namespace PictavelCore;

namespace {

// Fills the destination with one value a row (the row number) or fails as told.
class StripImage : public PictavelCore::testing::MinimalImage {
public:
    StripImage() : MinimalImage(FilePathSpec("/nowhere/strip.dcr")) {}
    void Render(const ImageProcessParam&, PixelArray* destination, bool useCrop, ProgressCB*, int32_t) override {
        ++renders;
        lastUseCrop = useCrop;
        if (failure) failure();
        const PTRect r = destination->GetRect();
        for (int32_t y = 0; y <= r.bottom - r.top; ++y) {
            const int32_t bytes =
                int32_t(r.right - r.left + 1) * destination->GetSamplesPerPixel() * destination->GetBytesPerSample();
            std::memset(destination->GetPixelAddress(0, y), r.top + y, size_t(bytes));
        }
    }
    void AfterRender() override { ++afterRenders; }

    int renders = 0;
    int afterRenders = 0;
    bool lastUseCrop = false;
    std::function<void()> failure;
};

class ExportImageArrayRender : public ::testing::Test {
protected:
    void TearDown() override { delete ImagePool::Peek(); }
    ImageRendering Rendering(const PTRect& crop, int32_t colorMode = 0) {
        ImageProcessParam param;
        param.crop = crop;
        param.colorMode = colorMode;
        return ImageRendering(image_, param);
    }

    StripImage* strip_ = new StripImage();
    OrxRef<Image> image_{strip_};
};

TEST_F(ExportImageArrayRender, StripIsSizedToTheCropWithRowsOfWholeWords) {
    ExportImageArray a;
    ImageRendering r = Rendering(PTRect(0, 100, 1000, 109));
    a.Render(&r, nullptr, 1);
    EXPECT_EQ(a.GetRect(), PTRect(0, 100, 1000, 109));
    EXPECT_EQ(a.GetRowStride(), 3004);
    EXPECT_EQ(a.GetSize(), 3004u * 10);
    EXPECT_EQ(strip_->renders, 1);
    EXPECT_EQ(strip_->afterRenders, 1);
    EXPECT_TRUE(strip_->lastUseCrop);
    EXPECT_EQ(a.PixelAddress(1000, 9)[2], 109);
    EXPECT_EQ(a.GetPurgeLevel(), BlockOMemoryBase::kPurgeEarly);  // pinned only while rendering
}

TEST_F(ExportImageArrayRender, BlocksThatFitAreKept) {
    ExportImageArray a;
    ImageRendering first = Rendering(PTRect(0, 0, 99, 19));
    a.Render(&first, nullptr, 1);
    void* block = a.GetData();
    ImageRendering same = Rendering(PTRect(0, 20, 99, 39));
    a.Render(&same, nullptr, 1);
    EXPECT_EQ(a.GetData(), block);
    ImageRendering smaller = Rendering(PTRect(0, 40, 99, 44));
    a.Render(&smaller, nullptr, 1);
    EXPECT_EQ(a.GetData(), block);
    EXPECT_EQ(a.GetSize(), 300u * 20);
    ImageRendering taller = Rendering(PTRect(0, 45, 99, 99));
    a.Render(&taller, nullptr, 1);
    EXPECT_EQ(a.GetSize(), 300u * 55);
    EXPECT_EQ(a.PixelAddress(0, 54)[0], 99);
}

TEST_F(ExportImageArrayRender, ColourModeSetsThePixelTypeAndKeepsTheSamples) {
    struct Case {
        int32_t mode;
        bool rendered;
        int32_t type;
    };
    for (const Case& c :
         {Case{0, true, PixelArray::kRGB}, Case{1, true, PixelArray::kRGB}, Case{2, true, PixelArray::kGray},
          Case{3, false, PixelArray::kRGB}, Case{-1, false, PixelArray::kRGB}}) {
        ExportImageArray a;
        a.SetSamplesPerPixel(3);
        ImageRendering r = Rendering(PTRect(0, 0, 9, 9), c.mode);
        a.Render(&r, nullptr, 1);
        EXPECT_EQ(a.IsAllocated(), c.rendered) << c.mode;
        EXPECT_EQ(a.GetPixelType(), c.type) << c.mode;
        EXPECT_EQ(a.GetSamplesPerPixel(), 3) << c.mode;
    }
    ExportImageArray untouched;
    untouched.Render(nullptr, nullptr, 1);
    EXPECT_FALSE(untouched.IsAllocated());
}

TEST_F(ExportImageArrayRender, FailuresFreeTheArrayAndArriveAsOrxErrors) {
    struct Case {
        const char* name;
        std::function<void()> failure;
        int32_t code;
    };
    const Case cases[] = {
        {"an imaging error", [] { throw kPTThumbnailResampling; }, 2202},
        {"memory", [] { throw std::bad_alloc(); }, 1502},
        {"an OrxError", [] { ThrowOrxError("Test::Render", 1711); }, 1711},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportImageArray a;
        ImageRendering ok = Rendering(PTRect(0, 0, 9, 9));
        a.Render(&ok, nullptr, 1);
        ASSERT_TRUE(a.IsAllocated());
        strip_->failure = c.failure;
        int32_t code = 0;
        try {
            a.Render(&ok, nullptr, 1);
        } catch (const OrxErrp& e) {
            code = e->GetCode();
        }
        strip_->failure = nullptr;
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(a.IsAllocated());
        EXPECT_EQ(a.GetData(), nullptr);
    }
}

}  // namespace
