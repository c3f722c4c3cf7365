// The two front-end libraries, loaded by name as their callers find them.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Modules.h"
#include "platform/colour/talvocmsc.h"
#include "tests/platform/colour/ColourFixtures.h"

namespace {

struct LoadedModule {
    explicit LoadedModule(const char* name) : handle(Platform::LoadLibrary(name)) {}
    ~LoadedModule() {
        if (handle) Platform::FreeLibrary(handle);
    }
    template <class Proc>
    Proc Get(const char* entry) const {
        return reinterpret_cast<Proc>(Platform::GetProcAddress(handle, entry));
    }
    Platform::ModuleHandle handle;
};

TEST(ColourFrontEnds, EachExportsExactlyItsCalls) {
    const std::vector<const char*> shared = {"SpInitialize",       "SpTerminate", "SpProfileLoadProfile",
                                             "SpProfileFree",      "SpXformGet",  "SpCombineXforms",
                                             "SpXformGetChannels", "SpEvaluate",  "SpXformFree"};
    const std::vector<const char*> engineOnly = {"SpProfileGetDefaultDB",
                                                 "SpProfileSearch",
                                                 "SpProfileLoadFromBuffer",
                                                 "SpProfileGetProfileSize",
                                                 "SpProfileSaveToBuffer",
                                                 "SpProfileGetHeader",
                                                 "SpTagExists",
                                                 "SpTagGetById",
                                                 "SpTagFree",
                                                 "allocBufferHandle",
                                                 "lockBuffer",
                                                 "unlockBuffer",
                                                 "freeBuffer"};
    const std::vector<const char*> sdkOnly = {"SpProfileLoadHeader", "SpGetErrorText"};
    LoadedModule engine("TALVOCMS.dll");
    LoadedModule sdk("TalvoCMSC.dll");
    ASSERT_NE(engine.handle, 0u);
    ASSERT_NE(sdk.handle, 0u);
    for (const char* name : shared) {
        EXPECT_NE(engine.Get<void*>(name), nullptr) << name;
        EXPECT_NE(sdk.Get<void*>(name), nullptr) << name;
        EXPECT_NE(engine.Get<void*>(name), sdk.Get<void*>(name)) << name;
    }
    for (const char* name : engineOnly) {
        EXPECT_NE(engine.Get<void*>(name), nullptr) << name;
        EXPECT_EQ(sdk.Get<void*>(name), nullptr) << name;
    }
    for (const char* name : sdkOnly) {
        EXPECT_EQ(engine.Get<void*>(name), nullptr) << name;
        EXPECT_NE(sdk.Get<void*>(name), nullptr) << name;
    }
    EXPECT_EQ(sdk.Get<void*>("TcmsTestingFailCall"), nullptr);
}

TEST(ColourFrontEnds, TheSdkModuleConvertsThroughItsOwnCalls) {
    LoadedModule sdk("TalvoCMSC.dll");
    ASSERT_NE(sdk.handle, 0u);
    auto initialize = sdk.Get<SpInitializeProc>("SpInitialize");
    auto loadHeader = sdk.Get<SpProfileLoadHeaderProc>("SpProfileLoadHeader");
    auto load = sdk.Get<SpProfileLoadProfileProc>("SpProfileLoadProfile");
    auto get = sdk.Get<SpXformGetProc>("SpXformGet");
    auto freeProfile = sdk.Get<SpProfileFreeProc>("SpProfileFree");
    auto combine = sdk.Get<SpCombineXformsProc>("SpCombineXforms");
    auto evaluate = sdk.Get<SpEvaluateProc>("SpEvaluate");
    auto freeTransform = sdk.Get<SpXformFreeProc>("SpXformFree");
    auto terminate = sdk.Get<SpTerminateProc>("SpTerminate");
    auto errorText = sdk.Get<SpGetErrorTextProc>("SpGetErrorText");

    uint32_t context = 0;
    ASSERT_EQ(initialize(&context, nullptr, nullptr), 0);
    const std::string in = colourtest::ColorFile("TALVO_sRGB.icm");
    const std::string out = colourtest::ColorFile("ProPhotoRGB.icm");
    SpHeaderBlock header;
    ASSERT_EQ(loadHeader(in.c_str(), nullptr, &header), 0);
    EXPECT_EQ(header.one, 1u);
    EXPECT_EQ(header.dataSpace, iccgen::Sig("RGB "));
    uint32_t steps[2] = {};
    for (int i = 0; i < 2; ++i) {
        uint32_t profile = 0;
        ASSERT_EQ(load(context, (i == 0 ? in : out).c_str(), nullptr, &profile), 0);
        ASSERT_EQ(get(profile, 0, i + 1, &steps[i]), 0);
        ASSERT_EQ(freeProfile(&profile), 0);
    }
    uint32_t chain = 0;
    int32_t failIndex = -1;
    ASSERT_EQ(combine(2, steps, &chain, &failIndex, nullptr, nullptr), 0);
    uint16_t pixel[3] = {1000, 30000, 65535};
    uint16_t want[3];
    colourtest::OracleTransform oracle({in, out}, TYPE_RGB_16, TYPE_RGB_16, 0);
    oracle.Run(pixel, want, 1);
    ColorPixelLayout layout{kColorSample16,
                            1,
                            1,
                            6,
                            6,
                            3,
                            {reinterpret_cast<uint8_t*>(pixel), reinterpret_cast<uint8_t*>(pixel + 1),
                             reinterpret_cast<uint8_t*>(pixel + 2)}};
    ASSERT_EQ(evaluate(chain, &layout, &layout, nullptr, nullptr), 0);
    EXPECT_EQ(std::vector<uint16_t>(pixel, pixel + 3), std::vector<uint16_t>(want, want + 3));
    char text[80];
    ASSERT_EQ(errorText(3009, text, sizeof text), 0);
    EXPECT_STREQ(text, "The profiles of the chain do not connect");
    for (uint32_t& t : steps) EXPECT_EQ(freeTransform(&t), 0);
    EXPECT_EQ(freeTransform(&chain), 0);
    EXPECT_EQ(terminate(&context), 0);
    EXPECT_EQ(context, 0u);
}

}  // namespace
