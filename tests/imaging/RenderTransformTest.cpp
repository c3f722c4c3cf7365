// The strip renderer through colour transforms of the generated colour folder, against lcms2
// applied directly to the same pattern with the same profiles and flags.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/PlaneLayout.h"
#include "imaging/RenderBuffer.h"
#include "imaging/testing/ScriptedSharpenModule.h"
#include "imaging/testing/SyntheticImage.h"
#include "platform/Threads.h"
#include "platform/WorkerPool.h"
#include "platform/colour/TcmsFlags.h"
#include "platform/folders/SystemFolders.h"

using namespace PictavelCore;
using PictavelCore::testing::ScriptedSharpenModule;
using PictavelCore::testing::SyntheticImage;

namespace {

constexpr int32_t kWidth = 37;
constexpr int32_t kHeight = 23;

// The pattern of the synthetic image, interleaved, row after row.
std::vector<uint16_t> Pattern(int32_t width = kWidth, int32_t height = kHeight) {
    std::vector<uint16_t> samples;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) samples.push_back(SyntheticImage::Sample(x, y, k));
        }
    }
    return samples;
}

// lcms2 over the files of the colour folder, as the colour layer builds it for 16-bit input.
template <class Out>
std::vector<Out> Lcms(const std::vector<std::string>& files, const std::vector<uint16_t>& in, cmsUInt32Number inFormat,
                      cmsUInt32Number outFormat) {
    std::vector<cmsHPROFILE> profiles;
    for (const std::string& file : files) {
        profiles.push_back(cmsOpenProfileFromFile((Platform::ColorFolder() + "/" + file).c_str(), "r"));
    }
    cmsHTRANSFORM transform =
        cmsCreateMultiprofileTransform(profiles.data(), cmsUInt32Number(profiles.size()), inFormat, outFormat,
                                       INTENT_RELATIVE_COLORIMETRIC, Platform::cms::LcmsTransformFlags(inFormat));
    for (cmsHPROFILE p : profiles) cmsCloseProfile(p);
    std::vector<Out> out(in.size());
    cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size() / 3));
    cmsDeleteTransform(transform);
    return out;
}

class RenderTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ColorEngine* engine = ColorEngine::Get(0, 1);
        ASSERT_EQ(engine->GetSetupError(), 0);
        image_.SetChain({{FixedProfileNames::Name(FixedProfile::kProPhotoRgb), 1, {}}},
                        {{FixedProfileNames::Name(FixedProfile::kSrgb), 2, {}}});
    }
    void TearDown() override { ColorEngine::DeleteInstance(); }

    void Prepare(int32_t type, int32_t width, int32_t height) {
        buffer_.SetPixelType(type);
        buffer_.SetBytesPerSample(1);
        buffer_.SetRect(PTRect(0, 0, width - 1, height - 1));
        buffer_.SetRowStride(width * buffer_.GetSamplesPerPixel());
        buffer_.Create(uint32_t(buffer_.GetRowStride() * height));
    }

    const uint8_t* Data() { return static_cast<const uint8_t*>(buffer_.GetData()); }

    SyntheticImage image_{kWidth, kHeight};
    ImageProcessParam param_;
    RenderBuffer buffer_;
};

TEST_F(RenderTransformTest, ARenderEqualsLcmsOnThePattern) {
    Prepare(PixelArray::kRGB, kWidth, kHeight);
    image_.Render(param_, &buffer_, false, nullptr, 1);
    const std::vector<uint8_t> want =
        Lcms<uint8_t>({"ProPhotoRGB.icm", "TALVO_sRGB.icm"}, Pattern(), TYPE_RGB_16, TYPE_RGB_8);
    EXPECT_EQ(std::memcmp(Data(), want.data(), want.size()), 0);
}

// A turned destination is written through negative steps, which the colour layer evaluates
// on its general path; the pixels are lcms2's, turned.
TEST_F(RenderTransformTest, ATurnedRenderEqualsLcmsTurned) {
    param_.rotation = 90.0f;
    Prepare(PixelArray::kBGR, kHeight, kWidth);
    image_.Render(param_, &buffer_, false, nullptr, 1);
    const std::vector<uint8_t> want =
        Lcms<uint8_t>({"ProPhotoRGB.icm", "TALVO_sRGB.icm"}, Pattern(), TYPE_RGB_16, TYPE_RGB_8);
    for (int32_t y = 0; y < kWidth; ++y) {
        for (int32_t x = 0; x < kHeight; ++x) {
            const int32_t sx = y;
            const int32_t sy = kHeight - 1 - x;
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(Data()[(y * kHeight + x) * 3 + (2 - k)], want[size_t((sy * kWidth + sx) * 3 + k)])
                    << "(" << x << ", " << y << ")";
            }
        }
    }
}

// The ranges the worker pools ran, as the pools' observer saw them.
struct BandLog {
    std::mutex mutex;
    size_t bands = 0;

    static BandLog& Instance() {
        static BandLog log;
        return log;
    }
    static void Observe(size_t, size_t) {
        BandLog& log = Instance();
        std::lock_guard<std::mutex> lock(log.mutex);
        ++log.bands;
    }
};

// Strips this large (two of 120 rows of 640 pixels) are evaluated in bands of rows over the render
// pool's workers: the bytes of one pass, whatever the count, within a code of lcms2's.
TEST_F(RenderTransformTest, ALargeStripInBandsEqualsOnePass) {
    constexpr int32_t kLargeWidth = 640, kLargeHeight = 240;
    SyntheticImage large{kLargeWidth, kLargeHeight};
    large.SetChain({{FixedProfileNames::Name(FixedProfile::kProPhotoRgb), 1, {}}},
                   {{FixedProfileNames::Name(FixedProfile::kSrgb), 2, {}}});
    // The render pool is made at first use for the processors there are then: three or more.
    Platform::SetProcessorCountForTesting(std::max<uint32_t>(Platform::ProcessorCount(), 3));
    const uint32_t poolSize = Platform::WorkerPool::Shared().Size();
    Platform::SetProcessorCountForTesting(0);
    ASSERT_GT(poolSize, 1u) << "a pool with workers";
    Platform::WorkerPool::SetRangeObserverForTesting(&BandLog::Observe);
    // The bands the render ran in.
    auto render = [&](uint32_t processors, std::vector<uint8_t>& pixels) {
        {
            std::lock_guard<std::mutex> lock(BandLog::Instance().mutex);
            BandLog::Instance().bands = 0;
        }
        Platform::SetProcessorCountForTesting(processors);
        Prepare(PixelArray::kRGB, kLargeWidth, kLargeHeight);
        large.Render(param_, &buffer_, false, nullptr, 1);
        Platform::SetProcessorCountForTesting(0);
        pixels.assign(Data(), Data() + size_t(kLargeWidth) * kLargeHeight * 3);
        std::lock_guard<std::mutex> lock(BandLog::Instance().mutex);
        return BandLog::Instance().bands;
    };
    std::vector<uint8_t> onePass, inBands;
    EXPECT_EQ(render(1, onePass), 0u) << "one processor: one pass";
    for (const uint32_t processors : {3u, 8u}) {
        SCOPED_TRACE(processors);
        EXPECT_GE(render(processors, inBands), 2u * processors) << "each large strip in a band a processor";
        EXPECT_TRUE(inBands == onePass);
    }
    Platform::WorkerPool::SetRangeObserverForTesting(nullptr);
    const std::vector<uint8_t> want = Lcms<uint8_t>({"ProPhotoRGB.icm", "TALVO_sRGB.icm"},
                                                    Pattern(kLargeWidth, kLargeHeight), TYPE_RGB_16, TYPE_RGB_8);
    int largest = 0;
    for (size_t i = 0; i < want.size(); ++i) largest = std::max(largest, std::abs(int(onePass[i]) - int(want[i])));
    EXPECT_LE(largest, 1);
}

// A one-channel destination takes the transform's colour into the strip and the gray from there.
TEST_F(RenderTransformTest, AGrayDestinationTakesTheGrayOfTheTransformedColour) {
    Prepare(PixelArray::kGray, kWidth, kHeight);
    image_.Render(param_, &buffer_, false, nullptr, 1);
    const std::vector<uint16_t> colour =
        Lcms<uint16_t>({"ProPhotoRGB.icm", "TALVO_sRGB.icm"}, Pattern(), TYPE_RGB_16, TYPE_RGB_16);
    for (size_t i = 0; i < size_t(kWidth * kHeight); ++i) {
        const double green = colour[i * 3 + 1];
        const double blue = colour[i * 3 + 2];
        const auto gray = static_cast<uint32_t>(double(colour[i * 3]) * 0.299 + green * 0.587 + blue * 0.114);
        ASSERT_EQ(Data()[i], gray >> 8) << "pixel " << i;
    }
}

// With sharpening the strip goes to the Lab space, through the module (which here changes
// nothing) and from the Lab space to the output.
TEST_F(RenderTransformTest, ASharpenedRenderPassesThroughTheLabSpace) {
    ScriptedSharpenModule module;
    SyntheticImage tall(kWidth, 96);
    tall.SetChain({{FixedProfileNames::Name(FixedProfile::kProPhotoRgb), 1, {}}},
                  {{FixedProfileNames::Name(FixedProfile::kSrgb), 2, {}}});
    param_.sharpenA = 10;
    param_.sharpenB = 10;
    Prepare(PixelArray::kRGB, kWidth, 96);
    tall.Render(param_, &buffer_, false, nullptr, 1);
    ASSERT_EQ(module.Calls(ScriptedSharpenModule::Entry::kStripWithProgress), 3);
    std::vector<uint16_t> pattern;
    for (int32_t y = 0; y < 96; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            for (int k = 0; k < 3; ++k) pattern.push_back(SyntheticImage::Sample(x, y, k));
        }
    }
    const std::vector<uint16_t> lab =
        Lcms<uint16_t>({"ProPhotoRGB.icm", "lab8_mft2.icm"}, pattern, TYPE_RGB_16, TYPE_Lab_16);
    const std::vector<uint8_t> want = Lcms<uint8_t>({"lab8_mft2.icm", "TALVO_sRGB.icm"}, lab, TYPE_Lab_16, TYPE_RGB_8);
    EXPECT_EQ(std::memcmp(Data(), want.data(), want.size()), 0);
}

// A strip and a destination of different sizes would make either path read rows never
// written or write past the destination.
TEST_F(RenderTransformTest, ApplyingToAnotherSizeIsRefusedWithOrWithoutATransform) {
    uint16_t source[6 * 4 * 3] = {};
    uint8_t destination[6 * 4 * 3] = {};
    PlaneLayout from;
    from.kind = PlaneLayout::kThreePlanes;
    from.bitsPerSample = 16;
    from.columnStep = 6;
    from.rowStep = 36;
    from.rows = 4;
    from.columns = 6;
    for (int k = 0; k < 3; ++k) from.plane[k] = reinterpret_cast<uint8_t*>(source) + 2 * k;
    PlaneLayout to = from;
    to.bitsPerSample = 8;
    to.columnStep = 3;
    to.rowStep = 18;
    for (int k = 0; k < 3; ++k) to.plane[k] = destination + k;
    const OrxRef<ColorTransform> transform = image_.GetRenderTransform(param_, 1, 1);
    ASSERT_TRUE(transform);
    for (const auto& [rows, columns] : {std::pair{5, 6}, std::pair{4, 5}}) {
        to.rows = rows;
        to.columns = columns;
        for (const OrxRef<ColorTransform>& used : {OrxRef<ColorTransform>(), transform}) {
            try {
                image_.ApplyTransform(used, from, to);
                ADD_FAILURE() << "no throw";
            } catch (const OrxErrp& e) {
                EXPECT_EQ(e->GetCode(), 1727);
            }
        }
    }
    to.rows = 4;
    to.columns = 6;
    to.kind = PlaneLayout::kNone;
    EXPECT_THROW(image_.ApplyTransform(OrxRef<ColorTransform>(), from, to), OrxErrp) << "no layout to copy into";
}

}  // namespace
