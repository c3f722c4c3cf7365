// The compiled pipeline against lcms2's exact evaluation of the same chains: which chains it
// takes, how far it strays, and that both kernels give the same bits.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/colour/CompiledPipeline.h"
#include "platform/colour/testing/TcmsTesting.h"
#include "tests/platform/colour/ColourFixtures.h"

namespace {

using colourtest::ColorFile;

struct LabelledChain {
    const char* label;
    std::vector<const char*> files;  // lcms2 connects them in its own directions
    bool lab;                        // ends on the Lab space
};

// The preview chain, a device-link look, gamma spaces, the Lab space out and in.
const LabelledChain kChains[] = {
    {"preview chain",
     {"TLXProZetaDaylight.icm", "ERIMM_PCS3.icm", "TLXPortraitLook.icm", "TLXProZetaToneCurve.icm", "TALVO_sRGB.icm"},
     false},
    {"device-link look",
     {"TLXOBFlashSource.icm", "ERIMM_PCS3.icm", "TLXHighContrast.icm", "ProPhotoRGB.icm", "TALVO_sRGB.icm"},
     false},
    {"wide gamut to sRGB", {"ProPhotoRGB.icm", "TALVO_sRGB.icm"}, false},
    {"to the Lab space", {"TLXRGB.icm", "lab8_mft2.icm"}, true},
};

class CompiledPipelineTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (cmsHPROFILE p : profiles_) cmsCloseProfile(p);
        for (cmsHTRANSFORM t : references_) cmsDeleteTransform(t);
    }

    // Null when the chain is not compiled; `reference` gets lcms2's exact 16-bit transform.
    std::unique_ptr<Platform::cms::CompiledPipeline> Build(const LabelledChain& chain, cmsHTRANSFORM* reference) {
        std::vector<cmsHPROFILE> opened;
        for (const char* file : chain.files) {
            opened.push_back(cmsOpenProfileFromFile(ColorFile(file).c_str(), "r"));
            EXPECT_NE(opened.back(), nullptr) << file;
            profiles_.push_back(opened.back());
        }
        std::vector<cmsUInt32Number> intents(opened.size(), INTENT_RELATIVE_COLORIMETRIC);
        *reference = cmsCreateMultiprofileTransform(opened.data(), cmsUInt32Number(opened.size()), TYPE_RGB_16,
                                                    chain.lab ? TYPE_Lab_16 : TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC,
                                                    cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        EXPECT_NE(*reference, nullptr);
        references_.push_back(*reference);
        return Platform::cms::CompiledPipeline::Build(opened, intents, *reference);
    }

    std::vector<cmsHPROFILE> profiles_;
    std::vector<cmsHTRANSFORM> references_;
};

// Every 16-bit value of each channel's lower end, and random pixels.
std::vector<uint16_t> Samples() {
    std::vector<uint16_t> samples;
    for (int v = 0; v < 4096; ++v) samples.insert(samples.end(), {uint16_t(v), uint16_t(v), uint16_t(v / 2)});
    std::mt19937 random(19);
    for (int i = 0; i < 3 * 20000; ++i) samples.push_back(uint16_t(random()));
    return samples;
}

struct Planes {
    explicit Planes(const std::vector<uint16_t>& interleaved) : pixels(interleaved.size() / 3) {
        const size_t padded = (pixels + 7) / 8 * 8;
        for (auto& p : plane) p.assign(padded, 0.0f);
        for (size_t i = 0; i < pixels; ++i)
            for (int k = 0; k < 3; ++k) plane[k][i] = float(interleaved[3 * i + size_t(k)]) / 65535.0f;
    }
    void Run(const Platform::cms::CompiledPipeline& compiled, bool vectorUnit) {
        float* const planes[3] = {plane[0].data(), plane[1].data(), plane[2].data()};
        compiled.Evaluate(planes, plane[0].size(), vectorUnit);
    }
    size_t pixels;
    std::vector<float> plane[3];
};

TEST_F(CompiledPipelineTest, StaysWithinHalfAnEightBitCodeOfLcmsExactEvaluation) {
    const std::vector<uint16_t> in = Samples();
    for (const LabelledChain& chain : kChains) {
        SCOPED_TRACE(chain.label);
        cmsHTRANSFORM reference = nullptr;
        auto compiled = Build(chain, &reference);
        ASSERT_NE(compiled, nullptr) << "the chain is not compiled";
        EXPECT_LE(compiled->MeasuredDeviation(), Platform::cms::CompiledPipeline::kLargestDeviation);
        std::vector<uint16_t> want(in.size());
        cmsDoTransform(reference, in.data(), want.data(), cmsUInt32Number(in.size() / 3));
        Planes planes(in);
        planes.Run(*compiled, true);
        int largest16 = 0, largest8 = 0;
        for (size_t i = 0; i < planes.pixels; ++i) {
            for (int k = 0; k < 3; ++k) {
                const uint16_t got = Platform::cms::QuantiseTo16(planes.plane[k][i]);
                const uint16_t exact = want[3 * i + size_t(k)];
                largest16 = std::max(largest16, std::abs(int(got) - int(exact)));
                largest8 = std::max(
                    largest8, std::abs(int(Platform::cms::NarrowTo8(got)) - int(Platform::cms::NarrowTo8(exact))));
            }
        }
        EXPECT_LE(largest16, Platform::cms::CompiledPipeline::kLargestDeviation);
        EXPECT_LE(largest8, 1);
    }
}

// A processor without AVX2 runs the portable kernel: the same bits, so that results never
// depend on the machine.
TEST_F(CompiledPipelineTest, ThePortableKernelGivesTheVectorKernelsBits) {
    const std::vector<uint16_t> in = Samples();
    for (const LabelledChain& chain : kChains) {
        SCOPED_TRACE(chain.label);
        cmsHTRANSFORM reference = nullptr;
        auto compiled = Build(chain, &reference);
        ASSERT_NE(compiled, nullptr);
        Planes vector(in), portable(in), switched(in);
        vector.Run(*compiled, true);
        portable.Run(*compiled, false);
        Platform::cms::testing::SetVectorUnitAllowed(false);
        switched.Run(*compiled, true);
        Platform::cms::testing::SetVectorUnitAllowed(true);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(
                std::memcmp(vector.plane[k].data(), portable.plane[k].data(), vector.plane[k].size() * sizeof(float)),
                0);
            EXPECT_EQ(std::memcmp(switched.plane[k].data(), portable.plane[k].data(),
                                  portable.plane[k].size() * sizeof(float)),
                      0);
        }
    }
}

TEST_F(CompiledPipelineTest, ChainsItCannotRunAreLeftToLcms) {
    // A pure gamma's inverse past the first stage turns single-precision differences near
    // black into more than half a code.
    for (const LabelledChain& chain :
         {LabelledChain{"to a gamma space", {"TALVO_sRGB.icm", "TLXRGB.icm"}, false},
          LabelledChain{"between gamma spaces", {"ProPhotoRGB.icm", "TalvoMonitor.icm"}, false}}) {
        SCOPED_TRACE(chain.label);
        cmsHTRANSFORM reference = nullptr;
        EXPECT_EQ(Build(chain, &reference), nullptr);
    }
    // Four output channels: lcms2 evaluates.
    colourtest::ScratchFolder folder;
    const std::string cmyk = folder.Write(colourtest::KindSpec("cmyk.icc", iccgen::Construction::kCmykOutput));
    cmsHPROFILE profiles[] = {cmsOpenProfileFromFile(ColorFile("TALVO_sRGB.icm").c_str(), "r"),
                              cmsOpenProfileFromFile(cmyk.c_str(), "r")};
    ASSERT_TRUE(profiles[0] && profiles[1]);
    profiles_.insert(profiles_.end(), std::begin(profiles), std::end(profiles));
    const std::vector<cmsHPROFILE> chain(std::begin(profiles), std::end(profiles));
    cmsHTRANSFORM reference = cmsCreateMultiprofileTransform(
        profiles, 2, TYPE_RGB_16, TYPE_CMYK_16, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(reference, nullptr);
    references_.push_back(reference);
    const std::vector<cmsUInt32Number> intents(2, INTENT_RELATIVE_COLORIMETRIC);
    EXPECT_EQ(Platform::cms::CompiledPipeline::Build(chain, intents, reference), nullptr);
    EXPECT_EQ(Platform::cms::CompiledPipeline::Build(chain, intents, nullptr), nullptr)
        << "no reference to check against";
}

}  // namespace
