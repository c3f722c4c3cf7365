// The poll of a plug-in camera: new-file paths drained in one poll (the cost per path must not
// grow with their number: one swap of the queue, no lock per path), an idle tick and a
// repeated picture count, which make no plug-in call at all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/camera_core/MedianReporter.h"
#include "bench/camera_core/PlugInStudio.h"
#include "camera_core/CameraEventCB.h"

namespace {

class Quiet : public TethrixCore::CameraEventCB {
public:
    void OnFolderChanged(const std::string&, const std::string&) override {}
    void OnCameraEvent1(const std::string&) override {}
    void OnCameraChanged(const std::string&) override {}
    void OnCameraEvent3(const std::string&) override {}
    void OnShutter(const std::string&) override {}
    void OnCameraAdded(const std::string&) override {}
    void OnCameraRemoved(const std::string&) override {}
    void OnNewImage(const std::string&, const std::string& path) override { benchmark::DoNotOptimize(path.data()); }
};

PlugInStudio& Studio() {
    static PlugInStudio studio;
    static Quiet quiet;
    studio.Camera().AddCameraEventCB(&quiet);
    return studio;
}

void BM_DrainNewFiles(benchmark::State& state) {
    TethrixCore::LumoDCCamera& camera = Studio().Camera();
    const auto count = static_cast<int32_t>(state.range(0));
    std::vector<std::string> paths;
    for (int32_t i = 0; i < count; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "/MEMORY/S%06d.DCR", i);
        paths.emplace_back(path);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const std::string& path : paths) {
            camera.HandleCameraEvent(QLNX_EVENT_NEW_FILE, 0, path.data(), static_cast<int32_t>(path.size()));
        }
        state.ResumeTiming();
        camera.Poll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

// The work of a tick without news, and of asking the picture count again; both are answered
// without the plug-in.
void BM_IdleTick(benchmark::State& state) {
    PlugInStudio& studio = Studio();
    studio.Sim().ClearFaults();
    for (auto _ : state) studio.Camera().Poll();
    if (studio.Sim().CallLog().size() != 0) state.SkipWithError("an idle tick called the plug-in");
}

void BM_RepeatedImageCount(benchmark::State& state) {
    PlugInStudio& studio = Studio();
    const OrxRef<TethrixCore::AbstractFolder> memory = studio.Folder("MEMORY");
    memory->GetImageCount();
    studio.Sim().ClearFaults();
    for (auto _ : state) benchmark::DoNotOptimize(memory->GetImageCount());
    if (studio.Sim().CallLog().size() != 0) state.SkipWithError("a cached count called the plug-in");
}

BENCHMARK(BM_DrainNewFiles)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IdleTick)->Unit(benchmark::kNanosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RepeatedImageCount)->Unit(benchmark::kNanosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.Median("BM_DrainNewFiles/1000/repeats:5") / 1000.0;
    const double large = reporter.Median("BM_DrainNewFiles/10000/repeats:5") / 10000.0;
    if (small > 0 && large > 0) {
        std::printf("per path: %.1f ns with 1 000 queued, %.1f ns with 10 000 queued; ratio %.2f (linear: about 1)\n",
                    small * 1000.0, large * 1000.0, large / small);
    }
    benchmark::Shutdown();
    return 0;
}
