// The colour engine on the generated colour folder: set-up, GetTransform cold and warm, cache
// hits at 64 and 1000 entries, and a cached preview chain over a 3000 x 2000 RGB image against
// lcms2's own transform of the same profiles on the same buffers. The lcms2 flags the layer
// chooses are measured beside the other choices, each with its largest deviation from lcms2's
// evaluation without precalculated tables. Run from the optimised build:
// bin/bench_color_engine (the colour folder is bin/color, or $TETHRIX_COLOR_DIR).
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "platform/folders/SystemFolders.h"

namespace {

using PictavelCore::ColorEngine;
using PictavelCore::ColorTransform;
using PictavelCore::FixedProfile;
using PictavelCore::FixedProfileNames;
using PictavelCore::ProfileChainEntry;

constexpr int32_t kColumns = 3000;
constexpr int32_t kRows = 2000;
constexpr size_t kPixels = size_t(kColumns) * kRows;

// The preview chain: lighting, the ERIMM space, a look, a tone curve and sRGB.
const std::vector<std::pair<FixedProfile, int>> kPreviewChain = {{FixedProfile::kProZetaDaylight, 1},
                                                                 {FixedProfile::kErimmPcs3, 2},
                                                                 {FixedProfile::kPortraitLook, 1},
                                                                 {FixedProfile::kProZetaToneCurve, 1},
                                                                 {FixedProfile::kSrgb, 2}};

ColorEngine& Engine() {
    static ColorEngine* engine = [] {
        ColorEngine* e = ColorEngine::Get(0, 1);
        if (e->GetSetupError() != 0) {
            std::fprintf(stderr, "colour engine set-up failed with %d (colour folder %s)\n", e->GetSetupError(),
                         Platform::ColorFolder().c_str());
            std::exit(1);
        }
        return e;
    }();
    return *engine;
}

std::vector<ProfileChainEntry> PreviewRequest() {
    std::vector<ProfileChainEntry> request;
    for (const auto& [profile, direction] : kPreviewChain)
        request.push_back({FixedProfileNames::Name(profile), direction, {}});
    return request;
}

// A varied picture: smooth ramps with noise over the whole range, dark corners included.
template <class Sample>
std::vector<Sample> VariedImage() {
    std::vector<Sample> image(kPixels * 3);
    std::mt19937 random(3000);
    const double top = sizeof(Sample) == 1 ? 255.0 : 65535.0;
    for (int32_t y = 0; y < kRows; ++y) {
        for (int32_t x = 0; x < kColumns; ++x) {
            const double ramp[3] = {double(x) / kColumns, double(y) / kRows, double((x + y) % 997) / 997.0};
            for (int k = 0; k < 3; ++k) {
                const double noise = double(random() % 2001) / 1000.0 - 1.0;
                double v = ramp[k] * ramp[k] + 0.05 * noise;
                v = v < 0 ? -v : (v > 1 ? 2 - v : v);
                image[(size_t(y) * kColumns + size_t(x)) * 3 + size_t(k)] = Sample(v * top + 0.5);
            }
        }
    }
    return image;
}

const std::vector<uint8_t>& Image8() {
    static const std::vector<uint8_t> image = VariedImage<uint8_t>();
    return image;
}

const std::vector<uint16_t>& Image16() {
    static const std::vector<uint16_t> image = VariedImage<uint16_t>();
    return image;
}

template <class Sample>
ColorPixelLayout Interleaved(const std::vector<Sample>& data) {
    const auto bytes = int32_t(sizeof(Sample));
    ColorPixelLayout layout{
        bytes == 1 ? kColorSample8 : kColorSample16, kColumns, kRows, 3 * bytes, 3 * bytes * kColumns, 3, {}};
    auto* base = reinterpret_cast<uint8_t*>(const_cast<Sample*>(data.data()));
    for (int k = 0; k < 3; ++k) layout.channel[k] = base + k * bytes;
    return layout;
}

// --- set-up and the cache --------------------------------------------------------------------

void BM_Setup(benchmark::State& state) {
    ColorEngine::DeleteInstance();
    for (auto _ : state) {
        ColorEngine* engine = ColorEngine::Get(0, 1);
        benchmark::DoNotOptimize(engine);
        state.PauseTiming();
        ColorEngine::DeleteInstance();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Setup)->Unit(benchmark::kMillisecond);

void BM_GetTransformCold(benchmark::State& state) {
    ColorEngine& engine = Engine();
    engine.SetCacheLimit(1);
    int tag = 1000000;
    for (auto _ : state) benchmark::DoNotOptimize(engine.GetTransform(PreviewRequest(), ++tag));
    engine.SetCacheLimit(0);
}
BENCHMARK(BM_GetTransformCold)->Unit(benchmark::kMillisecond);

void BM_GetTransformWarm(benchmark::State& state) {
    ColorEngine& engine = Engine();
    const std::vector<ProfileChainEntry> request = PreviewRequest();
    engine.GetTransform(request, 0);
    for (auto _ : state) benchmark::DoNotOptimize(engine.GetTransform(request, 0));
}
BENCHMARK(BM_GetTransformWarm)->Unit(benchmark::kMicrosecond);

// A hit on the newest of n entries: the lookup walks the whole list.
void BM_CacheHit(benchmark::State& state) {
    ColorEngine& engine = Engine();
    const auto entries = int(state.range(0));
    // A chain of two matrix spaces combines quickly; the key compares the same way.
    const std::vector<ProfileChainEntry> request = {{FixedProfileNames::Name(FixedProfile::kErimmPcs3), 1, {}},
                                                    {FixedProfileNames::Name(FixedProfile::kProPhotoRgb), 2, {}}};
    for (int tag = 0; tag < entries; ++tag) engine.GetTransform(request, 5000000 + tag);
    for (auto _ : state) benchmark::DoNotOptimize(engine.GetTransform(request, 5000000 + entries - 1));
}
BENCHMARK(BM_CacheHit)->Arg(64)->Arg(1000)->Unit(benchmark::kMicrosecond);

// --- the preview chain over the image ----------------------------------------------------------

template <class In>
void OursApply(benchmark::State& state) {
    const std::vector<In>& source = sizeof(In) == 1 ? reinterpret_cast<const std::vector<In>&>(Image8())
                                                    : reinterpret_cast<const std::vector<In>&>(Image16());
    std::vector<uint8_t> destination(kPixels * 3);
    const ColorPixelLayout in = Interleaved(source), out = Interleaved(destination);
    ColorEngine& engine = Engine();
    const std::vector<ProfileChainEntry> request = PreviewRequest();
    engine.GetTransform(request, 0)->Apply(in, out);  // builds the lcms2 transform of these formats
    for (auto _ : state) engine.GetTransform(request, 0)->Apply(in, out);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

// lcms2 itself: one transform of the same profiles, intents and connection.
struct LcmsChain {
    explicit LcmsChain(cmsUInt32Number inFormat, cmsUInt32Number flags) {
        std::vector<cmsHPROFILE> profiles;
        for (const auto& [profile, direction] : kPreviewChain) {
            (void)direction;  // lcms2 infers each direction of this chain as the engine asks it
            const std::string path = Platform::ColorFolder() + "/" + FixedProfileNames::FileName(profile);
            profiles.push_back(cmsOpenProfileFromFile(path.c_str(), "r"));
        }
        transform = cmsCreateMultiprofileTransform(profiles.data(), cmsUInt32Number(profiles.size()), inFormat,
                                                   TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, flags);
        for (cmsHPROFILE p : profiles) cmsCloseProfile(p);
    }
    ~LcmsChain() { cmsDeleteTransform(transform); }
    LcmsChain(const LcmsChain&) = delete;
    LcmsChain& operator=(const LcmsChain&) = delete;
    cmsHTRANSFORM transform = nullptr;
};

template <class In>
std::vector<uint8_t> RunLcms(const LcmsChain& chain, const std::vector<In>& source) {
    std::vector<uint8_t> out(kPixels * 3);
    cmsDoTransform(chain.transform, source.data(), out.data(), cmsUInt32Number(kPixels));
    return out;
}

// The largest difference of lcms2 with these flags from its evaluation without tables.
template <class In>
int LargestDeviation(cmsUInt32Number inFormat, cmsUInt32Number flags, const std::vector<In>& source) {
    static std::map<cmsUInt32Number, std::vector<uint8_t>> exact;
    std::vector<uint8_t>& reference = exact[inFormat];
    if (reference.empty()) reference = RunLcms(LcmsChain(inFormat, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE), source);
    const std::vector<uint8_t> got = RunLcms(LcmsChain(inFormat, flags), source);
    int largest = 0;
    for (size_t i = 0; i < got.size(); ++i) largest = std::max(largest, std::abs(int(got[i]) - int(reference[i])));
    return largest;
}

template <class In>
void LcmsApply(benchmark::State& state, cmsUInt32Number inFormat, cmsUInt32Number flags) {
    const std::vector<In>& source = sizeof(In) == 1 ? reinterpret_cast<const std::vector<In>&>(Image8())
                                                    : reinterpret_cast<const std::vector<In>&>(Image16());
    std::vector<uint8_t> destination(kPixels * 3);
    LcmsChain chain(inFormat, flags);
    for (auto _ : state) {
        cmsDoTransform(chain.transform, source.data(), destination.data(), cmsUInt32Number(kPixels));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    state.counters["off_by"] = LargestDeviation(inFormat, flags, source);
}

void BM_Ours_16to8(benchmark::State& state) { OursApply<uint16_t>(state); }
void BM_Ours_8to8(benchmark::State& state) { OursApply<uint8_t>(state); }
void BM_Lcms_16to8(benchmark::State& state) { LcmsApply<uint16_t>(state, TYPE_RGB_16, cmsFLAGS_NOCACHE); }
void BM_Lcms_8to8(benchmark::State& state) { LcmsApply<uint8_t>(state, TYPE_RGB_8, cmsFLAGS_NOCACHE); }
// The other choices of flags.
void BM_Choice_8to8_Grid65(benchmark::State& state) {
    LcmsApply<uint8_t>(state, TYPE_RGB_8, cmsFLAGS_NOCACHE | cmsFLAGS_GRIDPOINTS(65));
}
void BM_Choice_8to8_Grid129(benchmark::State& state) {
    LcmsApply<uint8_t>(state, TYPE_RGB_8, cmsFLAGS_NOCACHE | cmsFLAGS_GRIDPOINTS(129));
}
void BM_Choice_8to8_NoOptimize(benchmark::State& state) {
    LcmsApply<uint8_t>(state, TYPE_RGB_8, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
}
void BM_Choice_16to8_NoOptimize(benchmark::State& state) {
    LcmsApply<uint16_t>(state, TYPE_RGB_16, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
}
void BM_Choice_16to8_Grid65(benchmark::State& state) {
    LcmsApply<uint16_t>(state, TYPE_RGB_16, cmsFLAGS_NOCACHE | cmsFLAGS_GRIDPOINTS(65));
}

// The compared pairs run three times each; the machine's other load moves single runs by 10 %.
BENCHMARK(BM_Ours_16to8)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Lcms_16to8)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Ours_8to8)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Lcms_8to8)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Choice_8to8_Grid65)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Choice_8to8_Grid129)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Choice_8to8_NoOptimize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Choice_16to8_NoOptimize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Choice_16to8_Grid65)->Unit(benchmark::kMillisecond);

// Prints ours ÷ lcms2 (throughput, so 1.0 is even and the aim is at least 0.9) after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the median stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.iterations > 0) {
                seconds_[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        Ratio("16 to 8", "BM_Ours_16to8", "BM_Lcms_16to8");
        Ratio("8 to 8", "BM_Ours_8to8", "BM_Lcms_8to8");
    }

private:
    void Ratio(const char* label, const std::string& ours, const std::string& lcms) {
        if (!seconds_.count(ours) || !seconds_.count(lcms)) return;
        std::printf("preview chain %s: ours / lcms2 throughput = %.3f (aim >= 0.9)\n", label,
                    seconds_[lcms] / seconds_[ours]);
    }
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ColorEngine::DeleteInstance();
    return 0;
}
