// Chains of the generated colour folder through the engine against lcms2 itself: the same
// transform byte for byte, and within a code value of lcms2's evaluation without
// precalculated tables (as transicc evaluates).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "platform/colour/TcmsFlags.h"
#include "tests/imaging/ColourEngineFixture.h"

namespace imagingtest {
namespace {

struct Step {
    std::string file;
    int direction;
};
using Chain = std::vector<Step>;

struct NamedChain {
    std::string label;
    Chain steps;
};

const char* const kLightings[] = {
    "TLXD2CDaylightSource.icm",    "TLXD2CTungstenSource.icm",    "TLXD2CFluorescentSource.icm",
    "TLXD2CFlashSource.icm",       "TLXD1xDaylightSource.icm",    "TLXD1xTungstenSource.icm",
    "TLXD1xFluorescentSource.icm", "TLXD1xFlashSource.icm",       "TLXOBDaylightSource.icm",
    "TLXOBTungstenSource.icm",     "TLXOBFluorescentSource.icm",  "TLXOBFlashSource.icm",
    "TLXOB645DaylightSource.icm",  "TLXOB645TungstenSource.icm",  "TLXOB645FluorescentSource.icm",
    "TLXOB645FlashSource.icm",     "TLXProZetaDaylight.icm",      "TLXProZetaTungsten.icm",
    "TLXProZetaFluorescent.icm",   "TLXProZetaFlash.icm",         "TLXProThetanDaylight.icm",
    "TLXProThetanTungsten.icm",    "TLXProThetanFluorescent.icm", "TLXProThetanFlash.icm",
    "TLXProThetacDaylight.icm",    "TLXProThetacTungsten.icm",    "TLXProThetacFluorescent.icm",
    "TLXProThetacFlash.icm"};

const char* const kInputLooks[] = {"TLXProductLook.icm",
                                   "TLXPortraitLook.icm",
                                   "TLXProductLookRed.icm",
                                   "TLXPortraitLookRed.icm",
                                   "TLXWeddingLook.icm",
                                   "TLXEventLook.icm",
                                   "TLXProductGrayscale.icm",
                                   "TLXPortraitGrayscale.icm",
                                   "TLXBWNormal.icm",
                                   "TLXBWOrvel25.icm",
                                   "TLXBWOrvel8.icm",
                                   "TLXPortraitHiColor.icm",
                                   "TLXPortraitHiColorHold.icm",
                                   "TLXProductHiColor.icm",
                                   "TLXProductHiColorHold.icm",
                                   "TLXSepia1.icm"};
const char* const kLinkLooks[] = {"TLXHighContrast.icm", "TLXSepia2.icm"};
const char* const kRgbSpaces[] = {"TALVO_sRGB.icm", "TLXRGB.icm", "ProPhotoRGB.icm", "ERIMM_PCS3.icm",
                                  "TalvoMonitor.icm"};
const char* const kToneCurves[] = {"TLXProZetaToneCurve.icm", "TLXProThetanToneCurve.icm", "TLXProThetacToneCurve.icm"};

Chain Plus(Chain chain, const Chain& more) {
    chain.insert(chain.end(), more.begin(), more.end());
    return chain;
}

// The render chains of the camera image over the generated folder, and every pair of its
// RGB spaces and the Lab space.
std::vector<NamedChain> EveryChain() {
    std::vector<NamedChain> chains;
    auto front = [](const char* lighting, const char* look, bool link) {
        Chain chain = {{lighting, 1}, {"ERIMM_PCS3.icm", 2}, {look, 1}};
        if (link) chain.push_back({"ProPhotoRGB.icm", 1});
        return chain;
    };
    for (const char* lighting : kLightings) {
        chains.push_back({std::string(lighting) + ", product look, sRGB",
                          Plus(front(lighting, "TLXProductLook.icm", false), {{"TALVO_sRGB.icm", 2}})});
    }
    std::vector<std::pair<const char*, bool>> looks;
    for (const char* look : kInputLooks) looks.push_back({look, false});
    for (const char* look : kLinkLooks) looks.push_back({look, true});
    int index = 0;
    for (const auto& [look, link] : looks) {
        const Chain start = front(kLightings[size_t(index * 5) % std::size(kLightings)], look, link);
        const char* tone = kToneCurves[size_t(index) % std::size(kToneCurves)];
        const char* const outputs[] = {"TALVO_sRGB.icm", "TLXRGB.icm", "ProPhotoRGB.icm", "TalvoMonitor.icm"};
        const char* output = outputs[size_t(index) % std::size(outputs)];
        chains.push_back({std::string(look) + ", " + tone + ", " + output, Plus(start, {{tone, 1}, {output, 2}})});
        output = outputs[size_t(index + 1) % std::size(outputs)];
        chains.push_back({std::string(look) + ", " + output, Plus(start, {{output, 2}})});
        chains.push_back({std::string(look) + ", the Lab space", Plus(start, {{"lab8_mft2.icm", 2}})});
        ++index;
    }
    for (const char* from : kRgbSpaces) {
        for (const char* to : kRgbSpaces) chains.push_back({std::string(from) + " to " + to, {{from, 1}, {to, 2}}});
        chains.push_back({std::string(from) + " to the Lab space", {{from, 1}, {"lab8_mft2.icm", 2}}});
        chains.push_back({std::string("the Lab space to ") + from, {{"lab8_mft2.icm", 1}, {from, 2}}});
        for (const char* tone : kToneCurves) {
            chains.push_back(
                {std::string("the Lab space, ") + tone + ", " + from, {{"lab8_mft2.icm", 1}, {tone, 1}, {from, 2}}});
        }
    }
    return chains;
}

bool IsLab(const std::string& file) { return file == "lab8_mft2.icm"; }

// 16-bit RGB (or Lab) samples: a grid dense near black, ramps at the bottom of each channel,
// and random pixels.
std::vector<uint16_t> Samples16() {
    std::vector<uint16_t> samples;
    auto add = [&](int r, int g, int b) {
        for (int v : {r, g, b}) samples.push_back(uint16_t(v));
    };
    constexpr int kGrid = 13;
    for (int r = 0; r < kGrid; ++r)
        for (int g = 0; g < kGrid; ++g)
            for (int b = 0; b < kGrid; ++b) {
                auto at = [](int i) { return int(std::lround(65535.0 * (i / 12.0) * (i / 12.0))); };
                add(at(r), at(g), at(b));
            }
    for (int v = 0; v < 2048; v += 11) {
        add(v, v, v);
        add(v, 0, 0);
        add(0, v, 0);
        add(0, 0, v);
        add(v, v / 2, 3 * v);
    }
    std::mt19937 random(16);
    for (int i = 0; i < 1000; ++i) add(int(random() & 0xFFFF), int(random() & 0xFFFF), int(random() & 0xFFFF));
    return samples;
}

template <class T>
int LargestDifference(const std::vector<T>& a, const std::vector<T>& b, size_t* where) {
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        if (d > largest) {
            largest = d;
            *where = i;
        }
    }
    return largest;
}

class ColorTransformAccuracyTest : public ColourEngineTest {
protected:
    void SetUp() override {
        engine_ = EngineOver(ColorFolder());
        ASSERT_EQ(engine_->GetSetupError(), 0);
        for (const iccgen::ProfileSpec& recipe : iccgen::ProgramTree()) {
            names_.push_back({recipe.fileName, recipe.description.value_or("")});
        }
    }
    void TearDown() override {
        Platform::cms::testing::SetCompiledPipelines(true);
        ColourEngineTest::TearDown();
    }
    static void SetUpTestSuite() { context_ = cmsCreateContext(nullptr, nullptr); }
    static void TearDownTestSuite() {
        for (auto& [label, reference] : references_) cmsDeleteTransform(reference);
        references_.clear();
        for (auto& [file, profile] : opened_) cmsCloseProfile(profile);
        opened_.clear();
        cmsDeleteContext(context_);
    }

    std::string NameOf(const std::string& file) const {
        for (const auto& [f, name] : names_) {
            if (f == file) return name;
        }
        return "";
    }

    OrxRef<ColorTransform> Through(const Chain& chain) {
        std::vector<ProfileChainEntry> request;
        for (const Step& step : chain) request.push_back({NameOf(step.file), step.direction, {}});
        return engine_->GetTransform(request, 0);
    }

    // lcms2 on the same files, intents and connection, with the given flags.
    static cmsHTRANSFORM Oracle(const Chain& chain, cmsUInt32Number in, cmsUInt32Number out, cmsUInt32Number flags) {
        std::vector<cmsHPROFILE> profiles;
        for (const Step& step : chain) profiles.push_back(Opened(step.file));
        return cmsCreateMultiprofileTransformTHR(context_, profiles.data(), cmsUInt32Number(profiles.size()), in, out,
                                                 INTENT_RELATIVE_COLORIMETRIC, flags);
    }

    // lcms2's evaluation of the chain without precalculated tables or cache, between the given
    // formats. Such a transform evaluates every format through the same 16-bit pipeline, so one
    // per chain serves the whole suite: only its formatters change between uses.
    cmsHTRANSFORM Reference(const NamedChain& chain, cmsUInt32Number in, cmsUInt32Number out) {
        std::string key;
        for (const Step& step : chain.steps) key += step.file + (step.direction == 1 ? " > " : " < ");
        cmsHTRANSFORM& reference = references_[key];
        if (!reference) {
            reference = Oracle(chain.steps, Format(chain.steps.front().file, 2), Format(chain.steps.back().file, 2),
                               cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        }
        if (reference && !cmsChangeBuffersFormat(reference, in, out)) return nullptr;
        return reference;
    }

    static cmsHPROFILE Opened(const std::string& file) {
        cmsHPROFILE& profile = opened_[file];
        if (!profile) profile = cmsOpenProfileFromFileTHR(context_, ColorFile(file).c_str(), "r");
        return profile;
    }

    static cmsUInt32Number Format(const std::string& file, int bytes) {
        if (IsLab(file)) return bytes == 1 ? TYPE_Lab_8 : TYPE_Lab_16;
        return bytes == 1 ? TYPE_RGB_8 : TYPE_RGB_16;
    }

    // Interleaved samples of one byte or two through our transform.
    template <class In, class Out>
    std::vector<Out> Apply(const OrxRef<ColorTransform>& transform, std::vector<In>& in) {
        std::vector<Out> out(in.size());
        const int32_t columns = int32_t(in.size() / 3);
        ColorPixelLayout source{sizeof(In) == 1 ? kColorSample8 : kColorSample16,
                                columns,
                                1,
                                int32_t(3 * sizeof(In)),
                                int32_t(in.size() * sizeof(In)),
                                3,
                                {}};
        ColorPixelLayout destination{sizeof(Out) == 1 ? kColorSample8 : kColorSample16,
                                     columns,
                                     1,
                                     int32_t(3 * sizeof(Out)),
                                     int32_t(out.size() * sizeof(Out)),
                                     3,
                                     {}};
        for (int k = 0; k < 3; ++k) {
            source.channel[k] = reinterpret_cast<uint8_t*>(in.data() + k);
            destination.channel[k] = reinterpret_cast<uint8_t*>(out.data() + k);
        }
        transform->Apply(source, destination);
        return out;
    }

    template <class Out, class In>
    std::vector<Out> RunOracle(cmsHTRANSFORM oracle, const std::vector<In>& in) {
        std::vector<Out> out(in.size());
        cmsDoTransform(oracle, in.data(), out.data(), cmsUInt32Number(in.size() / 3));
        return out;
    }

    ColorEngine* engine_ = nullptr;
    std::vector<std::pair<std::string, std::string>> names_;
    static inline cmsContext context_ = nullptr;
    static inline std::map<std::string, cmsHPROFILE> opened_;
    static inline std::map<std::string, cmsHTRANSFORM> references_;  // by the chain's files and directions
};

TEST_F(ColorTransformAccuracyTest, ChainsLcmsConnectsAloneEqualItsOwnTransformByteForByte) {
    const NamedChain chains[] = {
        {"the preview chain",
         {{"TLXProZetaDaylight.icm", 1},
          {"ERIMM_PCS3.icm", 2},
          {"TLXPortraitLook.icm", 1},
          {"TLXProZetaToneCurve.icm", 1},
          {"TALVO_sRGB.icm", 2}}},
        {"a device-link look",
         {{"TLXOBFlashSource.icm", 1},
          {"ERIMM_PCS3.icm", 2},
          {"TLXHighContrast.icm", 1},
          {"ProPhotoRGB.icm", 1},
          {"TLXRGB.icm", 2}}},
        {"to the Lab space", {{"TLXRGB.icm", 1}, {"lab8_mft2.icm", 2}}},
        {"between gamma spaces", {{"ProPhotoRGB.icm", 1}, {"TalvoMonitor.icm", 2}}},
    };
    std::vector<uint16_t> in16 = Samples16();
    std::vector<uint8_t> in8(in16.size());
    for (size_t i = 0; i < in16.size(); ++i) in8[i] = uint8_t(in16[i] * 7 >> 8);
    for (const NamedChain& chain : chains) {
        SCOPED_TRACE(chain.label);
        OrxRef<ColorTransform> transform = Through(chain.steps);
        const cmsUInt32Number in8Format = Format(chain.steps.front().file, 1);
        const cmsUInt32Number in16Format = Format(chain.steps.front().file, 2);
        const std::string& last = chain.steps.back().file;
        cmsHTRANSFORM oracle8 =
            Oracle(chain.steps, in8Format, Format(last, 1), Platform::cms::LcmsTransformFlags(in8Format));
        cmsHTRANSFORM oracle16 =
            Oracle(chain.steps, in16Format, Format(last, 2), Platform::cms::LcmsTransformFlags(in16Format));
        cmsHTRANSFORM oracle16to8 =
            Oracle(chain.steps, in16Format, Format(last, 1), Platform::cms::LcmsTransformFlags(in16Format));
        ASSERT_TRUE(oracle8 && oracle16 && oracle16to8);
        const std::vector<uint8_t> want8 = RunOracle<uint8_t>(oracle8, in8);
        const std::vector<uint8_t> want16to8 = RunOracle<uint8_t>(oracle16to8, in16);
        Platform::cms::testing::SetCompiledPipelines(false);
        EXPECT_TRUE((Apply<uint8_t, uint8_t>(transform, in8) == want8)) << "8 to 8";
        EXPECT_TRUE((Apply<uint16_t, uint16_t>(transform, in16) == RunOracle<uint16_t>(oracle16, in16))) << "16 to 16";
        EXPECT_TRUE((Apply<uint16_t, uint8_t>(transform, in16) == want16to8)) << "16 to 8";
        Platform::cms::testing::SetCompiledPipelines(true);
        // 8-bit results of the compiled pipeline: within a code of lcms2's.
        size_t where = 0;
        EXPECT_LE(LargestDifference(Apply<uint8_t, uint8_t>(transform, in8), want8, &where), 1) << "8 to 8, compiled";
        EXPECT_LE(LargestDifference(Apply<uint16_t, uint8_t>(transform, in16), want16to8, &where), 1)
            << "16 to 8, compiled";
        for (cmsHTRANSFORM t : {oracle8, oracle16, oracle16to8}) cmsDeleteTransform(t);
    }
}

TEST_F(ColorTransformAccuracyTest, SixteenBitInputStaysWithinACodeValueOfTheProfiles) {
    std::vector<uint16_t> in = Samples16();
    const std::vector<NamedChain> chains = EveryChain();
    ASSERT_GT(chains.size(), 130u);
    for (const NamedChain& chain : chains) {
        SCOPED_TRACE(chain.label);
        OrxRef<ColorTransform> transform = Through(chain.steps);
        ASSERT_TRUE(transform);
        const cmsUInt32Number inFormat = Format(chain.steps.front().file, 2);
        const std::string& last = chain.steps.back().file;
        cmsHTRANSFORM reference = Reference(chain, inFormat, Format(last, 2));
        ASSERT_TRUE(reference);
        size_t where = 0;
        const int off16 =
            LargestDifference(Apply<uint16_t, uint16_t>(transform, in), RunOracle<uint16_t>(reference, in), &where);
        EXPECT_LE(off16, 64) << "16 to 16 at input " << in[where / 3 * 3] << "," << in[where / 3 * 3 + 1] << ","
                             << in[where / 3 * 3 + 2];
        ASSERT_EQ(Reference(chain, inFormat, Format(last, 1)), reference);
        const int off8 =
            LargestDifference(Apply<uint16_t, uint8_t>(transform, in), RunOracle<uint8_t>(reference, in), &where);
        EXPECT_LE(off8, 1) << "16 to 8 at input " << in[where / 3 * 3] << "," << in[where / 3 * 3 + 1] << ","
                           << in[where / 3 * 3 + 2];
    }
}

// 8-bit input: every code near black, a grid over the cube and random pixels. lcms2's
// precalculated tables for 8-bit input strayed by up to 18 codes from the profiles.
std::vector<uint8_t> Samples8() {
    std::vector<uint8_t> samples;
    auto add = [&](int r, int g, int b) {
        for (int v : {r, g, b}) samples.push_back(uint8_t(v));
    };
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) add(r, g, b);
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) add(r, g, b);
    std::mt19937 random(8);
    for (int i = 0; i < 1000; ++i) add(int(random() & 0xFF), int(random() & 0xFF), int(random() & 0xFF));
    return samples;
}

TEST_F(ColorTransformAccuracyTest, EightBitInputStaysWithinACodeValueOfTheProfiles) {
    std::vector<uint8_t> in = Samples8();
    for (const NamedChain& chain : EveryChain()) {
        SCOPED_TRACE(chain.label);
        OrxRef<ColorTransform> transform = Through(chain.steps);
        ASSERT_TRUE(transform);
        cmsHTRANSFORM reference =
            Reference(chain, Format(chain.steps.front().file, 1), Format(chain.steps.back().file, 1));
        ASSERT_TRUE(reference);
        size_t where = 0;
        const int off =
            LargestDifference(Apply<uint8_t, uint8_t>(transform, in), RunOracle<uint8_t>(reference, in), &where);
        EXPECT_LE(off, 1) << "at input " << int(in[where / 3 * 3]) << "," << int(in[where / 3 * 3 + 1]) << ","
                          << int(in[where / 3 * 3 + 2]);
    }
}

}  // namespace
}  // namespace imagingtest
