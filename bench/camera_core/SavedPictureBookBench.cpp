// Automatic save from an IEEE-1394 camera whose card refuses every delete (a write-protected card):
// each picture is saved and stays on the camera, remembered as saved. The time to save one new
// picture of 1 MiB, on the SDK over its simulated bus, with 0, 50 and 200 pictures of 1 MiB kept
// on the camera and remembered: the copy knows the kept ones by the camera's listing and reads
// none of them, so the three should be flat within 10 %. Measured with the bus at the studio
// cameras' speed (IEEE-1394a, the time the photographer waits) and without a limit (the
// program's own work). The heap's mmap threshold is fixed, so that what the set-up allocated and
// freed does not change how the timed copies allocate.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "bench/camera_core/MedianReporter.h"
#include "camera_core/CameraFactories.h"
#include "camera_core/CameraWerks.h"
#include "camera_core/TLXFolder.h"
#include "foundation/OrxErrp.h"
#include "platform/Modules.h"
#include "platform/NamedMutex.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "sim/fire/ScopedSimFireBus.h"
#include "sim/firegen/CameraFsBuilder.h"
#include "sim/studio/SceneFile.h"

namespace {

namespace fs = std::filesystem;
using TethrixCore::CameraWerks;
using TethrixCore::TLXFolder;

constexpr uint32_t kPictureBytes = 1u << 20;
constexpr char kRoot[] = "TLX00042";
constexpr char kFolder[] = "\\MEMORY";
constexpr int kRepetitions = 7;

std::string ScratchFolder(const char* what) {
    const bool shm = access("/dev/shm", W_OK) == 0;
    std::string path = std::string(shm ? "/dev/shm" : "/tmp") + "/tethrix-bench-" + what + "-XXXXXX";
    return mkdtemp(path.data()) != nullptr ? path : std::string();
}

// The studio: one camera on the simulated bus whose deletes are all refused, listed by the root.
class WriteProtectedCamera {
public:
    explicit WriteProtectedCamera(uint64_t bytesPerSecond)
        : noModules_(ScratchFolder("modules")), search_({noModules_}) {
        setenv("TETHRIX_IPC_PREFIX", ("tethrix-bench-" + std::to_string(getpid())).c_str(), 1);
        simfire::CameraConfig config;
        config.bytesPerSecond = bytesPerSecond;
        config.tree = firegen::CameraFsBuilder::Typical(kRoot).Build();
        simfire::FaultRule refused;
        refused.opcode = simfire::kOpExecute;
        refused.subCommand = 5;  // the delete of a file
        refused.code = 0x220000;
        refused.times = std::numeric_limits<uint32_t>::max();
        config.faults.push_back(refused);
        camera_ = bus_->Plug(config);
        // The data of a command takes its time on the bus: a link thread runs the camera's work
        // when it is due while the SDK waits.
        if (bytesPerSecond != 0) bus_->StartLinkThread();
        TethrixCore::SetSdkCameraMaker(nullptr);
        CameraWerks& root = *CameraWerks::GetInstance();
        try {
            root.OpenDriver();
        } catch (const OrxErrp&) {
            // The plug-in families are missing; the SDK's is open.
        }
        root.UpdateCameraList();
    }
    ~WriteProtectedCamera() {
        CameraWerks::DestroyInstance();
        bus_->StopLinkThread();
        Platform::NamedMutex::RemoveForTesting("CindraMutex");
        fs::remove_all(noModules_);
    }

    void Put(const std::string& name, uint32_t seed) {
        bus_->WithCamera(camera_, [&](simfire::SimFireCamera& c) {
            c.Fs().PutFile(std::string(kRoot) + kFolder + "\\" + name, firegen::PatternBytes(kPictureBytes, seed),
                           uint32_t(1700000000 + seed));
        });
    }
    void Remove(const std::string& name) {
        bus_->WithCamera(
            camera_, [&](simfire::SimFireCamera& c) { c.Fs().DeleteFile(std::string(kRoot) + kFolder + "\\" + name); });
    }
    OrxRef<TLXFolder> OpenFolder() {
        const OrxRef<TethrixCore::Camera> camera = CameraWerks::GetInstance()->GetCameraList().GetCamera(kRoot);
        return OrxRef<TLXFolder>(new TLXFolder(camera, kFolder));
    }
    void ClearTranscript() { bus_->ClearTranscript(); }

private:
    std::string noModules_;
    Platform::ScopedModuleSearchPath search_;
    simfire::ScopedSimFireBus bus_;
    uint32_t camera_ = 0;
};

// Saves what the folder holds, deleting each picture, which the camera refuses: 10301 is the
// copy's answer, and anything else is the benchmark's failure.
bool SaveAll(TLXFolder& folder, const std::string& destination, int32_t* number) {
    int32_t standing = 0;
    int32_t examined = 0;
    try {
        folder.CopyContents(PictavelCore::FilePathSpec(destination), nullptr, &standing, &examined, 0, "IMG_*", number,
                            4, nullptr);
    } catch (const OrxErrp& error) {
        return error->GetCode() == 10301;
    }
    return false;
}

void BM_SaveOneNewPicture(benchmark::State& state) {
    const int64_t kept = state.range(0);
    WriteProtectedCamera camera(state.range(1) != 0 ? simscene::kFireBytesPerSecond : 0);
    const std::string destination = ScratchFolder("saved");
    int32_t number = 1;
    for (int64_t n = 0; n < kept; ++n) camera.Put("KEPT" + std::to_string(1000 + n).substr(1) + ".TIF", uint32_t(n));
    if (kept > 0) {
        const OrxRef<TLXFolder> folder = camera.OpenFolder();
        if (!SaveAll(*folder, destination, &number)) state.SkipWithError("the kept pictures were not saved");
    }
    const int32_t firstNew = number;
    uint32_t seed = 1000000;
    for (auto _ : state) {
        state.PauseTiming();
        camera.Put("NEW_0001.TIF", ++seed);
        camera.ClearTranscript();
        // A folder opened now lists the camera afresh, as after the camera's report of the picture.
        OrxRef<TLXFolder> folder = camera.OpenFolder();
        const int32_t before = number;
        state.ResumeTiming();
        const bool saved = SaveAll(*folder, destination, &number);
        state.PauseTiming();
        if (!saved || number != before + 1) state.SkipWithError("the new picture was not saved once");
        // Back to the kept pictures alone: the new one leaves the camera, the book and the folder.
        folder.Release();
        camera.Remove("NEW_0001.TIF");
        if (TethrixCore::SavedPictureBook* book = CameraWerks::ExistingSavedPictures()) {
            book->Forget(kRoot, kFolder, "NEW_0001.TIF");
        }
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.TIF", before);
        fs::remove(fs::path(destination) / name);
        number = firstNew;
        state.ResumeTiming();
    }
    fs::remove_all(destination);
}
BENCHMARK(BM_SaveOneNewPicture)
    ->ArgNames({"kept", "busRate"})
    ->ArgsProduct({{0, 50, 200}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int rate : {1, 0}) {
        const auto name = [&](int kept) {
            return "BM_SaveOneNewPicture/kept:" + std::to_string(kept) + "/busRate:" + std::to_string(rate) +
                   "/repeats:" + std::to_string(kRepetitions) + "/real_time";
        };
        const double none = reporter.Median(name(0));
        for (const int kept : {50, 200}) {
            const double time = reporter.Median(name(kept));
            if (none > 0 && time > 0) {
                std::printf("%s, %d remembered pictures: %.1f %% of the time with none (target: within 10 %%)\n",
                            rate != 0 ? "at the bus rate" : "without a limit", kept, 100.0 * time / none);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
