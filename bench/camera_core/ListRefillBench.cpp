// A refill of the camera list on the SDK itself over its simulated IEEE-1394 bus: each refill
// searches the bus and opens and closes the source of every camera it finds, listed or not
// (a login and a logout per camera). Reported as it is, per refill, for one and two cameras.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "camera_core/CameraFactories.h"
#include "camera_core/CameraWerks.h"
#include "foundation/OrxErrp.h"
#include "platform/Modules.h"
#include "platform/NamedMutex.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "sim/fire/ScopedSimFireBus.h"
#include "sim/firegen/CameraFsBuilder.h"

namespace {

using TethrixCore::CameraWerks;

// A folder without modules, so that only the SDK's family opens.
class EmptyFolder {
public:
    EmptyFolder() {
        const char* base = std::getenv("TMPDIR");
        path_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tethrix-bench-XXXXXX";
        if (mkdtemp(path_.data()) == nullptr) path_.clear();
    }
    ~EmptyFolder() {
        if (!path_.empty()) rmdir(path_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void BM_ListRefill(benchmark::State& state) {
    setenv("TETHRIX_IPC_PREFIX", ("tethrix-bench-" + std::to_string(getpid())).c_str(), 1);
    EmptyFolder noModules;
    Platform::ScopedModuleSearchPath search({noModules.Path()});
    simfire::ScopedSimFireBus bus;
    for (int64_t camera = 0; camera < state.range(0); ++camera) {
        simfire::CameraConfig config;
        config.tree = firegen::CameraFsBuilder::Typical("TLX0004" + std::to_string(2 + camera)).Build();
        bus->Plug(config);
    }
    TethrixCore::SetSdkCameraMaker(nullptr);
    CameraWerks& root = *CameraWerks::GetInstance();
    try {
        root.OpenDriver();
    } catch (const OrxErrp&) {
        // The plug-in families are missing; the SDK's is open.
    }
    try {
        root.UpdateCameraList();
        for (auto _ : state) root.UpdateCameraList();
    } catch (const OrxErrp& error) {
        state.SkipWithError(("the list failed with " + std::to_string(error->GetCode())).c_str());
    }
    if (root.GetCameraList().GetCount() != state.range(0)) state.SkipWithError("not every camera is listed");
    CameraWerks::DestroyInstance();
    Platform::NamedMutex::RemoveForTesting("CindraMutex");
}
BENCHMARK(BM_ListRefill)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
