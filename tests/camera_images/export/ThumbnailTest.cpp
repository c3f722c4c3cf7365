// Thumbnails: the fitted sizes and letterbox of each mode, the model limits, pixels against an
// independent block average, 16-bit rows through their high bytes (also when copied at scale
// 1.0), gray expansion and loading from a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "camera_images/export/Thumbnail.h"
#include "foundation/File.h"
#include "foundation/OrxErrp.h"
#include "imaging/PTErrorCodes.h"
#include "tests/support/common/ScratchFolder.h"

using namespace PictavelCore;

namespace {

template <class F>
int32_t OrxCode(F&& f) {
    try {
        f();
    } catch (const OrxErrp& e) {
        return e->GetCode();
    }
    return 0;
}

template <class F>
int32_t PTCode(F&& f) {
    try {
        f();
    } catch (PTErrorCodes c) {
        return int32_t(c);
    }
    return 0;
}

// A source picture: rows of `samples` interleaved samples of 1 or 2 bytes (little-endian).
struct Source {
    int32_t width, height, samples, bytes;
    std::vector<uint8_t> data;

    Source(int32_t w, int32_t h, int32_t s, int32_t b, uint32_t seed) : width(w), height(h), samples(s), bytes(b) {
        std::mt19937 random(seed);
        data.resize(size_t(w) * h * s * b);
        for (auto& v : data) v = uint8_t(random());
    }
    size_t RowBytes() const { return size_t(width) * samples * bytes; }
    const uint8_t* Row(int32_t y) const { return data.data() + size_t(y) * RowBytes(); }
    // The 8-bit value of a sample: the high byte of a 16-bit one.
    int Sample(int32_t x, int32_t y, int32_t s) const {
        return Row(y)[(size_t(x) * samples + s) * bytes + (bytes == 2 ? 1 : 0)];
    }
    PTRect Rect() const { return PTRect(0, 0, width - 1, height - 1); }
};

void Feed(Thumbnail& t, const Source& s) {
    for (int32_t y = 0; y < s.height; ++y) t.AddRow(s.Row(y));
}

// Output pixel (i, k) is the mean of a 2 x 2 grid of source pixels c apart: rows
// r0 = trunc(k * scale) + half (the first row for a sample row of 0) and r0 + c, columns
// trunc(i * scale) and that + c (kept inside the row), all 1-based rows counted from the top.
std::vector<uint8_t> BlockAverageReference(const Source& s, double scale, int32_t w, int32_t h) {
    const int32_t half = int32_t(std::trunc(scale * 0.5));
    const int32_t c = std::max(1, int32_t(std::trunc(scale / 2)));
    std::vector<uint8_t> out(size_t(w) * h * s.samples, 0);
    for (int32_t k = 0; k < h; ++k) {
        const int32_t next = int32_t(std::trunc(k * scale)) + half;
        const int32_t upper = std::max(next, 1) - 1;  // 0-based
        const int32_t lower = next + c - 1;
        if (lower >= s.height) break;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t left = std::min(int32_t(std::trunc(scale * i)), s.width - 1);
            const int32_t right = std::min(left + c, s.width - 1);
            for (int32_t ch = 0; ch < s.samples; ++ch) {
                const int sum = s.Sample(left, upper, ch) + s.Sample(right, upper, ch) + s.Sample(left, lower, ch) +
                                s.Sample(right, lower, ch);
                out[(size_t(k) * w + i) * s.samples + ch] = uint8_t(sum / 4);
            }
        }
    }
    return out;
}

std::vector<uint8_t> Pixels(Thumbnail& t) {
    const auto* data = static_cast<const uint8_t*>(t.GetData());
    return std::vector<uint8_t>(data, data + size_t(t.GetRowStride()) * t.Height());
}

TEST(ThumbnailFit, SizesAndLetterboxOfEachMode) {
    struct Case {
        const char* name;
        int32_t mode, maxSize, width, height;
        double scale;
        int32_t rectWidth, rectHeight, innerWidth, innerHeight, x, y;
    };
    const Case cases[] = {
        {"3:2 in the Exif box", Thumbnail::kExif, 0, 3000, 2000, 18.75, 160, 120, 160, 106, 0, 7},
        {"2:3 in the Exif box", Thumbnail::kExif, 0, 2000, 3000, 25.0, 160, 120, 80, 120, 40, 0},
        {"4:3 in the Exif box", Thumbnail::kExif, 0, 1600, 1200, 10.0, 160, 120, 160, 120, 0, 0},
        {"fits the Exif box", Thumbnail::kExif, 0, 150, 100, 1.0, 150, 100, 0, 0, 0, 0},
        {"4500 x 3000 at 375", Thumbnail::kFit, 375, 4500, 3000, 12.0, 375, 250, 375, 250, 0, 0},
        {"tall at the default 156", Thumbnail::kFit, 0, 1000, 3120, 20.0, 50, 156, 50, 156, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Thumbnail t;
        if (c.mode == Thumbnail::kExif) t.Setup(PTRect(0, 0, 9, 9), 3, 1, Thumbnail::kExif, Thumbnail::kCopy, -1);
        if (c.maxSize) t.SetMaxSize(PTRect(0, 0, c.maxSize - 1, c.maxSize - 1));
        PTRect r(0, 0, c.width - 1, c.height - 1);
        EXPECT_DOUBLE_EQ(t.ForceRectToThumbnailLimits(r, 3, -1), c.scale);
        EXPECT_EQ(r, PTRect(0, 0, c.rectWidth - 1, c.rectHeight - 1));
        if (c.scale == 1.0) continue;
        EXPECT_EQ(t.GetInnerWidth(), c.innerWidth);
        EXPECT_EQ(t.GetInnerHeight(), c.innerHeight);
        EXPECT_EQ(t.GetLetterboxX(), c.x);
        EXPECT_EQ(t.GetLetterboxY(), c.y);
    }
}

TEST(ThumbnailFit, ByteLimitShrinksInOnePercentSteps) {
    Thumbnail t;
    t.Setup(PTRect(0, 0, 9, 9), 3, 1, Thumbnail::kFitWithinBytes, Thumbnail::kCopy, 35000);
    PTRect r(0, 0, 999, 999);
    const double scale = t.ForceRectToThumbnailLimits(r, 3, 35000);
    const int64_t w = int64_t(r.right) + 1, h = int64_t(r.bottom) + 1;
    EXPECT_LE(w * h * 3, 35000);
    // The smallest number of 1 % steps from 1000 / 156 that fits.
    double expected = 1000.0 / 156;
    int64_t side = 156;
    while (side * side * 3 > 35000) {
        expected *= 1.01;
        side = int64_t(std::trunc(1000 / expected));
    }
    EXPECT_DOUBLE_EQ(scale, expected);
    EXPECT_EQ(w, side);
    // A limit that 50 steps cannot reach, and an empty rectangle, are refused.
    PTRect tooBig(0, 0, 999, 999);
    EXPECT_EQ(OrxCode([&] { t.ForceRectToThumbnailLimits(tooBig, 3, 10); }), 2202);
    PTRect empty(5, 5, 4, 4);
    EXPECT_EQ(OrxCode([&] { t.ForceRectToThumbnailLimits(empty, 3, -1); }), 2202);
}

TEST(ThumbnailLimits, ModelTextsInTheirOrder) {
    struct Case {
        const char* model;
        int32_t result, size, budget;
    };
    const Case cases[] = {
        {"TLX Pro Zeta", 375, 375, 35000},    {"OmniBack 16384", 255, 255, 35000},
        {"Pro Theta TLXD2", 375, 375, 35000}, {"TLXD2", 304, 304, 15000},
        {"Body TLXD1X", 288, 288, 15000},     {"QRS2C", 288, 288, 15000},
        {"tlx pro zeta", -1, 156, 0},         {"", -1, 156, 0},
    };
    for (const Case& c : cases) {
        Thumbnail t;
        EXPECT_EQ(t.SetLimitsForModel(c.model), c.result) << c.model;
        EXPECT_EQ(t.GetMaxWidth(), c.size) << c.model;
        EXPECT_EQ(t.GetMaxHeight(), c.size) << c.model;
        EXPECT_EQ(t.GetByteBudget(), c.budget) << c.model;
    }
    Thumbnail exif;
    exif.Setup(PTRect(0, 0, 99, 99), 3, 1, Thumbnail::kExif, Thumbnail::kBlockAverage, -1);
    EXPECT_EQ(exif.GetByteBudget(), 8500);
}

TEST(ThumbnailPixels, BlockAverageOfRgbAndGray) {
    for (int32_t samples : {3, 1}) {
        const Source s(1001, 667, samples, 1, 7 + samples);
        Thumbnail t;
        t.Setup(s.Rect(), samples, 1, Thumbnail::kFit, Thumbnail::kBlockAverage, -1);
        ASSERT_EQ(t.Width(), 156);
        ASSERT_EQ(t.Height(), 103);
        Feed(t, s);
        EXPECT_EQ(t.GetOutputRows(), 103);
        EXPECT_EQ(Pixels(t), BlockAverageReference(s, 1001.0 / 156, 156, 103)) << samples;
        EXPECT_EQ(t.GetPixelType(), samples == 3 ? PixelArray::kRGB : PixelArray::kGray);
    }
}

TEST(ThumbnailPixels, ExifModeLetterboxesBetweenBlackBars) {
    const Source s(600, 400, 3, 1, 3);
    Thumbnail t;
    t.Setup(s.Rect(), 3, 1, Thumbnail::kExif, Thumbnail::kBlockAverage, -1);
    Feed(t, s);
    ASSERT_EQ(t.Width(), 160);
    ASSERT_EQ(t.Height(), 120);
    EXPECT_EQ(t.GetInnerHeight(), 106);
    EXPECT_EQ(t.GetLetterboxY(), 7);
    const auto reference = BlockAverageReference(s, 3.75, 160, 106);
    const auto pixels = Pixels(t);
    for (int32_t y = 0; y < 120; ++y) {
        const bool inside = y >= 7 && y < 7 + 106;
        for (int32_t x = 0; x < 160 * 3; ++x) {
            const uint8_t want = inside ? reference[size_t(y - 7) * 480 + x] : 0;
            ASSERT_EQ(pixels[size_t(y) * 480 + x], want) << x << "," << y;
        }
    }
}

// A picture far wider than high (or higher than wide) keeps its shape: between the Exif
// mode's bars it is one row (or column) of the picture, and a fitted preview is that one row
// (or column) long, not a thumbnail with nothing of the picture in it.
TEST(ThumbnailPixels, AnExtremeShapeKeepsOneRowOrColumnOfThePicture) {
    struct Case {
        const char* label;
        int32_t width, height, mode;
        int32_t thumbWidth, thumbHeight;  // the thumbnail's size
        int32_t x, y, w, h;               // where the picture lies in it
    };
    const Case cases[] = {
        {"18000 x 3 between bars", 18000, 3, Thumbnail::kExif, 160, 120, 0, 59, 160, 1},
        {"3 x 18000 between bars", 3, 18000, Thumbnail::kExif, 160, 120, 79, 0, 1, 120},
        {"18000 x 3 fitted", 18000, 3, Thumbnail::kFit, 375, 1, 0, 0, 375, 1},
        {"3 x 18000 fitted", 3, 18000, Thumbnail::kFit, 1, 375, 0, 0, 1, 375},
        {"18000 x 1 fitted", 18000, 1, Thumbnail::kFit, 375, 1, 0, 0, 375, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> row(size_t(c.width) * 3, 200);
        Thumbnail t;
        t.SetLimitsForModel("TLX Pro Zeta");
        t.Setup(PTRect(0, 0, c.width - 1, c.height - 1), 3, 1, c.mode, Thumbnail::kBlockAverage, -1);
        for (int32_t y = 0; y < c.height; ++y) t.AddRow(row.data());
        t.Finish();
        ASSERT_EQ(t.Width(), c.thumbWidth);
        ASSERT_EQ(t.Height(), c.thumbHeight);
        const auto pixels = Pixels(t);
        for (int32_t y = 0; y < c.thumbHeight; ++y) {
            for (int32_t x = 0; x < c.thumbWidth; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                ASSERT_EQ(pixels[(size_t(y) * c.thumbWidth + x) * 3], inside ? 200 : 0) << x << "," << y;
            }
        }
    }
}

TEST(ThumbnailPixels, SixteenBitRowsGiveTheirHighBytes) {
    const Source wide(900, 600, 3, 2, 11);
    Thumbnail t;
    t.Setup(wide.Rect(), 3, 2, Thumbnail::kFit, Thumbnail::kBlockAverage, -1);
    Feed(t, wide);
    EXPECT_EQ(Pixels(t), BlockAverageReference(wide, 900.0 / 156, t.Width(), t.Height()));

    // At scale 1.0 the rows are copied: still one high byte a sample.
    const Source small(100, 80, 3, 2, 12);
    Thumbnail copy;
    copy.Setup(small.Rect(), 3, 2, Thumbnail::kExif, Thumbnail::kBlockAverage, -1);
    EXPECT_EQ(copy.GetResampling(), Thumbnail::kCopy);
    Feed(copy, small);
    const auto pixels = Pixels(copy);
    ASSERT_EQ(pixels.size(), size_t(100) * 80 * 3);
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 100; ++x)
            for (int32_t ch = 0; ch < 3; ++ch)
                ASSERT_EQ(pixels[(size_t(y) * 100 + x) * 3 + ch], small.Sample(x, y, ch)) << x << "," << y;
}

// Bilinear weights add up to 256: a flat picture stays flat, and the rows are produced at the
// same pace as by the block average.
TEST(ThumbnailPixels, BilinearKeepsAFlatPictureFlat) {
    Source s(780, 520, 3, 1, 1);
    std::fill(s.data.begin(), s.data.end(), uint8_t(173));
    Thumbnail t;
    t.Setup(s.Rect(), 3, 1, Thumbnail::kFit, Thumbnail::kBilinear, -1);
    EXPECT_EQ(t.GetResampling(), Thumbnail::kBilinear);
    Feed(t, s);
    EXPECT_GT(t.GetOutputRows(), 90);
    const auto pixels = Pixels(t);
    for (size_t i = 0; i < size_t(t.GetOutputRows()) * size_t(t.GetRowStride()); ++i) ASSERT_EQ(pixels[i], 173) << i;
}

TEST(ThumbnailRows, ExtraNullAndUnknownRows) {
    const Source s(50, 40, 3, 1, 1);
    Thumbnail t;
    t.Setup(s.Rect(), 3, 1, Thumbnail::kFit, Thumbnail::kCopy, -1);
    Feed(t, s);
    const auto before = Pixels(t);
    t.AddRow(s.Row(0));  // beyond the height
    t.AddRow(nullptr);
    EXPECT_EQ(Pixels(t), before);
    EXPECT_EQ(t.GetOutputRows(), 40);

    Thumbnail odd;
    odd.Setup(PTRect(0, 0, 999, 999), 3, 1, Thumbnail::kFit, 7, -1);
    EXPECT_EQ(PTCode([&] { odd.AddRow(s.Row(0)); }), 2202);
    Thumbnail tooLarge;
    EXPECT_EQ(PTCode([&] { tooLarge.Setup(PTRect(0, 0, 156, 10), 3, 1, Thumbnail::kFit, Thumbnail::kCopy, -1); }),
              2202);
}

TEST(ThumbnailRows, SetupAgainClearsTheLetterboxOfTheLastPicture) {
    Thumbnail t;
    const Source wide(1600, 1200, 3, 1, 5);  // fills all of 160 x 120
    t.Setup(wide.Rect(), 3, 1, Thumbnail::kExif, Thumbnail::kBlockAverage, -1);
    Feed(t, wide);
    const Source tall(400, 600, 3, 1, 6);  // 80 wide, bars left and right
    t.Setup(tall.Rect(), 3, 1, Thumbnail::kExif, Thumbnail::kBlockAverage, -1);
    Feed(t, tall);
    const auto pixels = Pixels(t);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 40 * 3; ++x) ASSERT_EQ(pixels[size_t(y) * 480 + x], 0) << x << "," << y;
}

TEST(ThumbnailRows, FinishKeepsThePixels) {
    const Source s(300, 200, 1, 1, 2);
    Thumbnail t;
    t.Setup(s.Rect(), 1, 1, Thumbnail::kFit, Thumbnail::kBlockAverage, -1);
    Feed(t, s);
    const auto before = Pixels(t);
    t.Finish();
    EXPECT_TRUE(t.IsFinished());
    EXPECT_EQ(Pixels(t), before);
    t.AddRow(s.Row(0));  // the work blocks are gone: nothing happens
    EXPECT_EQ(Pixels(t), before);
}

TEST(ThumbnailGray, ExpandsToThreeEqualSamples) {
    const Source s(1600, 1200, 1, 1, 9);
    Thumbnail t;
    t.Setup(s.Rect(), 1, 1, Thumbnail::kExif, Thumbnail::kBlockAverage, -1);
    Feed(t, s);
    const auto gray = Pixels(t);
    t.ExpandGrayToRGB();
    EXPECT_EQ(t.GetSamplesPerPixel(), 3);
    EXPECT_EQ(t.GetPixelType(), PixelArray::kRGB);
    EXPECT_EQ(t.GetRowStride(), 480);
    const auto rgb = Pixels(t);
    ASSERT_EQ(rgb.size(), gray.size() * 3);
    for (size_t i = 0; i < gray.size(); ++i)
        ASSERT_TRUE(rgb[3 * i] == gray[i] && rgb[3 * i + 1] == gray[i] && rgb[3 * i + 2] == gray[i]) << i;
    t.ExpandGrayToRGB();  // already RGB: nothing
    EXPECT_EQ(Pixels(t), rgb);
}

TEST(ThumbnailFile, LoadsPixelsFromAnOffset) {
    ScratchFolder folder;
    std::string bytes(7, 'x');
    for (int i = 0; i < 4 * 3 * 3; ++i) bytes += char(i);
    const std::string path = folder.Write("thumb.bin", bytes);
    File file{FilePathSpec(path)};
    file.Open(File::kReadBinary);

    Thumbnail t;
    t.SetRect(PTRect(0, 0, 3, 2));
    t.SetPixelType(PixelArray::kRGB);
    t.LoadFromFile(file, 7);
    EXPECT_EQ(t.GetRowStride(), 12);
    EXPECT_EQ(Pixels(t), std::vector<uint8_t>(bytes.begin() + 7, bytes.end()));

    t.SetRect(PTRect(0, 0, 3, 3));  // one row more than the file holds
    EXPECT_EQ(PTCode([&] { t.LoadFromFile(file, 7); }), 2201);
    EXPECT_FALSE(t.IsAllocated());
    Thumbnail empty;
    empty.SetRect(PTRect());
    EXPECT_EQ(PTCode([&] { empty.LoadFromFile(file, 0); }), 2201);
}

}  // namespace
