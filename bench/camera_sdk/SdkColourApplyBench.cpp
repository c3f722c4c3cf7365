// The SDK's colour front on a 4000 x 3000 render: three separate 16-bit planes converted in
// place (RGB to RGB and RGB to CMYK), against lcms2 on the same pixels already interleaved.
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/colour/TcmsFlags.h"
#include "sdk_base/colour/SdkColorManager.h"
#include "sdk_base/status/SdkStatus.h"
#include "tools/iccgen/IccGen.h"

using namespace TethrixSdk;

namespace {

constexpr uint32_t kColumns = 4000;
constexpr uint32_t kRows = 3000;
constexpr size_t kPixels = size_t(kColumns) * kRows;

// Input, RGB output and CMYK output profiles written once into a scratch folder.
struct Profiles {
    Profiles() {
        char pattern[] = "/tmp/tethrix-colour-bench-XXXXXX";
        folder = mkdtemp(pattern);
        input = Write("in.icc", iccgen::Construction::kMatrix, iccgen::SrgbMatrix());
        rgb = Write("rgb.icc", iccgen::Construction::kMatrix, iccgen::WideGamutMatrix());
        cmyk = Write("cmyk.icc", iccgen::Construction::kCmykOutput, iccgen::SrgbMatrix());
    }
    ~Profiles() {
        for (const std::string& f : {input, rgb, cmyk}) unlink(f.c_str());
        rmdir(folder.c_str());
    }
    std::string Write(const char* name, iccgen::Construction kind, iccgen::MatrixSpec matrix) {
        iccgen::ProfileSpec recipe;
        recipe.fileName = name;
        recipe.description = name;
        recipe.construction = kind;
        recipe.version = kind == iccgen::Construction::kMatrix ? 2.1 : 4.3;
        recipe.matrix = matrix;
        iccgen::WriteProfile(folder, recipe);
        return folder + "/" + name;
    }
    std::string folder, input, rgb, cmyk;
};

Profiles& TheProfiles() {
    static Profiles profiles;
    return profiles;
}

std::vector<uint16_t> Pattern(size_t count) {
    std::vector<uint16_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = uint16_t(i * 40503u);
    return v;
}

void SdkApply(benchmark::State& state, bool cmyk) {
    uint32_t context = 0;
    int32_t library = 0;
    if (SdkColorManager::Open(&context, &library)) {
        state.SkipWithError("the colour module does not open");
        return;
    }
    SdkColorManager& manager = *SdkColorManager::Instance();
    int32_t sampleFormat = 0;
    SdkImageColorRecord record;
    record.sampleFormat = &sampleFormat;
    record.mode = 2;
    if (manager.LoadProfile(TheProfiles().input.c_str(), 3, 0, nullptr, nullptr, &record.ids[3], nullptr) ||
        manager.LoadProfile((cmyk ? TheProfiles().cmyk : TheProfiles().rgb).c_str(), 4, 0, nullptr, nullptr,
                            &record.ids[4], nullptr)) {
        state.SkipWithError("a profile does not load");
    } else if (manager.PrepareImageTransform(&record)) {
        state.SkipWithError("no transform");
    } else {
        std::vector<uint16_t> planes[4] = {Pattern(kPixels), Pattern(kPixels), Pattern(kPixels),
                                           std::vector<uint16_t>(kPixels)};
        auto bytes = [&](int k) { return reinterpret_cast<uint8_t*>(planes[k].data()); };
        for (auto _ : state) {
            if (manager.ApplyImageTransform(&record, bytes(0), bytes(1), bytes(2), bytes(3), kColumns, kRows, 0, 0)) {
                state.SkipWithError("the transform failed");
                break;
            }
            benchmark::DoNotOptimize(planes[3].data());
        }
    }
    sdk_status::Ignore(SdkColorManager::Close(context, &library), "the measurement is over");
}

void RawLcms(benchmark::State& state, bool cmyk) {
    cmsHPROFILE in = cmsOpenProfileFromFile(TheProfiles().input.c_str(), "r");
    cmsHPROFILE out = cmsOpenProfileFromFile((cmyk ? TheProfiles().cmyk : TheProfiles().rgb).c_str(), "r");
    // With the colour layer's own flags, so that the gap is the layer's work alone.
    cmsHTRANSFORM xf = cmsCreateTransform(in, TYPE_RGB_16, out, cmyk ? TYPE_CMYK_16 : TYPE_RGB_16, 0,
                                          Platform::cms::LcmsTransformFlags(TYPE_RGB_16));
    std::vector<uint16_t> source = Pattern(kPixels * 3);
    std::vector<uint16_t> destination(kPixels * (cmyk ? 4 : 3));
    for (auto _ : state) {
        cmsDoTransform(xf, source.data(), destination.data(), cmsUInt32Number(kPixels));
        benchmark::DoNotOptimize(destination.data());
    }
    cmsDeleteTransform(xf);
    cmsCloseProfile(out);
    cmsCloseProfile(in);
}

void BM_SdkApplyRgbToRgb(benchmark::State& state) { SdkApply(state, false); }
void BM_RawLcmsRgbToRgb(benchmark::State& state) { RawLcms(state, false); }
void BM_SdkApplyRgbToCmyk(benchmark::State& state) { SdkApply(state, true); }
void BM_RawLcmsRgbToCmyk(benchmark::State& state) { RawLcms(state, true); }

}  // namespace

BENCHMARK(BM_SdkApplyRgbToRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLcmsRgbToRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdkApplyRgbToCmyk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLcmsRgbToCmyk)->Unit(benchmark::kMillisecond);
