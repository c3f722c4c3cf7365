// The preview bitmap (block layout, refused sizes, memory failures, scaling and the crop
// outline) and the page's preview geometry (placement, crop, click points).
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/OrxErrp.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/pages/CCapturePreviewPictureView.h"
#include "ui/pages/PreviewGeometry.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;
using PictavelCore::PTRect;

// Renders B = x, G = y, R = x ^ y the way a capture does: through the pixel addressing.
void RenderPattern(CCapturePreviewPictureView& view) {
    const PTRect rect = view.GetRect();
    for (int32_t y = 0; y < rect.Height(); ++y) {
        for (int32_t x = 0; x < rect.Width(); ++x) {
            uint8_t* pixel = view.GetPixelAddress(x, y);
            if (view.GetSamplesPerPixel() == 1) {
                pixel[0] = uint8_t(x ^ y);
                continue;
            }
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = uint8_t(x ^ y);
        }
    }
    view.MarkRendered();
}

bool Prepare(CCapturePreviewPictureView& view, int64_t width, int64_t height, int32_t samples) {
    view.SetRect(PTRect(0, 0, int32_t(width - 1), int32_t(height - 1)));
    view.SetSamplesPerPixel(samples);
    return view.BuildBitmapInfo();
}

TEST(PreviewPictureView, TheBlockHoldsHeaderPaletteAndPaddedRows) {
    uitest::UiSandbox sandbox;
    struct Case {
        int width, height, samples;
        int32_t stride;
        uint32_t blockSize;
        ptrdiff_t rowsAt;
        uint16_t bitCount;
        uint32_t colours;
    };
    const Case cases[] = {
        {3, 2, 3, 12, 68, 40, 24, 0},
        {5, 3, 1, 8, 1088, 1064, 8, 256},
        {4, 1, 3, 12, 56, 40, 24, 0},
    };
    for (const Case& c : cases) {
        CCapturePreviewPictureView view;
        ASSERT_TRUE(Prepare(view, c.width, c.height, c.samples)) << c.width;
        EXPECT_EQ(view.GetRowStride(), c.stride) << c.width;
        EXPECT_EQ(view.GetBitmapSize(), QSize(c.width, c.height));
        EXPECT_EQ(static_cast<uint8_t*>(view.GetData()) - view.Block(), c.rowsAt) << c.width;
        EXPECT_EQ(view.GetPixelType(),
                  c.samples == 1 ? PictavelCore::PixelArray::kGray : PictavelCore::PixelArray::kBGR);
        const BitmapInfoHeader* header = view.Header();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biSize, 40u);
        EXPECT_EQ(header->biWidth, c.width);
        EXPECT_EQ(header->biHeight, -c.height);
        EXPECT_EQ(header->biPlanes, 1);
        EXPECT_EQ(header->biBitCount, c.bitCount);
        EXPECT_EQ(header->biCompression, 0u);
        EXPECT_EQ(header->biSizeImage, c.blockSize);
        EXPECT_EQ(header->biXPelsPerMeter, 0);
        EXPECT_EQ(header->biYPelsPerMeter, 0);
        EXPECT_EQ(header->biClrUsed, c.colours);
        EXPECT_EQ(header->biClrImportant, 0u);
        EXPECT_EQ(view.GetBitmapSize(), QSize(c.width, c.height));
        if (c.samples == 1) {
            for (int i : {0, 1, 128, 255}) {
                const uint8_t entry[4] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
                EXPECT_EQ(std::memcmp(view.Block() + 40 + 4 * i, entry, 4), 0) << i;
            }
        }
        // The last pixel of the last row ends inside the block.
        RenderPattern(view);
        const uint8_t* last = view.GetPixelAddress(c.width - 1, c.height - 1) + c.samples;
        EXPECT_LE(last - view.Block(), ptrdiff_t(c.blockSize));
    }
}

TEST(PreviewPictureView, ALargeEnoughBlockIsReusedAndASmallOneReplaced) {
    uitest::UiSandbox sandbox;
    CCapturePreviewPictureView view;
    ASSERT_TRUE(Prepare(view, 5, 3, 3));
    const uint8_t* first = view.Block();
    const uint32_t size = view.Header()->biSizeImage;
    ASSERT_TRUE(Prepare(view, 3, 2, 3));
    EXPECT_EQ(view.Block(), first);
    EXPECT_EQ(view.Header()->biSizeImage, size);  // the whole block
    EXPECT_EQ(view.GetBitmapSize(), QSize(3, 2));
    ASSERT_TRUE(Prepare(view, 50, 40, 1));
    EXPECT_EQ(view.GetBitmapSize(), QSize(50, 40));
    EXPECT_GE(view.Header()->biSizeImage, 1064u + 40 * 52);
    view.Free();
    EXPECT_EQ(view.GetBitmapSize(), QSize(0, 0));
    EXPECT_EQ(view.GetData(), nullptr);
    EXPECT_FALSE(view.IsAllocated());
}

TEST(PreviewPictureView, SizesTheBlockCannotDescribeAreRefusedWithOneMessage) {
    uitest::UiSandbox sandbox;
    struct Case {
        int64_t width, height;
        int32_t samples;
    };
    const Case refused[] = {{0, 10, 3}, {10, 0, 1}, {-5, 10, 3}, {40000, 40000, 3}, {32768, 1, 1}, {10, 10, 4}};
    for (const Case& c : refused) {
        CCapturePreviewPictureView view;
        EXPECT_FALSE(Prepare(view, c.width, c.height, c.samples)) << c.width << "x" << c.height;
        EXPECT_EQ(view.Block(), nullptr);
    }
    // A rectangle whose width does not fit 32 bits.
    CCapturePreviewPictureView wide;
    wide.SetRect(PTRect(-2000000000, 0, 2000000000, 0));
    EXPECT_FALSE(wide.BuildBitmapInfo());
    // Five refused sizes, five views: each shows the message once; samples 4 shows none.
    EXPECT_EQ(sandbox.boxes.Texts().size(), 6u);
    sandbox.boxes.shown.clear();
    CCapturePreviewPictureView view;
    EXPECT_FALSE(Prepare(view, 0, 1, 3));
    EXPECT_FALSE(Prepare(view, 0, 1, 3));
    EXPECT_EQ(sandbox.boxes.Texts(), std::vector<std::string>{LoadUIString(60057)});
    EXPECT_TRUE(Prepare(view, 32767, 1, 1));
    EXPECT_FALSE(Prepare(view, 0, 1, 3));
    EXPECT_EQ(sandbox.boxes.Texts().size(), 2u);
}

class ScarceMemoryView final : public CCapturePreviewPictureView {
public:
    int failures = 0;

protected:
    std::unique_ptr<uint8_t[]> AllocateBlock(uint32_t size) override {
        if (failures > 0) {
            --failures;
            return nullptr;
        }
        return CCapturePreviewPictureView::AllocateBlock(size);
    }
};

TEST(PreviewPictureView, TheFirstFailedAllocationIsShownAndTheSecondIsThrownOn) {
    uitest::UiSandbox sandbox;
    ScarceMemoryView view;
    view.failures = 2;
    EXPECT_FALSE(Prepare(view, 8, 8, 3));
    EXPECT_EQ(sandbox.boxes.Texts(), std::vector<std::string>{LoadUIString(60057)});
    try {
        Prepare(view, 8, 8, 3);
        ADD_FAILURE() << "no error";
    } catch (const OrxErrp& error) {
        EXPECT_EQ(error->GetCode(), 1502);
        EXPECT_EQ(error->GetOrigin(), "CCapturePreviewPictureView::Create");
    }
    EXPECT_EQ(sandbox.boxes.Texts().size(), 1u);
    EXPECT_EQ(view.Block(), nullptr);
    EXPECT_TRUE(Prepare(view, 8, 8, 3));
    view.failures = 1;
    EXPECT_TRUE(Prepare(view, 4, 4, 3));  // reused: nothing to allocate
    EXPECT_FALSE(Prepare(view, 80, 8, 3));
    EXPECT_EQ(sandbox.boxes.Texts().size(), 2u);
}

// The average of the source pixels that a destination pixel covers, in doubles.
double AreaAverage(int dx, int dy, double factor, int channel) {
    double sum = 0;
    int count = 0;
    for (int y = int(dy * factor); y < int((dy + 1) * factor); ++y) {
        for (int x = int(dx * factor); x < int((dx + 1) * factor); ++x) {
            const int values[3] = {x ^ y, y, x};  // R, G, B
            sum += values[channel];
            ++count;
        }
    }
    return sum / count;
}

TEST(PreviewPictureView, ScalingAveragesTheAreaAndIsKeptUntilTheNextRender) {
    uitest::UiSandbox sandbox;
    for (int samples : {3, 1}) {
        CCapturePreviewPictureView view;
        ASSERT_TRUE(Prepare(view, 64, 48, samples));
        RenderPattern(view);
        const QImage scaled = view.Scaled(QSize(16, 12));
        ASSERT_EQ(scaled.size(), QSize(16, 12));
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb pixel = scaled.pixel(x, y);
                const double r = AreaAverage(x, y, 4.0, 0);
                EXPECT_NEAR(qRed(pixel), r, 2.0) << samples << " " << x << "," << y;
                if (samples == 3) {
                    EXPECT_NEAR(qGreen(pixel), AreaAverage(x, y, 4.0, 1), 2.0) << x << "," << y;
                    EXPECT_NEAR(qBlue(pixel), AreaAverage(x, y, 4.0, 2), 2.0) << x << "," << y;
                } else {
                    EXPECT_EQ(qGreen(pixel), qRed(pixel));
                }
            }
        }
        EXPECT_EQ(view.Scaled(QSize(16, 12)).cacheKey(), scaled.cacheKey());
        view.MarkRendered();
        EXPECT_NE(view.Scaled(QSize(16, 12)).cacheKey(), scaled.cacheKey());
    }
}

TEST(PreviewPictureView, TheCropOutlineInvertsItsBorderPixelsOnly) {
    uitest::UiSandbox sandbox;
    CCapturePreviewPictureView view;
    ASSERT_TRUE(Prepare(view, 8, 6, 3));
    RenderPattern(view);
    const QImage plain = view.Scaled(QSize(8, 6));
    const QRect outline(2, 1, 4, 3);  // columns 2..5, rows 1..3
    const QImage outlined = view.Scaled(QSize(8, 6), outline);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool onBorder = outline.contains(x, y) && (x == 2 || x == 5 || y == 1 || y == 3);
            const QRgb expected = onBorder ? plain.pixel(x, y) ^ 0x00FFFFFFu : plain.pixel(x, y);
            EXPECT_EQ(outlined.pixel(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(view.Scaled(QSize(8, 6)).pixel(2, 1), plain.pixel(2, 1));  // the outline is not kept
    // A crop as large as the drawn preview (less one pixel each side) draws no outline.
    EXPECT_TRUE(VisibleCropOutline(QSize(100, 80), QRect(0, 0, 98, 78)).isNull());
    EXPECT_TRUE(VisibleCropOutline(QSize(100, 80), QRect(0, 0, 100, 80)).isNull());
    EXPECT_EQ(VisibleCropOutline(QSize(100, 80), QRect(1, 1, 97, 78)), QRect(1, 1, 97, 78));
    EXPECT_TRUE(VisibleCropOutline(QSize(100, 80), QRect()).isNull());
}

TEST(PreviewPictureView, DrawingNeedsABlockAndTakesTheDestinationsSize) {
    uitest::UiSandbox sandbox;
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    CCapturePreviewPictureView view;
    EXPECT_FALSE(view.Draw(painter, nullptr));
    ASSERT_TRUE(Prepare(view, 4, 2, 3));
    RenderPattern(view);
    const QRect origin(5, 6, 0, 0);  // no size: the bitmap's own, at this corner
    EXPECT_TRUE(view.Draw(painter, &origin));
    const QRect stretched(10, 10, 8, 4);
    EXPECT_TRUE(view.Draw(painter, &stretched));
    painter.end();
    EXPECT_EQ(canvas.pixel(5 + 3, 6 + 1), qRgb(3 ^ 1, 1, 3));
    EXPECT_EQ(canvas.pixel(9, 8), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(4, 6), qRgb(255, 255, 255));
    EXPECT_NE(canvas.pixel(17, 13), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(18, 13), qRgb(255, 255, 255));
}

TEST(PreviewGeometry, ThePreviewIsShrunkToFitCentredAndNeverEnlarged) {
    struct Case {
        QSize image;
        QRect frame;
        double scale;
        QRect preview;
    };
    const Case cases[] = {
        {{100, 50}, {10, 20, 300, 200}, 1.0, {110, 95, 100, 50}},
        {{600, 400}, {0, 0, 300, 200}, 0.5, {0, 0, 300, 200}},
        {{3000, 2000}, {0, 0, 900, 700}, 0.3, {0, 50, 900, 600}},
        {{2000, 3000}, {0, 0, 900, 600}, 0.2, {250, 0, 400, 600}},
        {{101, 51}, {0, 0, 50, 50}, 50.0 / 101, {0, 13, 50, 25}},
    };
    for (const Case& c : cases) {
        const PreviewPlacement placement = PlacePreview(c.image, c.frame);
        EXPECT_DOUBLE_EQ(placement.scale, c.scale) << c.image.width();
        EXPECT_EQ(placement.previewRect, c.preview) << c.image.width();
    }
    EXPECT_TRUE(PlacePreview({100, 50}, QRect(0, 0, 0, 0)).previewRect.isEmpty());
    EXPECT_TRUE(PlacePreview({0, 0}, QRect(0, 0, 300, 200)).previewRect.isEmpty());
}

TEST(PreviewGeometry, TheCropFrameIsScaledToThePreview) {
    const PTRect image(0, 0, 999, 499);
    EXPECT_EQ(ScaleCropFrame(QSize(500, 250), image, PTRect(100, 50, 501, 301)), QRect(50, 25, 201, 126));
    EXPECT_TRUE(ScaleCropFrame(QSize(500, 250), image, PTRect()).isNull());
}

TEST(PreviewGeometry, AClickLandsOnTheImagePointUnderIt) {
    // Ratio 4: a 2000 x 1000 image drawn at 500 x 250 (scale 1: the preview bitmap is a
    // quarter of the sensor) from (10, 20).
    PreviewPlacement quarter;
    quarter.scale = 1.0;
    quarter.previewRect = QRect(10, 20, 500, 250);
    EXPECT_EQ(ClickBalancePoint(QPoint(10 + 100, 20 + 50), quarter, PTRect(0, 0, 1999, 999)), QPoint(402, 202));
    // Ratio 2.5: a 1250 x 500 image behind a 500 x 200 preview. Rounding the ratio to 3
    // would land 20 % of the image away from the click.
    PreviewPlacement twoAndAHalf;
    twoAndAHalf.scale = 1.0;
    twoAndAHalf.previewRect = QRect(0, 0, 500, 200);
    EXPECT_EQ(ClickBalancePoint(QPoint(400, 100), twoAndAHalf, PTRect(0, 0, 1249, 499)), QPoint(1001, 251));
    // A preview drawn at half its size: the click's offset counts twice.
    PreviewPlacement half;
    half.scale = 0.5;
    half.previewRect = QRect(0, 0, 250, 125);
    EXPECT_EQ(ClickBalancePoint(QPoint(100, 50), half, PTRect(0, 0, 1999, 999)), QPoint(802, 402));
}

}  // namespace
