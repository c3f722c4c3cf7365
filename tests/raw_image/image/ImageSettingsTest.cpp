// Output settings of a family-0 image: type, rotation, sub-sampling, window, descriptor
// geometry, white balance, saturation, sharpening, extension and hidden values, and the stored
// process-parameter block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "raw_image/formats/ImageExtensionRecords.h"
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/raw_image/image/ImageFixture.h"

using namespace TethrixSdk;

namespace {

using rawgen::RawFileBuilder;
using rawiotest::ImageTest;
using rawiotest::Opened;

// The 22-byte block as the camera writes it: checksum, type and balance nibbles, three
// neutral values, rotation, window, saturation, all little-endian.
std::vector<uint8_t> Block(int type, int balance, std::array<uint16_t, 3> neutral, uint16_t rotation,
                           std::array<uint16_t, 4> window, uint8_t saturation, int checksumError = 0)
{
    std::vector<uint8_t> b(22, 0);
    b[1] = static_cast<uint8_t>(type << 4 | balance);
    const auto put = [&](size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    for (int i = 0; i < 3; ++i) put(2 + 2 * i, neutral[i]);
    put(8, rotation);
    for (int i = 0; i < 4; ++i) put(10 + 2 * i, window[i]);
    b[18] = saturation;
    int sum = 0;
    for (size_t i = 1; i < 22; ++i) sum += b[i];
    b[0] = static_cast<uint8_t>(sum + checksumError);
    return b;
}

class ImageSettings : public ImageTest {
protected:
    // A 64 x 48 colour (or monochrome) family-0 image, camera line 2.
    Opened Image(bool colour = true, std::vector<uint8_t> processBlock = {}, uint32_t height = 48)
    {
        RawFileBuilder builder = Family0(64, height, colour);
        builder.Options().processBlock = std::move(processBlock);
        Opened opened = OpenFamily0(builder);
        EXPECT_EQ(opened.status, 0u);
        return opened;
    }

    // The output geometry; its status goes to `status`, or must be success when none is given.
    static SdkOutputGeometry Geometry(SdkImageBase& image, SdkStatus* status = nullptr)
    {
        SdkOutputGeometry g{};
        const SdkStatus result = image.UpdateDescriptorGeometry(&g);
        if (status != nullptr)
            *status = result;
        else
            EXPECT_EQ(sdk_status::kOk, result);
        return g;
    }
};

TEST_F(ImageSettings, RotationAcceptsQuarterTurnsAndStoresNegativeOnesPlus360)
{
    Opened o = Image();
    struct Case {
        float degrees;
        SdkStatus status;
        float stored;
    };
    for (const Case c :
         {Case{-90, sdk_status::kOk, 270}, Case{-270, sdk_status::kOk, 90}, Case{180, sdk_status::kOk, 180},
          Case{90.9f, sdk_status::kOk, 90.9f}, Case{45, sdk_status::kBadRotation, 90.9f},
          Case{360, sdk_status::kBadRotation, 90.9f}, Case{-180, sdk_status::kOk, 180}}) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(o.image->SetRotateType(c.degrees), c.status);
        float stored = -1;
        ASSERT_EQ(sdk_status::kOk, o.image->GetRotateType(&stored));
        EXPECT_FLOAT_EQ(stored, c.stored);
    }
}

TEST_F(ImageSettings, SubSampleIsOneOrAnEvenFactorUpTo32)
{
    Opened o = Image();
    struct Case {
        uint16_t factor;
        SdkStatus status;
    };
    for (const Case c : {Case{1, sdk_status::kOk}, Case{2, sdk_status::kOk}, Case{32, sdk_status::kOk},
                         Case{3, sdk_status::kSubSampleOdd}, Case{31, sdk_status::kSubSampleOdd},
                         Case{0, sdk_status::kSubSampleRange}, Case{33, sdk_status::kSubSampleRange}}) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(o.image->SetSubSample(c.factor), c.status);
    }
    uint16_t factor = 0;
    ASSERT_EQ(sdk_status::kOk, o.image->GetSubSample(&factor));
    EXPECT_EQ(factor, 32);
    ASSERT_EQ(sdk_status::kOk, o.image->SetImagePadBytes(7));
    uint8_t pad = 0;
    ASSERT_EQ(sdk_status::kOk, o.image->GetImagePadBytes(&pad));
    EXPECT_EQ(pad, 7);
}

TEST_F(ImageSettings, WindowChecksComeInTheirOrderAndMapIntoTheSensor)
{
    Opened o = Image();  // net frame 52 x 36 behind margins of 6
    struct Case {
        const char* name;
        SdkRect16 window;
        SdkStatus status;
        SdkRect16 sensor;
    };
    const Case cases[] = {
        {"valid", {2, 4, 20, 10}, sdk_status::kOk, {8, 10, 20, 10}},
        {"whole frame", {0, 0, 52, 36}, sdk_status::kOk, {6, 6, 52, 36}},
        {"negative x", {0xFFFE, 0, 8, 8}, sdk_status::kWindowNegative, {}},
        {"negative width before a small one", {0, 0, 0x8000, 2}, sdk_status::kWindowNegative, {}},
        {"width 7", {0, 0, 7, 8}, sdk_status::kWindowTooSmall, {}},
        {"x at the frame's width", {52, 0, 8, 8}, sdk_status::kEmptyWindow, {}},
        {"one pixel past", {0, 0, 52, 37}, sdk_status::kWindowPastFrame, {}},
        {"odd x", {3, 0, 8, 8}, sdk_status::kWindowOdd, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkRect16 rect = c.window;
        EXPECT_EQ(o.image->MapWindowToSensor(&rect), c.status);
        if (c.status == 0) {
            EXPECT_EQ(std::memcmp(&rect, &c.sensor, sizeof rect), 0);
            SdkRect16 back = rect;
            EXPECT_EQ(o.image->MapWindowFromSensor(&back), 0);
            EXPECT_EQ(std::memcmp(&back, &c.window, sizeof back), 0);
        }
    }
    // Rotated by 90 the output frame is 36 x 52.
    ASSERT_EQ(sdk_status::kOk, o.image->SetRotateType(90));
    SdkRect16 rotated{0, 0, 36, 52};
    EXPECT_EQ(o.image->MapWindowToSensor(&rotated), 0);
    EXPECT_EQ(rotated.x, 6);
    EXPECT_EQ(rotated.y, 6);
    EXPECT_EQ(rotated.width, 52);
    EXPECT_EQ(rotated.height, 36);
    SdkRect16 tooWide{0, 0, 52, 36};
    EXPECT_EQ(o.image->MapWindowToSensor(&tooWide), 0x6F08);
}

TEST_F(ImageSettings, OutputTypesOfColourAndMonochromeImages)
{
    Opened colour = Image(true);
    Opened mono = Image(false);
    for (int32_t type = -1; type <= 21; ++type) {
        SCOPED_TRACE(type);
        const bool colourGives = type >= 0 && type <= 14 && type != 1;
        const bool monoGives = type == 2 || type == 3 || type == 15 || type == 16;
        EXPECT_EQ(colour.image->SetImageType(type, 0), colourGives ? 0 : 0x4113);
        EXPECT_EQ(mono.image->SetImageType(type, 0), monoGives ? 0 : 0x4113);
    }
}

TEST_F(ImageSettings, RawOutputDropsTheMarginsAndProcessedOutputRestoresThem)
{
    Opened o = Image();
    ASSERT_EQ(o.image->SetImageType(0, 0), 0);
    SdkRect16 w = o.image->OutputWindowValue();
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.width, 64);
    EXPECT_EQ(w.height, 48);
    EXPECT_EQ(Geometry(*o.image).width, 64u);
    ASSERT_EQ(o.image->SetImageType(4, 0), 0);
    w = o.image->OutputWindowValue();
    EXPECT_EQ(w.x, 6);
    EXPECT_EQ(w.y, 6);
    EXPECT_EQ(w.width, 52);
    EXPECT_EQ(w.height, 36);
}

TEST_F(ImageSettings, DescriptorGeometryPerRotationMatchesHandValues)
{
    Opened o = Image();
    ASSERT_EQ(o.image->SetSubSample(2), 0);
    ASSERT_EQ(o.image->SetImagePadBytes(3), 0);
    struct Case {
        float rotation;
        uint32_t width, height, thumbWidth, thumbHeight, thumbBytes, outWidth, outHeight, outBytes, stripBytes;
    };
    // Type 4: 3 bytes a pixel. Window 52 x 36 at sub-sample 2: 26 x 18. Thumbnail 16 x 12.
    const Case cases[] = {
        {0, 52, 36, 16, 12, (16 * 3 + 3) * 12, 26, 18, (26 * 3 + 3) * 18, 26 * 3 + 3},
        {180, 52, 36, 16, 12, (16 * 3 + 3) * 12, 26, 18, (26 * 3 + 3) * 18, 26 * 3 + 3},
        {90, 36, 52, 12, 16, (12 * 3 + 3) * 16, 18, 26, (18 * 3 + 3) * 26, 18 * 3 + 3},
        {270, 36, 52, 12, 16, (12 * 3 + 3) * 16, 18, 26, (18 * 3 + 3) * 26, 18 * 3 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        ASSERT_EQ(o.image->SetRotateType(c.rotation), 0);
        SdkStatus status{-1};
        const SdkOutputGeometry g = Geometry(*o.image, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(g.channels, 3u);
        EXPECT_EQ(g.bytesPerSample, 1u);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.thumbnailWidth, c.thumbWidth);
        EXPECT_EQ(g.thumbnailHeight, c.thumbHeight);
        EXPECT_EQ(g.thumbnailBytes, c.thumbBytes);
        EXPECT_EQ(g.outputWidth, c.outWidth);
        EXPECT_EQ(g.outputHeight, c.outHeight);
        EXPECT_EQ(g.outputBytes, c.outBytes);
        EXPECT_EQ(g.stripBytes, c.stripBytes);
        EXPECT_EQ(g.bandBytes, (3u * 64 + 3) * 22);
        EXPECT_EQ(g.frameBytes, (3u * 64 + 3) * 50);
        EXPECT_EQ(g.rawEnd, 2048u + 3 * 16 * 12 + 64 * 48);
    }
}

TEST_F(ImageSettings, StripRowsGrowUntilTheLastStripIsEmptyOrHoldsSix)
{
    Opened o = Image(true, {}, 1012);
    struct Case {
        uint16_t height;
        uint32_t rows;
    };
    // 1000: 1000 mod 6 = 4, mod 8 = 0. 100: mod 6 = 4, mod 8 = 4, mod 10 = 0. 1 to 5: 6 rows.
    for (const Case c : {Case{1000, 8}, Case{100, 10}, Case{36, 6}, Case{5, 6}, Case{1, 6}, Case{7, 8}}) {
        SCOPED_TRACE(c.height);
        const SdkRect16 window{6, 6, 52, c.height};
        ASSERT_EQ(sdk_status::kOk, o.image->SetOutputWindow(&window));
        EXPECT_EQ(Geometry(*o.image).stripBytes, 52u * 3 * c.rows);
    }
}

TEST_F(ImageSettings, WhiteBalanceTypesTakeTheCameraLinesValues)
{
    Opened o = Image();
    struct Case {
        int32_t type;
        SdkStatus status;
        std::array<uint16_t, 3> values;
        int32_t preset;
    };
    const uint16_t custom[3] = {11, 22, 33};
    // Camera line 2: the M6 values of the built-in settings.
    // clang-format off
    const Case cases[] = {
        {1, sdk_status::kOk, {145, 233, 97}, 0}, {2, sdk_status::kOk, {205, 250, 97}, 1},
        {3, sdk_status::kOk, {141, 211, 79}, 2}, {4, sdk_status::kOk, {155, 250, 105}, 3},
        {6, sdk_status::kOk, {240, 240, 240}, 0}, {5, sdk_status::kOk, {11, 22, 33}, 0},
        {7, sdk_status::kBadWhiteBalanceType, {11, 22, 33}, 0}, {0, sdk_status::kBadWhiteBalanceType, {11, 22, 33}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(o.image->SetWhiteBalance(c.type, custom), c.status);
        int32_t type = 0;
        std::array<uint16_t, 3> values{};
        ASSERT_EQ(sdk_status::kOk, o.image->GetWhiteBalance(&type, values.data()));
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(o.image->Pipeline()->Get<PipelineParam::WhiteBalance>(), c.values);
        int32_t preset = -1;
        ASSERT_EQ(o.image->GetExtension(30, &preset), 0);
        EXPECT_EQ(preset, c.preset);
    }
}

TEST_F(ImageSettings, WhiteBalanceModeNeedsExactlyOneFlag)
{
    Opened o = Image();
    struct Case {
        int32_t presetFlag, presetIndex, customFlag;
        uint16_t v1, v2, v3;
        SdkStatus status;
        int32_t type;
    };
    // clang-format off
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, sdk_status::kOk, 1}, {1, 3, 0, 0, 0, 0, sdk_status::kOk, 4},
        {1, 4, 0, 0, 0, 0, sdk_status::kBadBalancePreset, 4}, {0, 0, 1, 0, 0, 0, sdk_status::kOk, 6},
        {0, 0, 1, 1, 2, 3, sdk_status::kOk, 5}, {1, 0, 1, 0, 0, 0, sdk_status::kBadBalanceRequest, 5},
        {0, 0, 0, 0, 0, 0, sdk_status::kBadBalanceRequest, 5}, {2, 0, 0, 0, 0, 0, sdk_status::kBadBalanceRequest, 5},
        {0, 0, 2, 0, 0, 0, sdk_status::kBadBalanceRequest, 5}, {-1, 0, 1, 0, 0, 0, sdk_status::kBadBalanceRequest, 5},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.presetFlag << "," << c.presetIndex << "," << c.customFlag);
        const uintptr_t pair = uintptr_t{c.v1} | uintptr_t{c.v2} << 16;
        EXPECT_EQ(o.image->SetExtension(20, static_cast<uintptr_t>(c.presetFlag), static_cast<uintptr_t>(c.presetIndex),
                                        static_cast<uintptr_t>(c.customFlag), pair, c.v3),
                  c.status);
        int32_t type = 0;
        uint16_t values[3];
        ASSERT_EQ(sdk_status::kOk, o.image->GetWhiteBalance(&type, values));
        EXPECT_EQ(type, c.type);
    }
    SdkWhiteBalanceModeExtension mode{};
    ASSERT_EQ(o.image->GetExtension(20, &mode), 0);
    EXPECT_EQ(mode.customFlag, 1);
    EXPECT_EQ(mode.presetFlag, 0);
    EXPECT_EQ(mode.values[0], 1);
    EXPECT_EQ(mode.values[2], 3);

    // A monochrome image reports neither flag.
    Opened mono = Image(false);
    ASSERT_EQ(mono.image->GetExtension(20, &mode), 0);
    EXPECT_EQ(mode.presetFlag + mode.customFlag, 0);
}

TEST_F(ImageSettings, SaturationModeSelectsTheLinesMatrix)
{
    Opened o = Image();
    EXPECT_EQ(o.image->SetExtension(19, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(o.image->Pipeline()->Get<PipelineParam::ColorPath>(), 1);
    EXPECT_EQ(o.image->Pipeline()->Get<PipelineParam::ColorBlockA>()[0], settings_.m6LoSatMatrix[0]);
    EXPECT_EQ(o.image->SetExtension(21, 2, 0, 0, 0, 0), 0x6F0D);
    int32_t mode = -1;
    EXPECT_EQ(o.image->GetExtension(21, &mode), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(o.image->SetExtension(19, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(o.image->Pipeline()->Get<PipelineParam::ColorBlockA>()[0], settings_.m6HiSatMatrix[0]);
}

TEST_F(ImageSettings, ExtensionValuesOfTheBaseClass)
{
    Opened o = Image();
    struct Case {
        const char* name;
        int32_t id;
        uintptr_t v1, v2;
        SdkStatus status;
    };
    const Case sets[] = {
        {"sharpening without a level table", 22, 1, 5, sdk_status::kNoSharpening},
        {"sharpening mode 3", 22, 3, 0, sdk_status::kValueOutOfRange},
        {"sharpening off", 22, 0, 0, sdk_status::kOk},
        {"feature off", 23, 0, 9, sdk_status::kOk},
        {"feature on without a level", 23, 100, 0, sdk_status::kFeatureLevelMissing},
        {"feature value 50", 23, 50, 0, sdk_status::kValueOutOfRange},
        {"exposure not offered", 25, 0, 0, sdk_status::kNoSuchExtension},
        {"unknown id", 99, 0, 0, sdk_status::kNoSuchExtension},
    };
    for (const Case& c : sets) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(o.image->SetExtension(c.id, c.v1, c.v2, 0, 0, 0), c.status);
    }
    SdkSharpeningExtension sharpening{-1, -1, -1, -1};
    ASSERT_EQ(o.image->GetExtension(22, &sharpening), 0);
    EXPECT_EQ(sharpening.mode, 0);
    EXPECT_EQ(sharpening.tablePresent, 0);
    SdkExposureExtension exposure{};
    ASSERT_EQ(o.image->GetExtension(25, &exposure), 0);
    EXPECT_EQ(exposure.supported, 0);
    uint16_t version[5] = {};
    ASSERT_EQ(o.image->GetExtension(37, version), 0);
    EXPECT_EQ(version[0], 2);
    EXPECT_EQ(version[4], 28);
    int32_t looks = 0;
    ASSERT_EQ(o.image->GetExtension(27, &looks), 0);
    EXPECT_EQ(looks, 2);
    SdkLookNameExtension look{1, 0, 0, 0, nullptr};
    ASSERT_EQ(o.image->GetExtension(28, &look), 0);
    EXPECT_STREQ(look.name, "Portrait");
    EXPECT_EQ(look.length, 9u);
    int64_t seconds = 0;
    ASSERT_EQ(o.image->GetExtension(32, &seconds), 0);
    EXPECT_EQ(seconds, 1735732800) << "DOS date 0x5A21, time 0x6000: 2025-01-01 12:00 (UTC)";
    EXPECT_EQ(o.image->GetExtension(99, &looks), 0x6010);
}

TEST_F(ImageSettings, HiddenValuesOfTheBaseClass)
{
    Opened o = Image();
    struct Case {
        int32_t id;
        SdkStatus getStatus;
        SdkStatus setStatus;
    };
    for (const Case c :
         {Case{0, sdk_status::kUnknownHidden, sdk_status::kOk},
          Case{1, sdk_status::kUnknownHidden, sdk_status::kHiddenReadOnly},
          Case{5, sdk_status::kUnknownHidden, sdk_status::kHiddenReadOnly}, Case{17, sdk_status::kOk, sdk_status::kOk},
          Case{19, sdk_status::kOk, sdk_status::kHiddenReadOnly},
          Case{20, sdk_status::kUnknownHidden, sdk_status::kUnknownHidden},
          Case{-1, sdk_status::kUnknownHidden, sdk_status::kUnknownHidden}}) {
        SCOPED_TRACE(c.id);
        uint8_t value[64] = {};
        EXPECT_EQ(o.image->GetHidden(c.id, value), c.getStatus);
        EXPECT_EQ(o.image->SetHidden(c.id, value), c.setStatus);
    }
    int32_t flag = 0;
    ASSERT_EQ(sdk_status::kOk, o.image->GetHidden(17, &flag));
    EXPECT_EQ(flag, 1);

    std::vector<uint16_t> curve(256);
    ASSERT_EQ(o.image->GetHidden(4, curve.data()), 0);
    EXPECT_EQ(curve[255], rawgen::Family0CurveValue(255));

    uint32_t range[16] = {0, 4};
    ASSERT_EQ(o.image->GetHidden(11, range), 0);
    EXPECT_EQ(std::memcmp(range, "II*\0", 4), 0);
    uint32_t pastEnd[4] = {0xFFFFFF00u, 8};
    EXPECT_EQ(o.image->GetHidden(11, pastEnd), 0x6002);
    uint32_t unknownType[4] = {0, 4, 13};
    EXPECT_EQ(o.image->GetHidden(14, unknownType), 0x4105);

    SdkTagLookupHidden lookup{};
    lookup.tag = 291;
    ASSERT_EQ(o.image->GetHidden(10, &lookup), 0);
    EXPECT_EQ(lookup.type, 3u);
    EXPECT_EQ(lookup.count, 256u);
    EXPECT_EQ(lookup.typeSize, 2u);
    EXPECT_EQ(lookup.byteCount, 512u);
    EXPECT_GE(lookup.value, 8u) << "IFD0's values lie in front of it";
    EXPECT_LT(lookup.value, 768u);

    SdkRawDataHidden raw{};
    ASSERT_EQ(o.image->GetHidden(16, &raw), 0);
    EXPECT_EQ(raw.rawOffset, 2048u + 3 * 16 * 12);
    EXPECT_EQ(raw.rawWidth, 64u);
    EXPECT_EQ(raw.rawHeight, 48u);
    EXPECT_EQ(raw.bytesPerSample, 1u);
    EXPECT_EQ(raw.secondPlaneOffset, 2048u + 16 * 12);
    EXPECT_NE(raw.thumbnail, nullptr);
}

TEST_F(ImageSettings, ValidStoredBlockGivesTheSavedSettings)
{
    Opened o = Image(true, Block(6, 5, {100, 200, 300}, 90, {10, 8, 40, 20}, 1));
    const SdkImageDescriptor& d = o.descriptor;
    EXPECT_EQ(d.capabilities & 0x02u, 0x02u);
    EXPECT_EQ(d.outputType, 6);
    int32_t type = 0;
    uint16_t values[3];
    ASSERT_EQ(sdk_status::kOk, o.image->GetWhiteBalance(&type, values));
    EXPECT_EQ(type, 5);
    EXPECT_EQ(values[2], 300);
    float rotation = 0;
    ASSERT_EQ(sdk_status::kOk, o.image->GetRotateType(&rotation));
    EXPECT_EQ(rotation, 90.0f);
    const SdkRect16 w = o.image->OutputWindowValue();
    EXPECT_EQ(w.x, 10);
    EXPECT_EQ(w.height, 20);
    EXPECT_EQ(o.image->GetSaturationMode(), 1);
    // Saving the settings it was opened with writes nothing.
    FakeSdkSource& source = *sources_.back();
    EXPECT_EQ(o.image->SaveProcessParameters(), 0);
    EXPECT_EQ(source.WriteCount(), 0);
}

TEST_F(ImageSettings, UnusableStoredBlocksGiveTheDefaults)
{
    struct Case {
        const char* name;
        bool colour;
        std::vector<uint8_t> block;
        int32_t type;
        uint32_t storedBit;
        SdkRect16 window;
    };
    const Case cases[] = {
        {"wrong checksum", true, Block(6, 5, {1, 2, 3}, 90, {10, 8, 40, 20}, 1, 1), 4, 0, {6, 6, 52, 36}},
        {"all zero", false, std::vector<uint8_t>(22, 0), 2, 0, {6, 6, 52, 36}},
        {"monochrome file naming a colour type",
         false,
         Block(6, 1, {1, 2, 3}, 0, {10, 8, 40, 20}, 0),
         2,
         0x02,
         {10, 8, 40, 20}},
        {"window past the frame", true, Block(4, 1, {1, 2, 3}, 0, {10, 8, 60, 20}, 0), 4, 0x02, {6, 6, 52, 36}},
        {"window narrower than 8", true, Block(4, 1, {1, 2, 3}, 0, {10, 8, 6, 20}, 0), 4, 0x02, {6, 6, 52, 36}},
        {"saturation 11", true, Block(4, 1, {1, 2, 3}, 0, {10, 8, 40, 20}, 11), 4, 0, {10, 8, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o = Image(c.colour, c.block);
        EXPECT_EQ(o.descriptor.outputType, c.type);
        EXPECT_EQ(o.descriptor.capabilities & 0x02u, c.storedBit);
        const SdkRect16 w = o.image->OutputWindowValue();
        EXPECT_EQ(std::memcmp(&w, &c.window, sizeof w), 0);
    }
    // A stored balance type the image cannot apply opens as daylight.
    Opened unknownBalance = Image(true, Block(4, 7, {1, 2, 3}, 0, {10, 8, 40, 20}, 0));
    EXPECT_EQ(unknownBalance.descriptor.capabilities & 0x02u, 0x02u);
    int32_t balance = 0;
    uint16_t neutral[3];
    ASSERT_EQ(sdk_status::kOk, unknownBalance.image->GetWhiteBalance(&balance, neutral));
    EXPECT_EQ(balance, 1);
    EXPECT_EQ(neutral[0], 145);

    Opened defaults = Image(true, Block(6, 5, {1, 2, 3}, 90, {10, 8, 40, 20}, 1, 1));
    int32_t type = 0;
    uint16_t values[3];
    ASSERT_EQ(sdk_status::kOk, defaults.image->GetWhiteBalance(&type, values));
    EXPECT_EQ(type, 1);
    float rotation = -1;
    ASSERT_EQ(sdk_status::kOk, defaults.image->GetRotateType(&rotation));
    EXPECT_EQ(rotation, 0.0f);
}

TEST_F(ImageSettings, StoredGreyTypeOfAColourFileUsesTheLuminanceRow)
{
    Opened o = Image(true, Block(2, 1, {1, 2, 3}, 0, {10, 8, 40, 20}, 0));
    EXPECT_EQ(o.descriptor.outputType, 2);
    // Entry 0: row 0 of the fixed matrix, (128, -108, -20) / 256, times column 0 of the M6 RGB
    // matrix / 32, over the smaller denominator 32.
    const RationalMatrix m = o.image->Pipeline()->Get<PipelineParam::ColorBlockB>();
    const double expected = (128.0 * 90 - 108.0 * -33 - 20.0 * 3) / (256.0 * 32) * 32;
    EXPECT_EQ(m[1], 32);
    EXPECT_NEAR(m[0], expected, 0.5);
}

TEST_F(ImageSettings, SavingChangedSettingsRewritesOnlyTheBlock)
{
    const std::vector<uint8_t> stored = Block(4, 1, {145, 233, 97}, 0, {6, 6, 52, 36}, 0);
    Opened o = Image(true, stored);
    FakeSdkSource& source = *sources_.back();
    const std::vector<uint8_t> before = source.Bytes(0);
    ASSERT_EQ(o.image->SetRotateType(-90), 0);
    ASSERT_EQ(o.image->SetImageType(6, 0), 0);
    ASSERT_EQ(o.image->SaveProcessParameters(), 0);
    const std::vector<uint8_t>& after = source.Bytes(0);
    ASSERT_EQ(after.size(), before.size());
    const uint32_t position = o.image->StoredParamsPosition();
    ASSERT_NE(position, 0u);
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            EXPECT_GE(i, position);
            EXPECT_LT(i, position + 22u);
        }
    }
    const std::vector<uint8_t> expected = Block(6, 1, {145, 233, 97}, 270, {6, 6, 52, 36}, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin() + position));
    // A second save of the same settings writes nothing more.
    const int writes = source.WriteCount();
    EXPECT_EQ(o.image->SaveProcessParameters(), 0);
    EXPECT_EQ(source.WriteCount(), writes);
}

TEST_F(ImageSettings, DescriptionRewriteKeepsItsPlaceAndLength)
{
    RawFileBuilder builder = Family0();
    builder.Options().description = "A1234";
    Opened o = OpenFamily0(builder);
    ASSERT_EQ(o.status, 0u);
    FakeSdkSource& source = *sources_.back();
    SdkImageDescriptor caller{};
    char longer[] = "A1234567";
    EXPECT_EQ(o.image->SetImageDescription(&caller, 9, longer), 0x6007);
    EXPECT_EQ(o.image->SetImageDescription(&caller, 0, longer), 0);
    EXPECT_EQ(source.WriteCount(), 0);
    char text[] = "B77";
    ASSERT_EQ(o.image->SetImageDescription(&caller, 4, text), 0);
    EXPECT_EQ(caller.descriptionLength, 4u);
    EXPECT_STREQ(caller.description, "B77");
    // The field holds the new text from its start, the old text's tail zeroed: "B77\0" + "\0\0".
    const std::vector<uint8_t>& file = source.Bytes(0);
    const std::string needle = std::string("B77") + std::string(3, '\0');
    EXPECT_NE(std::search(file.begin(), file.begin() + 2048, needle.begin(), needle.end()), file.begin() + 2048);
    const int writes = source.WriteCount();
    ASSERT_EQ(o.image->SetImageDescription(&caller, 4, text), 0);
    EXPECT_EQ(source.WriteCount(), writes) << "the same bytes are not written again";
}

TEST_F(ImageSettings, HeaderWordsAreWrittenInTheFilesByteOrder)
{
    for (auto order : {rawgen::ByteOrder::II, rawgen::ByteOrder::MM}) {
        SCOPED_TRACE(order == rawgen::ByteOrder::II ? "II" : "MM");
        RawFileBuilder builder = Family0();
        builder.Options().order = order;
        Opened o = OpenFamily0(builder);
        ASSERT_EQ(o.status, 0u);
        FakeSdkSource& source = *sources_.back();
        const uint32_t values[2] = {0x01020304, 0x0A0B0C0D};
        ASSERT_EQ(o.image->WriteHeaderLongs(values, 8, 8), 0u);
        const std::vector<uint8_t>& file = source.Bytes(0);
        const std::vector<uint8_t> expected = order == rawgen::ByteOrder::II
                                                  ? std::vector<uint8_t>{4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A}
                                                  : std::vector<uint8_t>{1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D};
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 8));
        EXPECT_EQ(o.image->WriteHeaderLongs(values, static_cast<uint32_t>(file.size()) - 4, 8), 0x6002u);

        // Hidden value 14 gives 16-bit values in host order.
        SdkTagLookupHidden lookup{};
        lookup.tag = 291;
        ASSERT_EQ(o.image->GetHidden(10, &lookup), 0);
        std::vector<uint32_t> range(256, 0);
        range[0] = lookup.value;
        range[1] = 512;
        range[2] = 3;
        ASSERT_EQ(o.image->GetHidden(14, range.data()), 0);
        uint16_t last = 0;
        std::memcpy(&last, reinterpret_cast<const uint8_t*>(range.data()) + 510, 2);
        EXPECT_EQ(last, rawgen::Family0CurveValue(255));
    }
}

TEST_F(ImageSettings, SharedValueHelpers)
{
    Opened colour = Image(true);
    Opened mono = Image(false);
    struct Reduce {
        int32_t requested, mono;
    };
    for (const Reduce r : {Reduce{2, 2}, Reduce{3, 3}, Reduce{15, 15}, Reduce{16, 16}, Reduce{6, 3}, Reduce{11, 3},
                           Reduce{12, 15}, Reduce{14, 16}, Reduce{13, 2}, Reduce{4, 2}, Reduce{0, 2}, Reduce{17, 2}}) {
        EXPECT_EQ(mono.image->ReduceOutputType(r.requested), r.mono) << r.requested;
        EXPECT_EQ(colour.image->ReduceOutputType(r.requested), r.requested);
    }
    struct Exposure {
        double in;
        bool accepted;
        double out;
    };
    for (const Exposure e : {Exposure{2.03, true, 2.0}, Exposure{2.06, false, 0.0}, Exposure{-2.05, true, -2.0},
                             Exposure{1.5, true, 1.5}, Exposure{-2.051, false, 0.0}}) {
        double value = e.in;
        EXPECT_EQ(colour.image->CheckExposureRange(value), e.accepted) << e.in;
        EXPECT_DOUBLE_EQ(value, e.out);
    }
    struct Band {
        int32_t level;
        int32_t first;
    };
    for (const Band b : {Band{15, 0}, Band{16, 5}, Band{49, 5}, Band{50, 10}, Band{82, 10}, Band{83, 17}}) {
        int32_t triple[3] = {-1, -1, -1};
        colour.image->GetSharpenTriple(b.level, triple);
        EXPECT_EQ(triple[0], b.first) << b.level;
    }
    const uint32_t rationals[6] = {300, 2, 7, 3, 9, 9};
    uint16_t out[3] = {};
    EXPECT_EQ(SdkImageBase::DivideRationalTriple(rationals, out), 0u);
    EXPECT_EQ(out[0], 150);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 1);
    const uint32_t zero[6] = {1, 1, 1, 0, 1, 1};
    EXPECT_EQ(SdkImageBase::DivideRationalTriple(zero, out), 0x600Eu);
}

}  // namespace
