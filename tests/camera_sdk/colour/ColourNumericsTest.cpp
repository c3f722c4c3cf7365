// Colour-managed planes through the SDK's front against lcms2 run directly on the same pixels.
#include <array>
#include <cstdio>
#include <memory>
#include <random>

#include "sdk_base/status/SdkStatus.h"
#include "tests/camera_sdk/colour/SdkColourFixture.h"

using namespace TethrixSdk;

namespace {

using colourtest::ColorFile;
using colourtest::ScratchFolder;
using sdkcolourtest::SdkColourTest;

class SdkColourNumericsTest : public SdkColourTest {
protected:
    static constexpr uint32_t kPixels[3] = {10, 7, 3};
    static constexpr uint32_t kRows = 4;
    static constexpr size_t kSamples = size_t(kPixels[0] + kPixels[1] + kPixels[2]) * kRows;

    void SetUp() override {
        SdkColourTest::SetUp();
        image_ = AddImage(5);
        cmyk_ = folder_.Write(colourtest::KindSpec("cmyk.icc", iccgen::Construction::kCmykOutput));
        Reset();
    }
    // A fresh colour manager, an image without profiles and new pixels.
    void Reset() {
        if (SdkColorManager::IsOpen()) {
            ASSERT_EQ(DCTCMSClose(SdkColorManager::Context(), nullptr), sdk_status::kOk);
        }
        Image(5).record = SdkImageColorRecord{};
        Image(5).record.sampleFormat = &Image(5).sampleFormat;
        Image(5).sampleFormat = 0;
        Open();
        std::mt19937 random(3);
        for (auto& plane : planes_) {
            plane.resize(kSamples);
            for (uint16_t& v : plane) v = uint16_t(random());
        }
    }
    SdkColorManager& Manager() { return *SdkColorManager::Peek(); }
    SdkStatus Apply(bool withFourth = true) {
        return Manager().ApplyImageTransform(&Image(5).record, Bytes(0), Bytes(1), Bytes(2),
                                             withFourth ? Bytes(3) : nullptr, kPixels[0], kRows, kPixels[1],
                                             kPixels[2]);
    }
    uint8_t* Bytes(int k) { return reinterpret_cast<uint8_t*>(planes_[k].data()); }

    SdkImageDescriptor* image_ = nullptr;
    ScratchFolder folder_;
    std::string cmyk_;
    std::vector<uint16_t> planes_[4];
};

TEST_F(SdkColourNumericsTest, ModesConvertPlanesAsLcmsDoesOnInterleavedPixels) {
    struct Case {
        const char* label;
        int32_t mode;
        int32_t sampleFormat;
        bool tone;
        bool cmyk;
    };
    const Case cases[] = {
        {"mode 2, 16-bit", 2, 0, false, false},        {"mode 2, 12-bit", 2, 1, false, false},
        {"mode 2 with tone curve", 2, 0, true, false}, {"mode 3, 12-bit (format 3)", 3, 3, false, false},
        {"mode 3 with tone curve", 3, 1, true, false}, {"mode 4, 16-bit", 4, 0, false, false},
        {"mode 2 to CMYK", 2, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        const std::string in = ColorFile("TALVO_sRGB.icm");
        const std::string tone = ColorFile("TLXProThetanToneCurve.icm");
        const std::string out = c.cmyk ? cmyk_ : ColorFile(c.mode == 3 ? "TLXRGB.icm" : "ProPhotoRGB.icm");
        ASSERT_EQ(SetProfile(image_, 3, in), 0);
        ASSERT_EQ(SetProfile(image_, c.mode == 3 ? 5 : 4, out), 0);
        if (c.tone) {
            ASSERT_EQ(SetProfile(image_, 6, tone), 0);
        }
        ASSERT_EQ(DCTCMSSetMode(image_, c.mode), 0);
        Image(5).sampleFormat = c.sampleFormat;
        const bool twelve = c.sampleFormat != 0;
        if (twelve) {
            for (int k = 0; k < 3; ++k)
                for (uint16_t& v : planes_[k]) v &= 0x0FFF;
        }

        std::vector<std::string> chain = {in};
        if (c.mode != 4) {
            if (c.tone) chain.push_back(tone);
            chain.push_back(out);
        }
        const int outputs = c.cmyk ? 4 : 3;
        const cmsUInt32Number outFormat = c.cmyk ? TYPE_CMYK_16 : (c.mode == 4 ? TYPE_XYZ_16 : TYPE_RGB_16);
        colourtest::OracleTransform oracle(chain, TYPE_RGB_16, outFormat, 0);
        ASSERT_TRUE(oracle.Valid());
        std::vector<uint16_t> interleaved(kSamples * 3), want(kSamples * size_t(outputs));
        for (size_t i = 0; i < kSamples; ++i)
            for (int k = 0; k < 3; ++k) interleaved[i * 3 + size_t(k)] = uint16_t(planes_[k][i] << (twelve ? 4 : 0));
        oracle.Run(interleaved.data(), want.data(), cmsUInt32Number(kSamples));

        ASSERT_EQ(Manager().PrepareImageTransform(&Image(5).record), 0);
        ASSERT_EQ(Apply(), 0);
        for (size_t i = 0; i < kSamples; ++i)
            for (int k = 0; k < outputs; ++k)
                ASSERT_EQ(planes_[k][i], want[i * size_t(outputs) + size_t(k)]) << "sample " << i << " channel " << k;
    }
}

// Setting the intermediate profile keeps the mode-2 slot as it is; the next render still
// converts through the profiles the image holds now, never through the chain built before.
TEST_F(SdkColourNumericsTest, AChangedIntermediateProfileIsUsedByTheNextRender) {
    const std::string in = ColorFile("TALVO_sRGB.icm");
    const std::string tone = ColorFile("TLXProThetanToneCurve.icm");
    const std::string out = ColorFile("ProPhotoRGB.icm");
    ASSERT_EQ(SetProfile(image_, 3, in), 0);
    ASSERT_EQ(SetProfile(image_, 4, out), 0);
    ASSERT_EQ(DCTCMSSetMode(image_, 2), 0);
    const std::vector<uint16_t> original[3] = {planes_[0], planes_[1], planes_[2]};
    auto renderAndCompare = [&](const std::vector<std::string>& chain) {
        for (int k = 0; k < 3; ++k) planes_[k] = original[k];
        colourtest::OracleTransform oracle(chain, TYPE_RGB_16, TYPE_RGB_16, 0);
        ASSERT_TRUE(oracle.Valid());
        std::vector<uint16_t> interleaved(kSamples * 3), want(kSamples * 3);
        for (size_t i = 0; i < kSamples; ++i)
            for (int k = 0; k < 3; ++k) interleaved[i * 3 + size_t(k)] = original[k][i];
        oracle.Run(interleaved.data(), want.data(), cmsUInt32Number(kSamples));
        ASSERT_EQ(Manager().PrepareImageTransform(&Image(5).record), 0);
        ASSERT_EQ(Apply(), 0);
        for (size_t i = 0; i < kSamples; ++i)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(planes_[k][i], want[i * 3 + size_t(k)]) << "sample " << i;
    };
    {
        SCOPED_TRACE("without an intermediate");
        renderAndCompare({in, out});
    }
    const uint32_t firstTransform = Image(5).record.ids[1];
    ASSERT_NE(firstTransform, 0u);
    ASSERT_EQ(SetProfile(image_, 6, tone), 0);
    EXPECT_EQ(Image(5).record.ids[1], firstTransform);  // the slot is not forgotten by slot 6
    {
        SCOPED_TRACE("intermediate added");
        renderAndCompare({in, tone, out});
    }
    EXPECT_NE(Image(5).record.ids[1], firstTransform);
    ASSERT_EQ(DCTCMSSetProfile(image_, 6, nullptr, 0, nullptr, nullptr), 0);
    {
        SCOPED_TRACE("intermediate removed");
        renderAndCompare({in, out});
    }
    // Nothing changed since: the transform in the slot is used as it is.
    const uint32_t kept = Image(5).record.ids[1];
    {
        SCOPED_TRACE("again");
        renderAndCompare({in, out});
    }
    EXPECT_EQ(Image(5).record.ids[1], kept);
}

TEST_F(SdkColourNumericsTest, RealProfilesThatCannotServeGiveTheirStatus) {
    // A device profile as the intermediate: its RGB does not connect to the output.
    ASSERT_EQ(SetProfile(image_, 3, ColorFile("TALVO_sRGB.icm")), 0);
    ASSERT_EQ(SetProfile(image_, 6, ColorFile("TLXRGB.icm")), 0);
    ASSERT_EQ(SetProfile(image_, 4, ColorFile("ProPhotoRGB.icm")), 0);
    ASSERT_EQ(DCTCMSSetMode(image_, 2), 0);
    EXPECT_EQ(Manager().PrepareImageTransform(&Image(5).record), sdk_status::kColorCombineThird);
    int32_t status = 0;
    ASSERT_EQ(DCTCMSGetLastStatus(image_, &status), 0);
    EXPECT_EQ(status, 3009);
    EXPECT_EQ(Apply(), sdk_status::kColorNoTransform);

    // Four output channels need a fourth plane.
    ASSERT_EQ(DCTCMSSetProfile(image_, 6, nullptr, 0, nullptr, nullptr), 0);
    ASSERT_EQ(SetProfile(image_, 4, cmyk_), 0);
    ASSERT_EQ(DCTCMSSetMode(image_, 2), 0);
    ASSERT_EQ(Manager().PrepareImageTransform(&Image(5).record), 0);
    const std::vector<uint16_t> before = planes_[0];
    EXPECT_EQ(Apply(false), sdk_status::kMissingBuffer);
    Image(5).sampleFormat = 2;
    EXPECT_EQ(Apply(), sdk_status::kColorBadSampleFormat);
    EXPECT_EQ(planes_[0], before);
    Image(5).record.mode = 7;
    EXPECT_EQ(Manager().PrepareImageTransform(&Image(5).record), sdk_status::kColorInputProfileMissing);
    EXPECT_EQ(Apply(), sdk_status::kColorBadMode);
    EXPECT_EQ(Manager().ReleaseImageTransform(&Image(5).record), sdk_status::kColorBadMode);
    EXPECT_EQ(Manager().PrepareImageTransform(nullptr), sdk_status::kColorNullRecord);

    // An input-only look cannot be an output profile.
    EXPECT_EQ(SetProfile(image_, 4, ColorFile("TLXProductLook.icm")), sdk_status::kColorXformGetFailed);
    ASSERT_EQ(DCTCMSGetLastStatus(image_, &status), 0);
    EXPECT_EQ(status, 3008);
    // A missing or damaged file.
    EXPECT_EQ(SetProfile(image_, 4, folder_.File("absent.icc")), sdk_status::kColorLoadHeaderFailed);
    colourtest::WriteFile(folder_.File("short.icc"), std::vector<uint8_t>(100, 0));
    EXPECT_EQ(SetProfile(image_, 4, folder_.File("short.icc")), sdk_status::kColorLoadHeaderFailed);
}

// Profiles that load but do not fit their slot: the status names the step, no pixel changes.
TEST_F(SdkColourNumericsTest, ProfilesOfTheWrongKindForTheirSlotGiveAStatus) {
    const std::string gray = folder_.Write(colourtest::KindSpec("gray.icc", iccgen::Construction::kGray, 2.1));
    struct Case {
        const char* label;
        std::string input;
        std::string output;  // empty: mode 4
        SdkStatus prepared;
        SdkStatus applied;
        int32_t libraryStatus;
    };
    const Case cases[] = {
        {"a gray input for three planes", gray, "", sdk_status::kOk, sdk_status::kColorEvaluateFailed, 3011},
        {"a CMYK input for three planes", cmyk_, ColorFile("ProPhotoRGB.icm"), sdk_status::kOk,
         sdk_status::kColorEvaluateFailed, 3011},
        {"a device link as the output", ColorFile("TALVO_sRGB.icm"), ColorFile("TLXHighContrast.icm"),
         sdk_status::kColorCombineSecond, sdk_status::kColorNoTransform, 3009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        ASSERT_EQ(SetProfile(image_, 3, c.input), 0);
        if (!c.output.empty()) {
            ASSERT_EQ(SetProfile(image_, 4, c.output), 0);
        }
        ASSERT_EQ(DCTCMSSetMode(image_, c.output.empty() ? 4 : 2), 0);
        EXPECT_EQ(Manager().PrepareImageTransform(&Image(5).record), c.prepared);
        const std::vector<uint16_t> before = planes_[0];
        EXPECT_EQ(Apply(), c.applied);
        int32_t status = 0;
        ASSERT_EQ(DCTCMSGetLastStatus(image_, &status), 0);
        EXPECT_EQ(status, c.libraryStatus);
        EXPECT_EQ(planes_[0], before);
    }
}

// The calculator of liblcms2-utils agrees with the front's mode-2 planes within 0.5 %.
TEST_F(SdkColourNumericsTest, TransiccAgreesWithTheFrontOnAFewColours) {
    const uint16_t colours[][3] = {{65535, 0, 0},         {0, 65535, 0},        {0, 0, 65535},
                                   {32896, 16448, 51400}, {4369, 51400, 25443}, {65535, 65535, 65535}};
    const size_t count = sizeof colours / sizeof colours[0];
    ASSERT_EQ(SetProfile(image_, 3, ColorFile("TALVO_sRGB.icm")), 0);
    ASSERT_EQ(SetProfile(image_, 4, ColorFile("ProPhotoRGB.icm")), 0);
    ASSERT_EQ(DCTCMSSetMode(image_, 2), 0);
    ASSERT_EQ(Manager().PrepareImageTransform(&Image(5).record), 0);
    std::vector<uint16_t> planes[3];
    std::string input;
    for (size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            planes[k].push_back(colours[i][k]);
            input += std::to_string(colours[i][k] / 257.0) + (k < 2 ? " " : "\n");
        }
    }
    ASSERT_EQ(
        Manager().ApplyImageTransform(&Image(5).record, reinterpret_cast<uint8_t*>(planes[0].data()),
                                      reinterpret_cast<uint8_t*>(planes[1].data()),
                                      reinterpret_cast<uint8_t*>(planes[2].data()), nullptr, uint32_t(count), 1, 0, 0),
        0);

    colourtest::WriteFile(folder_.File("in.txt"), std::vector<uint8_t>(input.begin(), input.end()));
    const std::string command = "transicc -n -i '" + ColorFile("TALVO_sRGB.icm") + "' -o '" +
                                ColorFile("ProPhotoRGB.icm") + "' < '" + folder_.File("in.txt") + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::vector<std::array<double, 3>> theirs;
    char line[256];
    while (fgets(line, sizeof line, pipe.get())) {
        std::array<double, 3> v{};
        if (std::sscanf(line, "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3) theirs.push_back(v);
    }
    ASSERT_EQ(theirs.size(), count);
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(planes[k][i] / 257.0, theirs[i][size_t(k)], 255 * 0.005) << i << k;
}

}  // namespace
