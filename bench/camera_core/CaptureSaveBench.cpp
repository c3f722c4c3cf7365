// Saving a 64 MiB raw picture of a plug-in camera to tmpfs through a capture. Each save is a new
// capture: its start, its image and its copy.
//
// A plug-in that cannot read memory in place makes the capture read the camera file in 512 KiB
// pieces: that save is measured against a plain loop of the same reads and writes (target: at
// most 10 % more). A plug-in that can read memory makes the capture read the whole file at once
// when the picture arrives and write it from memory; that is measured against the save in
// pieces (target: faster), once with an image that reads nothing and once with an image that
// reads the whole picture, as a preview does: then the file in pieces is read from the camera
// twice, and the file in memory once.
//
// The simulated camera reads at memory speed. Read once, the file costs the same in both saves,
// and the save from memory also fills a fresh block of the file's size (its pages are faulted
// in and zeroed by the system, then unmapped) where the save in pieces reuses one small buffer:
// without a second reader it cannot be the faster one here. The CPU-time ratios are printed
// beside the real-time ones, as the machine may be busy with other work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/camera_core/MedianReporter.h"
#include "bench/camera_core/PlugInStudio.h"
#include "camera_core/CaptureEventCB.h"
#include "camera_core/DirItemRef.h"
#include "camera_core/LumoCapture.h"
#include "camera_core/testing/FakeImageFactory.h"
#include "platform/folders/SystemFolders.h"

namespace {

constexpr uint32_t kFileSize = 64u << 20;
constexpr char kCameraFile[] = "/MEMORY/BIG.DCR";

std::string Folder() {
    static const std::string folder = [] {
        const bool shm = access("/dev/shm", W_OK) == 0;
        std::string path = std::string(shm ? "/dev/shm" : "/tmp") + "/tethrix-bench-save-XXXXXX";
        if (mkdtemp(path.data()) == nullptr) throw std::runtime_error("no folder");
        return path;
    }();
    return folder;
}

PlugInStudio& Studio(bool readsMemory) {
    static PlugInStudio inMemory("name=Bench", "TLXGen4Body.dll");
    static PlugInStudio inPieces("name=Bench", Platform::ProgramFolder() + "/variants/libqlnx_no_AllocIORefFromPtr.so");
    static const bool added = inMemory.Sim().AddComputedFile("Bench", kCameraFile, kFileSize, 7) == QLNX_OK &&
                              inPieces.Sim().AddComputedFile("Bench", kCameraFile, kFileSize, 7) == QLNX_OK;
    if (!added) throw std::runtime_error("no camera file");
    return readsMemory ? inMemory : inPieces;
}

// Gives every capture the same destination.
class Destination : public TethrixCore::CaptureEventCB {
public:
    void OnPreviewReady(OrxRef<TethrixCore::Capture>, PictavelCore::PTRect, int32_t,
                        PictavelCore::RenderBuffer*&) override {}
    void OnCaptureError(OrxRef<TethrixCore::Capture>, OrxErrp& error) override {
        throw std::runtime_error("the save failed: " + std::to_string(error->GetCode()));
    }
    void OnPreviewRendered(OrxRef<TethrixCore::Capture>) override {}
    bool OnProgress(OrxRef<TethrixCore::Capture>, int32_t) override { return true; }
    bool GetDestination(OrxRef<TethrixCore::Capture>, const std::string&, PictavelCore::FilePathSpec& path) override {
        path = PictavelCore::FilePathSpec(Folder() + "/BIG.DCR");
        return true;
    }
    void OnImageSaved(OrxRef<TethrixCore::Capture>) override {}
    void OnFileExists(PictavelCore::FilePathSpec&, int32_t&) override {}
    void OnCompanionFile(OrxRef<TethrixCore::Capture>) override {}
};

void Save(PlugInStudio& studio, bool imageReadsPicture) {
    static TethrixCore::testing::FakeImageFactory factory;
    static TethrixCore::ScopedCaptureImageFactory installed(factory);
    factory.script.headerBytes = imageReadsPicture ? kFileSize : 0;
    static Destination destination;
    const OrxRef<TethrixCore::Camera> camera(studio.CameraRef());
    const OrxRef<TethrixCore::LumoCapture> capture(new TethrixCore::LumoCapture(camera, TethrixCore::kSaveManual));
    capture->AddCaptureEventCB(&destination);
    capture->Initialize(camera, kCameraFile, 2, OrxRef<PictavelCore::Thread>());
    capture->CopyToDestination();
    factory.previewImages.clear();
}

void BM_PlainLoop(benchmark::State& state) {
    PlugInStudio& studio = Studio(false);
    const PictavelCore::BBPlugIn& plugin = studio.PlugIn();
    const std::string target = Folder() + "/BIG.DCR";
    const auto buffer = std::make_unique<uint8_t[]>(TethrixCore::LumoCapture::kChunkSize);
    for (auto _ : state) {
        QLNXRef item = 0;
        plugin.QLNXAllocDirItemByPath(studio.Camera().GetCameraRef(), kCameraFile, &item);
        QLNXRef io = 0;
        plugin.QLNXAllocIORef(item, &io);
        FILE* out = std::fopen(target.c_str(), "w+b");
        for (uint32_t done = 0; done < kFileSize; done += TethrixCore::LumoCapture::kChunkSize) {
            plugin.QLNXRead(io, TethrixCore::LumoCapture::kChunkSize, buffer.get());
            std::fwrite(buffer.get(), 1, TethrixCore::LumoCapture::kChunkSize, out);
        }
        std::fclose(out);
        plugin.QLNXFreeRef(io);
        plugin.QLNXFreeRef(item);
        state.PauseTiming();
        unlink(target.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

void SaveLoop(benchmark::State& state, bool readsMemory, bool imageReadsPicture) {
    PlugInStudio& studio = Studio(readsMemory);
    const std::string target = Folder() + "/BIG.DCR";
    for (auto _ : state) {
        Save(studio, imageReadsPicture);
        state.PauseTiming();
        if (unlink(target.c_str()) != 0) throw std::runtime_error("nothing was saved");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

void BM_SaveInPieces(benchmark::State& state) { SaveLoop(state, false, false); }
void BM_SaveFromMemory(benchmark::State& state) { SaveLoop(state, true, false); }
void BM_PreviewAndSaveInPieces(benchmark::State& state) { SaveLoop(state, false, true); }
void BM_PreviewAndSaveFromMemory(benchmark::State& state) { SaveLoop(state, true, true); }

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveInPieces)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PreviewAndSaveInPieces)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PreviewAndSaveFromMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.Median("BM_PlainLoop/repeats:7/real_time");
    const double pieces = reporter.Median("BM_SaveInPieces/repeats:7/real_time");
    const double memory = reporter.Median("BM_SaveFromMemory/repeats:7/real_time");
    if (plain > 0 && pieces > 0) {
        std::printf("save in 512 KiB pieces / plain loop (medians): %.3f (target <= 1.10)\n", pieces / plain);
    }
    const auto cpuRatio = [&](const char* numerator, const char* denominator) {
        const double below = reporter.CpuMedian(denominator);
        return below > 0 ? reporter.CpuMedian(numerator) / below : 0.0;
    };
    if (pieces > 0 && memory > 0) {
        std::printf("read into memory and save / save in pieces (medians): %.3f, CPU %.3f (target < 1)\n",
                    memory / pieces,
                    cpuRatio("BM_SaveFromMemory/repeats:7/real_time", "BM_SaveInPieces/repeats:7/real_time"));
    }
    const double previewPieces = reporter.Median("BM_PreviewAndSaveInPieces/repeats:7/real_time");
    const double previewMemory = reporter.Median("BM_PreviewAndSaveFromMemory/repeats:7/real_time");
    if (previewPieces > 0 && previewMemory > 0) {
        std::printf(
            "with an image that reads the picture: from memory / in pieces (medians): %.3f, CPU %.3f (target < 1)\n",
            previewMemory / previewPieces,
            cpuRatio("BM_PreviewAndSaveFromMemory/repeats:7/real_time",
                     "BM_PreviewAndSaveInPieces/repeats:7/real_time"));
    }
    rmdir(Folder().c_str());
    benchmark::Shutdown();
    return 0;
}
