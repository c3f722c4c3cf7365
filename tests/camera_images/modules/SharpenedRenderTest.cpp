// The image model's process-wide sharpening library over our module: its start and end with
// every failure, and a sharpened render, strip by strip, equal to the whole image sharpened
// at once between the same two transforms.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "camera_images/modules/LoadSharpenModule.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/Image.h"
#include "imaging/RenderBuffer.h"
#include "imaging/SharpenModuleProcs.h"
#include "imaging/testing/SyntheticImage.h"
#include "platform/Modules.h"
#include "platform/colour/TcmsFlags.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/foundation/InterleavedRgbLayout.h"

using namespace PictavelCore;
using PictavelCore::testing::SyntheticImage;

namespace {

using ScriptFn = int32_t (*)(const char*);

// Keeps our module loaded so that a script set now is what the library's own load finds.
class ScriptedModule {
public:
    ScriptedModule() : module_(Platform::LoadLibrary("QLNXSharpenLib")) {
        script_ = reinterpret_cast<ScriptFn>(Platform::GetProcAddress(module_, "QLNXSharpenSimScript"));
    }
    ~ScriptedModule() {
        script_("");
        Platform::FreeLibrary(module_);
    }
    void Script(const char* text) { ASSERT_EQ(script_(text), 0); }

private:
    Platform::ModuleHandle module_;
    ScriptFn script_ = nullptr;
};

class SharpenLibraryTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (SharpenModuleProcs::LibraryContext() || SharpenModuleProcs::Global().module) Image::CloseSharpenLibrary();
    }
};

TEST_F(SharpenLibraryTest, OpeningSetsUpTheLibraryAndClosingLetsItGo) {
    Image::OpenSharpenLibrary();
    EXPECT_NE(SharpenModuleProcs::LibraryContext(), nullptr);
    EXPECT_NE(SharpenModuleProcs::Global().stripWithProgress, nullptr);
    Image::CloseSharpenLibrary();
    EXPECT_EQ(SharpenModuleProcs::LibraryContext(), nullptr);
    EXPECT_EQ(SharpenModuleProcs::Global().module, 0u);
}

TEST_F(SharpenLibraryTest, AModuleThatDoesNotLoadOrBindOrStartIsThrownAsItsStatus) {
    ScratchFolder empty;
    {
        Platform::ScopedModuleSearchPath path({empty.Path()});
        EXPECT_THROW(
            try { Image::OpenSharpenLibrary(); } catch (int32_t status) {
                EXPECT_EQ(status, 701);
                throw;
            },
            int32_t);
    }
    {
        Platform::ScopedModuleSearchPath path({Platform::ProgramFolder() + "/variants/sharpen_no_SetAttributeValue"});
        EXPECT_THROW(
            try { Image::OpenSharpenLibrary(); } catch (int32_t status) {
                EXPECT_EQ(status, 127);
                throw;
            },
            int32_t);
    }
    ScriptedModule module;
    module.Script("InitializeLibrary=9");
    EXPECT_THROW(
        try { Image::OpenSharpenLibrary(); } catch (int32_t status) {
            EXPECT_EQ(status, 9);
            throw;
        },
        int32_t);
    EXPECT_EQ(SharpenModuleProcs::LibraryContext(), nullptr) << "no library, so the renderer will not sharpen";
    Image::CloseSharpenLibrary();
    EXPECT_EQ(SharpenModuleProcs::Global().module, 0u);
}

TEST_F(SharpenLibraryTest, ALibraryThatRefusesToEndStaysLoadedWith1700) {
    ScriptedModule module;
    module.Script("TerminateLibrary=5x1");
    Image::OpenSharpenLibrary();
    try {
        Image::CloseSharpenLibrary();
        ADD_FAILURE() << "no throw";
    } catch (const OrxErrp& e) {
        EXPECT_EQ(e->GetCode(), 1700);
        EXPECT_EQ(e->GetOrigin(), "Image::CloseSharpenLibrary");
    }
    EXPECT_NE(SharpenModuleProcs::LibraryContext(), nullptr);
    EXPECT_NE(SharpenModuleProcs::Global().module, 0u);
    Image::CloseSharpenLibrary();
    EXPECT_EQ(SharpenModuleProcs::Global().module, 0u);
}

// lcms2 over files of the colour folder, as the colour layer builds it for 16-bit input.
std::vector<uint16_t> Lcms(const std::vector<std::string>& files, const std::vector<uint16_t>& in,
                           cmsUInt32Number inFormat, cmsUInt32Number outFormat) {
    std::vector<cmsHPROFILE> profiles;
    for (const std::string& file : files) {
        profiles.push_back(cmsOpenProfileFromFile((Platform::ColorFolder() + "/" + file).c_str(), "r"));
    }
    cmsHTRANSFORM transform =
        cmsCreateMultiprofileTransform(profiles.data(), cmsUInt32Number(profiles.size()), inFormat, outFormat,
                                       INTENT_RELATIVE_COLORIMETRIC, Platform::cms::LcmsTransformFlags(inFormat));
    for (cmsHPROFILE p : profiles) cmsCloseProfile(p);
    std::vector<uint16_t> out(in.size());
    cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size() / 3));
    cmsDeleteTransform(transform);
    return out;
}

TEST_F(SharpenLibraryTest, ASharpenedRenderEqualsTheWholeImageSharpenedAtOnce) {
    constexpr int32_t kWidth = 41;
    constexpr int32_t kHeight = 150;  // strips of 50 rows
    ASSERT_EQ(ColorEngine::Get(0, 1)->GetSetupError(), 0);
    Image::OpenSharpenLibrary();
    SyntheticImage image(kWidth, kHeight);
    image.SetChain({{FixedProfileNames::Name(FixedProfile::kProPhotoRgb), 1, {}}},
                   {{FixedProfileNames::Name(FixedProfile::kSrgb), 2, {}}});
    image.SetSharpenFlag(true);
    ImageProcessParam param;
    param.sharpenA = 20;
    param.sharpenB = 15;
    param.sharpenC = 0;
    RenderBuffer buffer;
    buffer.SetPixelType(PixelArray::kRGB);
    buffer.SetBytesPerSample(2);
    buffer.SetRect(PTRect(0, 0, kWidth - 1, kHeight - 1));
    buffer.SetRowStride(kWidth * 6);
    buffer.Create(kWidth * 6 * kHeight);
    image.Render(param, &buffer, false, nullptr, 1);
    ASSERT_EQ(image.Requests().size(), 3u);

    std::vector<uint16_t> pattern;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            for (int k = 0; k < 3; ++k) pattern.push_back(SyntheticImage::Sample(x, y, k));
    std::vector<uint16_t> lab = Lcms({"ProPhotoRGB.icm", "lab8_mft2.icm"}, pattern, TYPE_RGB_16, TYPE_Lab_16);
    const SharpenModuleProcs& procs = SharpenModuleProcs::Global();
    QLNXSharpenFilter* filter = nullptr;
    const QLNXRect whole{0, 0, kHeight, kWidth};
    ASSERT_EQ(procs.createSharpenFilter(SharpenModuleProcs::LibraryContext(), &filter, &whole, 2, 20, 15, 0, 1), 0);
    uint64_t inputSize = 0, workSize = 0, outputSize = 0;
    ASSERT_EQ(procs.getBufferSizes(filter, &whole, &inputSize, &workSize, &outputSize), 0);
    std::vector<uint16_t> sharpened(lab.size());
    std::vector<uint8_t> work(workSize);
    const QLNXPlaneLayout in = InterleavedRgbLayout(lab.data(), kWidth, kHeight);
    const QLNXPlaneLayout out = InterleavedRgbLayout(sharpened.data(), kWidth, kHeight);
    ASSERT_EQ(procs.stripWithProgress(filter, work.data(), &whole, &out, &in, nullptr, nullptr), 0);
    procs.releaseFilter(&filter);
    const std::vector<uint16_t> want = Lcms({"lab8_mft2.icm", "TALVO_sRGB.icm"}, sharpened, TYPE_Lab_16, TYPE_RGB_16);
    EXPECT_NE(sharpened, lab) << "the render was sharpened";
    EXPECT_EQ(std::memcmp(buffer.GetData(), want.data(), want.size() * 2), 0);
    ColorEngine::DeleteInstance();
}

}  // namespace
