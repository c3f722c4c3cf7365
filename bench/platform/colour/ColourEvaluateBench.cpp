// SpEvaluate's fast path against lcms2 on the same buffers, and the general path against
// the fast path, on a 6000 x 4000 frame.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <vector>

#include "platform/colour/Tcms.h"
#include "platform/colour/TcmsFlags.h"
#include "tools/iccgen/IccGen.h"

namespace {

constexpr int32_t kColumns = 6000;
constexpr int32_t kRows = 4000;

iccgen::ProfileSpec Matrix(iccgen::MatrixSpec matrix) {
    iccgen::ProfileSpec recipe;
    recipe.fileName = "bench.icc";
    recipe.description = "Bench";
    recipe.matrix = matrix;
    return recipe;
}

// sRGB to the wide-gamut space, through the layer.
struct Chain {
    Chain() {
        Platform::cms::Initialize(&instance, nullptr, nullptr);
        const std::vector<uint8_t> in = iccgen::BuildProfile(Matrix(iccgen::SrgbMatrix()));
        const std::vector<uint8_t> out = iccgen::BuildProfile(Matrix(iccgen::WideGamutMatrix()));
        Platform::cms::Handle profiles[2] = {};
        Platform::cms::LoadProfileFromBuffer(instance, in.data(), uint32_t(in.size()), &profiles[0]);
        Platform::cms::LoadProfileFromBuffer(instance, out.data(), uint32_t(out.size()), &profiles[1]);
        for (int i = 0; i < 2; ++i) Platform::cms::GetTransform(profiles[i], 0, i + 1, &steps[i]);
        int32_t failIndex = 0;
        Platform::cms::CombineTransforms(2, steps, &combined, &failIndex, nullptr, nullptr);
        inProfile = cmsOpenProfileFromMem(in.data(), cmsUInt32Number(in.size()));
        outProfile = cmsOpenProfileFromMem(out.data(), cmsUInt32Number(out.size()));
        for (Platform::cms::Handle& p : profiles) Platform::cms::FreeProfile(&p);
    }
    Platform::cms::Handle instance = 0;
    Platform::cms::Handle steps[2] = {};
    Platform::cms::Handle combined = 0;
    cmsHPROFILE inProfile = nullptr;
    cmsHPROFILE outProfile = nullptr;
};

Chain& TheChain() {
    static Chain chain;
    return chain;
}

template <class Sample>
ColorPixelLayout Interleaved(std::vector<Sample>& data, int32_t type) {
    ColorPixelLayout layout{type, kColumns, kRows, int32_t(3 * sizeof(Sample)), int32_t(3 * sizeof(Sample)) * kColumns,
                            3,    {}};
    for (int k = 0; k < 3; ++k) layout.channel[k] = reinterpret_cast<uint8_t*>(data.data() + k);
    return layout;
}

template <class Sample>
ColorPixelLayout Planar(std::vector<Sample>& data, int32_t type) {
    ColorPixelLayout layout{type, kColumns, kRows, int32_t(sizeof(Sample)), int32_t(sizeof(Sample)) * kColumns, 3, {}};
    for (int k = 0; k < 3; ++k)
        layout.channel[k] = reinterpret_cast<uint8_t*>(data.data() + size_t(k) * kColumns * kRows);
    return layout;
}

template <class In, class Out>
void FastPath(benchmark::State& state, int32_t inType, int32_t outType) {
    std::vector<In> src(size_t(kColumns) * kRows * 3, In(77));
    std::vector<Out> dst(src.size());
    ColorPixelLayout in = Interleaved(src, inType), out = Interleaved(dst, outType);
    for (auto _ : state) Platform::cms::Evaluate(TheChain().combined, &in, &out, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

template <class In, class Out>
void RawLcms(benchmark::State& state, cmsUInt32Number inFormat, cmsUInt32Number outFormat) {
    std::vector<In> src(size_t(kColumns) * kRows * 3, In(77));
    std::vector<Out> dst(src.size());
    // With the layer's own flags, so that the gap is the layer's work alone.
    cmsHTRANSFORM xf = cmsCreateTransform(TheChain().inProfile, inFormat, TheChain().outProfile, outFormat, 0,
                                          Platform::cms::LcmsTransformFlags(inFormat));
    for (auto _ : state) {
        cmsDoTransformLineStride(xf, src.data(), dst.data(), kColumns, kRows, kColumns * 3 * sizeof(In),
                                 kColumns * 3 * sizeof(Out), 0, 0);
    }
    cmsDeleteTransform(xf);
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void BM_FastPath8to8(benchmark::State& state) { FastPath<uint8_t, uint8_t>(state, 1, 1); }
void BM_RawLcms8to8(benchmark::State& state) { RawLcms<uint8_t, uint8_t>(state, TYPE_RGB_8, TYPE_RGB_8); }
void BM_FastPath16to8(benchmark::State& state) { FastPath<uint16_t, uint8_t>(state, 5, 1); }
void BM_RawLcms16to8(benchmark::State& state) { RawLcms<uint16_t, uint8_t>(state, TYPE_RGB_16, TYPE_RGB_8); }

void BM_GeneralPathPlanes16(benchmark::State& state) {
    std::vector<uint16_t> planes(size_t(kColumns) * kRows * 3, 1234);
    ColorPixelLayout layout = Planar(planes, 5);
    for (auto _ : state) Platform::cms::Evaluate(TheChain().combined, &layout, &layout, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void BM_GeneralPathRotated8(benchmark::State& state) {
    std::vector<uint8_t> src(size_t(kColumns) * kRows * 3, 77), dst(src.size());
    ColorPixelLayout in = Interleaved(src, 1);
    ColorPixelLayout out{1, kColumns, kRows, 3 * kRows, -3, 3, {}};
    for (int k = 0; k < 3; ++k) out.channel[k] = dst.data() + size_t(kRows - 1) * 3 + size_t(k);
    for (auto _ : state) Platform::cms::Evaluate(TheChain().combined, &in, &out, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

BENCHMARK(BM_FastPath8to8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLcms8to8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastPath16to8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLcms16to8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralPathPlanes16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralPathRotated8)->Unit(benchmark::kMillisecond);

// Many short evaluations at once, as strip renders on several threads make them: the cost of
// each call beside its pixels (the checks every call passes), and whether threads wait on
// each other for it.
void BM_ShortRowsOnThreads(benchmark::State& state) {
    constexpr int32_t kPixels = 16;
    std::vector<uint8_t> src(size_t(kPixels) * 3, 77), dst(src.size());
    ColorPixelLayout in{1, kPixels, 1, 3, 3 * kPixels, 3, {}};
    ColorPixelLayout out = in;
    for (int k = 0; k < 3; ++k) {
        in.channel[k] = src.data() + k;
        out.channel[k] = dst.data() + k;
    }
    const Platform::cms::Handle combined = TheChain().combined;
    for (auto _ : state) Platform::cms::Evaluate(combined, &in, &out, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortRowsOnThreads)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
