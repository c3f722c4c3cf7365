// The develop stages on one 3072 x 2048 band of a 12-bit scene, with each kernel set this
// processor runs and 1 to 8 threads. Besides MP/s each run reports x_memcpy, its time over the
// time of copying one 16-bit plane of the band (the floor any stage pays to touch its samples).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/WorkerPool.h"
#include "raw_image/stages/ChromaSettings.h"
#include "raw_image/stages/SdkCfaInterpolateA.h"
#include "raw_image/stages/SdkCfaInterpolateB.h"
#include "raw_image/stages/SdkCfaInterpolateC.h"
#include "raw_image/stages/SdkChromaFilter.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "raw_image/stages/SdkSigmaNoiseFilter.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/SynthMosaic.h"

using namespace TethrixSdk;

namespace {

constexpr int32_t kWidth = 3072;
constexpr int32_t kRows = 2048;
constexpr size_t kSamples = static_cast<size_t>(kWidth) * kRows;

using Clock = std::chrono::steady_clock;

// The band with the three rows above and below it that the interpolators read.
const rawgen::Mosaic& Scene()
{
    static const rawgen::Mosaic scene = [] {
        rawgen::SceneSpec recipe;
        recipe.width = kWidth;
        recipe.height = kRows + 6;
        recipe.noise = 40;
        return rawgen::SynthMosaic::Make(recipe, 2024);
    }();
    return scene;
}

const int16_t* Band() { return Scene().samples.data() + 3 * kWidth; }

// Three colour planes of the band: the true red and blue and the noisy green.
struct Planes {
    std::vector<int16_t> p1, p2, p3;
};

const Planes& ColourPlanes()
{
    static const Planes planes = [] {
        Planes p{std::vector<int16_t>(kSamples), std::vector<int16_t>(kSamples), std::vector<int16_t>(kSamples)};
        const rawgen::Mosaic& scene = Scene();
        for (size_t i = 0; i < kSamples; ++i) {
            const size_t at = 3 * static_cast<size_t>(kWidth) + i;
            p.p1[i] = static_cast<int16_t>(scene.truthRgb[3 * at]);
            p.p2[i] = scene.samples[at];
            p.p3[i] = static_cast<int16_t>(scene.truthRgb[3 * at + 2]);
        }
        return p;
    }();
    return planes;
}

Platform::WorkerPool& Pool(uint32_t size)
{
    static std::unique_ptr<Platform::WorkerPool> pools[9];
    if (!pools[size]) pools[size] = std::make_unique<Platform::WorkerPool>(size);
    return *pools[size];
}

// Median time of copying one plane of the band.
double MemcpySeconds()
{
    static const double seconds = [] {
        std::vector<int16_t> from(Band(), Band() + kSamples), to(kSamples);
        std::vector<double> times;
        for (int i = 0; i < 21; ++i) {
            const auto start = Clock::now();
            std::memcpy(to.data(), from.data(), kSamples * sizeof(int16_t));
            benchmark::DoNotOptimize(to.data());
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        std::nth_element(times.begin(), times.begin() + 10, times.end());
        return times[10];
    }();
    return seconds;
}

bool RunnableKernels(benchmark::State& state)
{
    if (static_cast<size_t>(state.range(0)) < RunnableStageKernelCount()) return true;
    state.SkipWithError("this processor has no AVX2");
    return false;
}

StageExecution ExecutionOf(const benchmark::State& state)
{
    return {&Pool(static_cast<uint32_t>(state.range(1))), &RunnableStageKernels(static_cast<size_t>(state.range(0)))};
}

// Runs `prepare` untimed and `stage` timed on every iteration, and reports the rates; a stage that
// fails ends the measurement.
template <class Prepare, class Stage>
void Measure(benchmark::State& state, Prepare prepare, Stage stage)
{
    double total = 0;
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        const SdkStatus status = stage();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (status) {
            state.SkipWithError("the stage failed");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(kSamples) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    if (state.iterations() > 0)
        state.counters["x_memcpy"] = total / static_cast<double>(state.iterations()) / MemcpySeconds();
}

void MemcpyPlane(benchmark::State& state)
{
    std::vector<int16_t> to(kSamples);
    Measure(
        state, [] {},
        [&] {
            std::memcpy(to.data(), Band(), kSamples * sizeof(int16_t));
            benchmark::DoNotOptimize(to.data());
            return sdk_status::kOk;
        });
}

void NoiseFilter(benchmark::State& state)
{
    if (!RunnableKernels(state)) return;
    std::vector<uint16_t> colour2(4096), green(4096), colour3(4096);
    for (size_t i = 0; i < 4096; ++i) {
        colour2[i] = static_cast<uint16_t>(12 + i / 40);
        green[i] = static_cast<uint16_t>(8 + i / 60);
        colour3[i] = static_cast<uint16_t>(20 + i / 30);
    }
    std::vector<int16_t> strip(kSamples);
    SdkSigmaNoiseFilter filter;
    filter.SetExecution(ExecutionOf(state));
    SigmaNoiseSettings& s = filter.Settings();
    s.width = kWidth;
    s.height = kRows;
    s.tableLength = 4096;
    s.colour2Table = colour2;
    s.greenTable = green;
    s.colour3Table = colour3;
    Measure(
        state, [&] { std::copy(Band(), Band() + kSamples, strip.begin()); },
        [&] { return filter.Apply(strip.data()); });
}

void Sharpening(benchmark::State& state)
{
    if (!RunnableKernels(state)) return;
    Planes planes;
    SdkSharpenFilter filter;
    filter.SetExecution(ExecutionOf(state));
    SharpenSettings& s = filter.Settings();
    int32_t gain = 0, start = 0, knee = 0, limit = 0, end = 0;
    if (SdkSharpenFilter::GetPreset(s.preset, gain, start, knee, limit, end, 11)) {
        state.SkipWithError("no sharpening preset 11");
        return;
    }
    s.width = kWidth;
    s.height = kRows;
    s.mode = 0;
    s.divisor = static_cast<int32_t>(state.range(2));
    s.coringGain = gain;
    s.coringStart = start;
    s.coringKnee = knee;
    s.coringLimit = limit;
    s.coringEnd = end;
    Measure(
        state, [&] { planes = ColourPlanes(); },
        [&] { return filter.ApplyWithMax(planes.p1.data(), planes.p2.data(), planes.p3.data(), 4095); });
}

template <class Interpolator>
void Interpolation(benchmark::State& state)
{
    if (!RunnableKernels(state)) return;
    std::vector<int16_t> p1(static_cast<size_t>(kRows + 2) * kWidth), p2(static_cast<size_t>(kRows + 1) * kWidth),
        p3(static_cast<size_t>(kRows + 1) * kWidth);
    Interpolator stage;
    stage.SetExecution(ExecutionOf(state));
    if (stage.SetOutputMode(1) || stage.SetFlatThreshold(64) || stage.SetHorizontalThreshold(120) ||
        stage.SetVerticalThreshold(120)) {
        state.SkipWithError("the stage refuses a setting");
        return;
    }
    int16_t* band = const_cast<int16_t*>(Band());
    Measure(
        state, [] {},
        [&] {
            if (const SdkStatus status = stage.SetBuffers(
                    band - 3 * kWidth, band, band + static_cast<ptrdiff_t>(kRows) * kWidth, p1.data(), p2.data(),
                    p3.data(), static_cast<int16_t>(kRows), static_cast<int16_t>(kWidth), 0))
                return status;
            int16_t *out1 = nullptr, *out2 = nullptr, *out3 = nullptr;
            const SdkStatus status = stage.Process(out1, out2, out3);
            benchmark::DoNotOptimize(out1);
            return status;
        });
}

void ChromaFilter(benchmark::State& state)
{
    if (!RunnableKernels(state)) return;
    Planes planes;
    ChromaSettings settings;
    settings.WeightScale = 64;
    settings.FilterStrength = 100;
    settings.FilterEnabled = 1;
    settings.SettingsSource = 2;
    SdkChromaFilter filter;
    filter.SetExecution(ExecutionOf(state));
    if (filter.SetSettings(&settings)) {
        state.SkipWithError("the filter refuses its settings");
        return;
    }
    Measure(
        state, [&] { planes = ColourPlanes(); },
        [&] { return filter.Apply(planes.p1.data(), planes.p2.data(), planes.p3.data(), kWidth, kRows); });
}

// Arguments: kernel set (0 plain, 1 AVX2), threads.
void KernelsAndThreads(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"avx2", "threads"});
    for (int64_t kernels : {0, 1}) {
        for (int64_t threads : {1, 2, 4, 8}) b->Args({kernels, threads});
    }
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void SharpeningArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"avx2", "threads", "divisor"});
    for (int64_t kernels : {0, 1}) {
        for (int64_t threads : {1, 2, 4, 8}) {
            for (int64_t divisor : {8, 10}) b->Args({kernels, threads, divisor});
        }
    }
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(MemcpyPlane)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(NoiseFilter)->Apply(KernelsAndThreads);
BENCHMARK(Sharpening)->Apply(SharpeningArguments);
BENCHMARK(Interpolation<SdkCfaInterpolateA>)->Name("InterpolationA")->Apply(KernelsAndThreads);
BENCHMARK(Interpolation<SdkCfaInterpolateB>)->Name("InterpolationB")->Apply(KernelsAndThreads);
BENCHMARK(Interpolation<SdkCfaInterpolateC>)->Name("InterpolationC")->Apply(KernelsAndThreads);
BENCHMARK(ChromaFilter)->Apply(KernelsAndThreads);
