// An image with one set of parameters: rectangles after rotation, the crop between the rotated
// view and the image, resetting from the image, and what it hands the image to render.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/ImagePool.h"
#include "imaging/ImageRendering.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/RenderBuffer.h"
#include "imaging/testing/SyntheticImage.h"

using namespace PictavelCore;
using PictavelCore::testing::SyntheticImage;

namespace {

std::string RectText(const PTRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// An image whose settings fail to load in a scripted way.
class LoadingImage : public SyntheticImage {
public:
    using SyntheticImage::SyntheticImage;
    bool EnsureAttributesLoaded() override {
        if (fail_) fail_();
        return true;
    }
    std::function<void()> fail_;
};

ImageProcessParam Rotated(float degrees) {
    ImageProcessParam param;
    param.rotation = degrees;
    return param;
}

class ImageRenderingTest : public ::testing::Test {
protected:
    void TearDown() override {
        delete ImagePool::Peek();
        ColorEngine::DeleteInstance();
    }
};

TEST_F(ImageRenderingTest, RectanglesTurnSidewaysForEveryRotationButZeroAnd180) {
    OrxRef<Image> image(new SyntheticImage(3000, 2000));
    static_cast<SyntheticImage*>(image.Get())->SetThumbnailRect(PTRect(0, 0, 159, 105));
    struct Case {
        float rotation;
        PTRect rect;
        PTRect thumbnail;
    };
    const Case cases[] = {
        {0.0f, {0, 0, 2999, 1999}, {0, 0, 159, 105}},
        {90.0f, {0, 0, 1999, 2999}, {0, 0, 105, 159}},
        {180.0f, {0, 0, 2999, 1999}, {0, 0, 159, 105}},
        {270.0f, {0, 0, 1999, 2999}, {0, 0, 105, 159}},
    };
    for (const Case& c : cases) {
        ImageRendering rendering(image, Rotated(c.rotation));
        EXPECT_EQ(RectText(rendering.GetImageRect()), RectText(c.rect)) << c.rotation;
        EXPECT_EQ(RectText(rendering.GetThumbnailRect()), RectText(c.thumbnail)) << c.rotation;
    }
}

TEST_F(ImageRenderingTest, WithoutAnImageRectanglesAreEmptyNothingRendersAndTheCropIsStored) {
    ImageRendering rendering(OrxRef<Image>(), Rotated(90.0f));
    EXPECT_TRUE(rendering.GetImageRect().IsEmpty());
    EXPECT_TRUE(rendering.GetThumbnailRect().IsEmpty());
    EXPECT_TRUE(rendering.GetCropDimensions().IsEmpty());
    rendering.SetCrop(PTRect(11, 21, 110, 220));
    EXPECT_EQ(RectText(rendering.GetProcessParamRef().crop), RectText(PTRect(11, 21, 110, 220)));
    rendering.Render(nullptr, true, nullptr, 1);
}

TEST_F(ImageRenderingTest, ACropTheImageRefusesIsWidenedToEvenCoordinatesAndSizes) {
    struct Case {
        const char* label;
        bool refuseOddRects;
        bool refuseOddCrops;
        float rotation;
        PTRect asked;
        PTRect stored;  // in the unrotated image
    };
    const Case cases[] = {
        {"the parameters are refused", false, true, 0.0f, {11, 21, 110, 220}, {10, 20, 111, 221}},
        {"the mapping is refused", true, false, 90.0f, {11, 21, 110, 220}, {20, 1888, 221, 1989}},
        {"an even crop is taken as it is", false, true, 0.0f, {10, 20, 111, 221}, {10, 20, 111, 221}},
        {"an odd crop the image accepts is kept", false, false, 0.0f, {11, 21, 110, 220}, {11, 21, 110, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto* synthetic = new SyntheticImage(3000, 2000);
        synthetic->RefuseOddRects(c.refuseOddRects);
        synthetic->RefuseOddCrops(c.refuseOddCrops);
        OrxRef<Image> image(synthetic);
        ImageRendering rendering(image, Rotated(c.rotation));
        rendering.SetCrop(c.asked);
        EXPECT_EQ(RectText(rendering.GetProcessParamRef().crop), RectText(c.stored));
    }
}

// The widened crop asks for no pixel the image lacks: at the right and bottom edges of an image
// of odd size it keeps its odd width and height (it would end a column and a row past them).
TEST_F(ImageRenderingTest, AWidenedCropStaysWithinTheImage) {
    auto* synthetic = new SyntheticImage(17, 13);
    synthetic->RefuseOddCrops(true);
    OrxRef<Image> image(synthetic);
    ImageRendering rendering(image, Rotated(0.0f));
    rendering.SetCrop(PTRect(0, 7, 16, 12));
    EXPECT_EQ(RectText(rendering.GetProcessParamRef().crop), RectText(PTRect(0, 6, 16, 12)));
    rendering.SetCrop(PTRect(3, 3, 9, 9));
    EXPECT_EQ(RectText(rendering.GetProcessParamRef().crop), RectText(PTRect(2, 2, 9, 9))) << "inside it grows";
}

TEST_F(ImageRenderingTest, TheCropIsSeenTurned) {
    auto* synthetic = new SyntheticImage(3000, 2000);
    OrxRef<Image> image(synthetic);
    ImageRendering rendering(image, Rotated(90.0f));
    rendering.GetProcessParamRef().crop = PTRect(10, 20, 111, 221);
    EXPECT_EQ(RectText(rendering.GetCropDimensions()), RectText(PTRect(1778, 10, 1979, 111)));
    rendering.SetCrop(rendering.GetCropDimensions());
    EXPECT_EQ(RectText(rendering.GetProcessParamRef().crop), RectText(PTRect(10, 20, 111, 221))) << "there and back";
}

// Every crop that lies in the turned picture maps there and back at every rotation, however
// narrow and wherever it lies: at the right and bottom edges too, and in pictures of fewer
// than 8 pixels a side.
TEST_F(ImageRenderingTest, EveryCropOfTheTurnedPictureMapsThereAndBack) {
    struct Size {
        int32_t width, height;
    };
    const Size sizes[] = {{17, 13}, {1001, 667}, {7, 5}};
    for (const Size& z : sizes) {
        for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
            const bool sideways = rotation == 90.0f || rotation == 270.0f;
            const int32_t w = sideways ? z.height : z.width, h = sideways ? z.width : z.height;
            const PTRect crops[] = {
                PTRect(w - 1, 0, w - 1, h - 1),                        // the last column
                PTRect(0, h - 3, w - 1, h - 1),                        // the last 3 rows
                PTRect(w - 3, h - 2, w - 1, h - 1),                    // the bottom-right corner
                PTRect(0, 0, std::min(w, 7) - 1, std::min(h, 7) - 1),  // up to 7 x 7 at the top left
                PTRect(0, 0, w - 1, h - 1),                            // all of it
            };
            for (const PTRect& crop : crops) {
                SCOPED_TRACE(std::to_string(z.width) + " x " + std::to_string(z.height) + " turned by " +
                             std::to_string(int(rotation)) + ": " + RectText(crop));
                OrxRef<Image> image(new SyntheticImage(z.width, z.height));
                ImageRendering rendering(image, Rotated(rotation));
                rendering.SetCrop(crop);
                EXPECT_EQ(RectText(rendering.GetCropDimensions()), RectText(crop));
                EXPECT_EQ(rendering.GetProcessParamRef().crop.Width() * rendering.GetProcessParamRef().crop.Height(),
                          crop.Width() * crop.Height());
            }
        }
    }
}

// What cannot be mapped is refused with 1401 and words that say why, the crop left as it was.
TEST_F(ImageRenderingTest, ACropThatCannotBeMappedIsRefusedInWords) {
    struct Case {
        const char* label;
        float rotation;
        PTRect crop;
        bool set;  // through SetCrop, else as the parameters' crop through GetCropDimensions
        int32_t line;
        const char* words;
    };
    const Case cases[] = {
        {"past the right edge",
         90.0f,
         {1995, 20, 2000, 221},
         true,
         380,
         "the crop (1995, 20) to (2000, 221) does not lie in the 2000 x 3000 picture turned by 90 degrees"},
        {"above the top",
         0.0f,
         {10, -1, 20, 30},
         true,
         380,
         "the crop (10, -1) to (20, 30) does not lie in the 3000 x 2000 picture"},
        {"right before left", 180.0f, {30, 10, 20, 30}, true, 380, "does not lie in the 3000 x 2000 picture"},
        {"not a quarter turn",
         45.0f,
         {10, 10, 20, 30},
         true,
         380,
         "the rotation of 45 degrees is not a quarter turn, so the crop (10, 10) to (20, 30) cannot be placed"},
        {"the parameters' crop past the right edge",
         270.0f,
         {2995, 20, 3000, 221},
         false,
         232,
         "the picture's crop (2995, 20) to (3000, 221) does not lie in the 3000 x 2000 picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OrxRef<Image> image(new SyntheticImage(3000, 2000));
        ImageRendering rendering(image, Rotated(c.rotation));
        const PTRect before(2, 4, 101, 203);
        rendering.GetProcessParamRef().crop = c.set ? before : c.crop;
        try {
            if (c.set)
                rendering.SetCrop(c.crop);
            else
                rendering.GetCropDimensions();
            ADD_FAILURE() << "no throw";
        } catch (const OrxErrp& e) {
            EXPECT_EQ(e->GetCode(), 1401);
            EXPECT_EQ(e->GetLine(), c.line);
            EXPECT_NE(std::string(e->GetText()).find(c.words), std::string::npos) << e->GetText();
        }
        if (c.set) {
            EXPECT_EQ(RectText(rendering.GetProcessParamRef().crop), RectText(before));
        }
    }
}

TEST_F(ImageRenderingTest, ResettingFromTheImageToleratesSettingsThatCannotBeLoaded) {
    struct Case {
        const char* label;
        std::function<void()> fail;
        int32_t passedOn;  // 0: tolerated
    };
    const Case cases[] = {
        {"loaded", nullptr, 0},
        {"1714 as an OrxError", [] { ThrowOrxError("LoadingImage", 1714); }, 0},
        {"1714 as an imaging code", [] { throw static_cast<PTErrorCodes>(1714); }, 0},
        {"1713 as an OrxError", [] { ThrowOrxError("LoadingImage", 1713); }, 1713},
        {"1303 as an imaging code", [] { throw kPTNotSupported; }, 1303},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto* loading = new LoadingImage(64, 48);
        loading->fail_ = c.fail;
        loading->GetProcessParam().sharpenA = 5;
        OrxRef<Image> image(loading);
        ImageRendering rendering(image, ImageProcessParam());
        int32_t code = 0;
        try {
            rendering.ResetFromImage();
        } catch (const OrxErrp& e) {
            code = e->GetCode();
        } catch (PTErrorCodes thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, c.passedOn);
        EXPECT_EQ(rendering.GetProcessParamRef().sharpenA, c.passedOn == 0 ? 5 : 67);
    }
}

TEST_F(ImageRenderingTest, CopiesShareTheImageAndRenderWithTheirOwnParameters) {
    auto* synthetic = new SyntheticImage(30, 20);
    OrxRef<Image> image(synthetic);
    EXPECT_EQ(synthetic->GetRefCount(), 1);
    {
        ImageRendering first(image, Rotated(180.0f));
        ImageRendering copy(first);
        EXPECT_EQ(synthetic->GetRefCount(), 3);
        copy.GetProcessParamRef().rotation = 0.0f;
        RenderBuffer buffer;
        buffer.SetPixelType(PixelArray::kRGB);
        buffer.SetRect(PTRect(0, 0, 29, 19));
        buffer.SetRowStride(90);
        buffer.Create(90 * 20);
        first.Render(&buffer, true, nullptr, 1);
        ASSERT_FALSE(synthetic->Requests().empty());
        EXPECT_EQ(synthetic->Requests()[0].rotation, 180);
        copy.ApplyToImage();
        EXPECT_EQ(synthetic->GetProcessParam().rotation, 0.0f);
    }
    EXPECT_EQ(synthetic->GetRefCount(), 1);
}

TEST_F(ImageRenderingTest, GrayscaleColourModesAndGrayscaleLooksGiveOneChannel) {
    ColorEngine::Get(0, 1);
    ImageProcessParam param;
    EXPECT_EQ(ImageRendering(OrxRef<Image>(), param).GetOutputChannels(), 3);
    param.colorMode = 2;
    EXPECT_EQ(ImageRendering(OrxRef<Image>(), param).GetOutputChannels(), 1);
    param.colorMode = 0;
    param.lookName = FixedProfileNames::Name(FixedProfile::kPortraitGrayscale);
    ASSERT_FALSE(param.lookName.empty());
    EXPECT_EQ(ImageRendering(OrxRef<Image>(), param).GetOutputChannels(), 1);
    param.lookName = FixedProfileNames::Name(FixedProfile::kPortraitLook);
    EXPECT_EQ(ImageRendering(OrxRef<Image>(), param).GetOutputChannels(), 3);
}

}  // namespace
