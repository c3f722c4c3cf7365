// One tick of the root with four idle cameras: two of the fourth-generation plug-in family
// over its simulated module and two of the SDK family over the scripted SDK. An idle tick
// makes no plug-in call and one DCFindFirstCamera per SDK camera; it must stay well under
// the 1 ms budget, and the run ends with the ratio of the median tick to that budget.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

#include "bench/camera_core/MedianReporter.h"
#include "camera_core/CameraFactories.h"
#include "camera_core/CameraWerks.h"
#include "foundation/OrxErrp.h"
#include "sim/plugins/client/SimPlugin.h"
#include "tests/camera_core/support/FakeSdk.h"
#include "tests/camera_core/support/SdkPropertyBlockBuilder.h"

namespace {

using TethrixCore::CameraWerks;

constexpr double kBudgetNs = 1e6;

class MixedStudio {
public:
    MixedStudio() : gen4_("TLXGen4Body.dll") {
        gen4_.Reset();
        if (gen4_.AddCamera("name=PlugA") != QLNX_OK || gen4_.AddCamera("name=PlugB") != QLNX_OK) {
            throw std::runtime_error("the simulated plug-in refused a camera");
        }
        for (const char* name : {"SdkA", "SdkB"}) {
            sdk_.AddCamera({name});
            coretest::SdkPropertyBlockBuilder properties;
            properties.OnOff("saveEnable", 1).Integer("maxMemoryImages", 2, 1, 16);
            properties.List("storageCard", 3, {"CARD0", "CARD1"}).Text("storageFolderName", 4, 32);
            sdk_.SetProperties(name, properties.Build());
            sdk_.AddFolder(name, "\\MEMORY");
            sdk_.AddFolder(name, "\\CARD0");
        }
        TethrixCore::SetPlugInCameraMaker(nullptr);
        TethrixCore::SetSdkCameraMaker(nullptr);
        CameraWerks& root = *CameraWerks::GetInstance();
        try {
            root.OpenDriver();
        } catch (const OrxErrp&) {
            // A family without cameras here may be missing; the cameras are counted below.
        }
        root.UpdateCameraList();
        if (root.GetCameraList().GetCount() != 4) throw std::runtime_error("four cameras are not listed");
        sdk_.SetRecording(false);
    }
    ~MixedStudio() { CameraWerks::DestroyInstance(); }

    const qlnxsim::SimPlugin& PlugIn() const { return gen4_; }
    const coretest::FakeSdk& Sdk() const { return sdk_; }

private:
    qlnxsim::SimPlugin gen4_;
    coretest::FakeSdk sdk_;
};

void BM_IdleTickOfFourCameras(benchmark::State& state) {
    MixedStudio studio;
    CameraWerks& root = *CameraWerks::GetInstance();
    studio.PlugIn().ClearFaults();
    const int32_t searches = studio.Sdk().Calls("DCFindFirstCamera");
    int64_t ticks = 0;
    for (auto _ : state) {
        root.PollCameraList();
        ++ticks;
    }
    if (studio.PlugIn().CallLog().size() != 0) state.SkipWithError("an idle tick called the plug-in");
    if (studio.Sdk().Calls("DCFindFirstCamera") - searches != 2 * ticks) {
        state.SkipWithError("an idle tick did not search once per SDK camera");
    }
}
BENCHMARK(BM_IdleTickOfFourCameras)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tickUs = reporter.Median("BM_IdleTickOfFourCameras/repeats:5");
    if (tickUs > 0) {
        std::printf("idle tick of four cameras: %.2f us, %.4f of the 1 ms budget\n", tickUs,
                    tickUs * 1000.0 / kBudgetNs);
    }
    benchmark::Shutdown();
    return 0;
}
