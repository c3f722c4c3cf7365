// One tick of the main dialog on the simulated studio of three kinds of camera, as the dialog
// runs it for a camera without capture manager in automatic save: the root polls every camera
// (PollCameraList), then the copy engine takes its next step (CopyNext). Measured idle and with
// one new picture to copy from the SDK's camera; the run ends with each median as a share of
// the tick's 1000 ms period.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/camera_core/MedianReporter.h"
#include "camera_core/CopyEngine.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "ui/app/CoreRoot.h"

namespace {

namespace fs = std::filesystem;
using TethrixCore::Camera;
using TethrixCore::CopyEngine;

constexpr double kPeriodMs = 1000.0;

class Studio {
public:
    Studio() : destination_(fs::temp_directory_path() / ("tethrix-bench-tick-" + std::to_string(getpid()))) {
        fs::create_directories(destination_);
        if (!core_.GetInstance()) throw std::runtime_error("no core root");
        try {
            core_.OpenDriver();
        } catch (const OrxErrp&) {
            // A family without modules here is missing; the cameras are checked below.
        }
        core_.UpdateCameraList();
        for (int32_t i = 0; i < core_.GetCount(); ++i) {
            if (core_.GetCameraAt(i)->GetModelName() == "TLXB2C") camera_ = core_.GetCameraAt(i);
        }
        if (!camera_) throw std::runtime_error("the studio's SDK camera is not listed");
        engine_ = new CopyEngine(camera_);
        engine_->StartCopy(PictavelCore::FilePathSpec(destination_.string()), "IMG_", 1, 4, nullptr);
    }
    ~Studio() {
        try {
            engine_->Stop(false);
        } catch (...) {
            // The bench ends either way.
        }
        engine_.Release();
        camera_.Release();
        core_.DeleteRoot();
        std::error_code ignored;
        fs::remove_all(destination_, ignored);
    }

    void Tick() {
        core_.PollCameraList();
        engine_->CopyNext();
    }
    // A picture on the SDK's camera; the next command waits until its statuses were taken.
    void TakePicture() {
        camera_->TakePicture();
        camera_->GetTime();
    }
    size_t CopiedFiles() const {
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(destination_)) files += entry.is_regular_file() ? 1 : 0;
        return files;
    }
    void EmptyDestination() {
        for (const auto& entry : fs::directory_iterator(destination_)) fs::remove_all(entry.path());
    }

private:
    fs::path destination_;
    TethrixUi::CoreRoot core_;
    OrxRef<Camera> camera_;
    OrxRef<CopyEngine> engine_;
};

Studio& TheStudio() {
    static Studio studio;
    return studio;
}

void BM_IdleTick(benchmark::State& state) {
    Studio& studio = TheStudio();
    studio.Tick();
    for (auto _ : state) studio.Tick();
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TickCopyingOnePicture(benchmark::State& state) {
    Studio& studio = TheStudio();
    for (auto _ : state) {
        state.PauseTiming();
        studio.EmptyDestination();
        studio.TakePicture();
        state.ResumeTiming();
        studio.Tick();
        state.PauseTiming();
        if (studio.CopiedFiles() != 1) state.SkipWithError("the tick did not copy the picture");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TickCopyingOnePicture)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    setenv("TETHRIX_SIMULATE", TETHRIX_SCENE, 0);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double idleUs = reporter.Median("BM_IdleTick/repeats:5");
    const double copyMs = reporter.Median("BM_TickCopyingOnePicture/iterations:20/repeats:5");
    if (idleUs > 0) {
        std::printf("idle tick: %.2f us, %.6f of the 1000 ms period\n", idleUs, idleUs / 1000.0 / kPeriodMs);
    }
    if (copyMs > 0) {
        std::printf("tick copying one picture: %.3f ms, %.6f of the 1000 ms period\n", copyMs, copyMs / kPeriodMs);
    }
    benchmark::Shutdown();
    return 0;
}
