// A 64 MiB camera file through LumoDCFolder::CopyFile to tmpfs, against a plain loop of the
// same 512 KiB reads through the plug-in and the same writes. The copy's own work (size and
// free-space checks, pacing, statistics, listeners) should cost at most 10 %.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/camera_core/MedianReporter.h"
#include "bench/camera_core/PlugInStudio.h"
#include "camera_core/DirItemRef.h"
#include "camera_core/LumoDCFolder.h"
#include "foundation/File.h"

namespace {

constexpr uint32_t kFileSize = 64u << 20;
constexpr char kCameraFile[] = "/MEMORY/BIG.DCR";

PlugInStudio& Studio() {
    static PlugInStudio studio;
    static const bool added = studio.Sim().AddComputedFile("Bench", kCameraFile, kFileSize, 7) == QLNX_OK;
    if (!added) throw std::runtime_error("no camera file");
    return studio;
}

std::string Target() {
    const bool shm = access("/dev/shm", W_OK) == 0;
    return std::string(shm ? "/dev/shm" : "/tmp") + "/tethrix-bench-copy-" + std::to_string(getpid()) + ".DCR";
}

TethrixCore::DirItemRef CameraFile(PlugInStudio& studio) {
    QLNXRef item = 0;
    studio.PlugIn().QLNXAllocDirItemByPath(studio.Camera().GetCameraRef(), kCameraFile, &item);
    return TethrixCore::DirItemRef(studio.Camera().GetPlugIn(), item);
}

void BM_CopyFile(benchmark::State& state) {
    PlugInStudio& studio = Studio();
    const OrxRef<TethrixCore::AbstractFolder> memory = studio.Folder("MEMORY");
    auto& folder = static_cast<TethrixCore::LumoDCFolder&>(*memory);
    const std::string target = Target();
    for (auto _ : state) {
        const TethrixCore::DirItemRef item = CameraFile(studio);
        PictavelCore::File file{PictavelCore::FilePathSpec(target)};
        folder.CopyFile(item.Get(), file, 100);
        state.PauseTiming();
        unlink(target.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

void BM_PlainLoop(benchmark::State& state) {
    PlugInStudio& studio = Studio();
    const PictavelCore::BBPlugIn& plugin = studio.PlugIn();
    const std::string target = Target();
    const auto buffer = std::make_unique<uint8_t[]>(TethrixCore::LumoDCFolder::kBlockSize);
    for (auto _ : state) {
        const TethrixCore::DirItemRef item = CameraFile(studio);
        QLNXRef io = 0;
        plugin.QLNXAllocIORef(item.Get(), &io);
        FILE* out = std::fopen(target.c_str(), "w+b");
        for (uint32_t done = 0; done < kFileSize; done += TethrixCore::LumoDCFolder::kBlockSize) {
            plugin.QLNXRead(io, TethrixCore::LumoDCFolder::kBlockSize, buffer.get());
            std::fwrite(buffer.get(), 1, TethrixCore::LumoDCFolder::kBlockSize, out);
        }
        std::fclose(out);
        plugin.QLNXFreeRef(io);
        state.PauseTiming();
        unlink(target.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.Median("BM_PlainLoop/repeats:7/real_time");
    const double copy = reporter.Median("BM_CopyFile/repeats:7/real_time");
    if (plain > 0 && copy > 0) std::printf("CopyFile / plain loop (medians): %.3f (target <= 1.10)\n", copy / plain);
    benchmark::Shutdown();
    return 0;
}
