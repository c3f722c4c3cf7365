// Status dispatch with ten sources whose handles lie far apart: the cost must follow the
// number of sources, not the distance between the first and the last handle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/testing/SdkFrameTesting.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

class DeviceSource : public SdkSource {
public:
    explicit DeviceSource(uint32_t device) : device_(device) {}
    int32_t MemorySize() override { return 0; }
    SdkStatus GetDeviceHandle(uint32_t* device) override {
        *device = device_;
        return sdk_status::kOk;
    }
    void OnStatus(uint32_t value) override { received_ += value; }

private:
    uint32_t device_;
    uint64_t received_ = 0;
};

void DispatchOverSpreadHandles(benchmark::State& state) {
    const SdkVersionRecord version{2, 1, 2, 0, 28};
    if (DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER) != DC_STATUS_OPENED_WITH_DEFAULTS) {
        state.SkipWithError("the SDK does not open");
        return;
    }
    const auto spread = static_cast<uint32_t>(state.range(0));
    std::vector<std::unique_ptr<DeviceSource>> sources;
    std::vector<int32_t> handles;
    for (uint32_t i = 0; i < 10; ++i) {
        sources.push_back(std::make_unique<DeviceSource>(i % 2 == 0 ? 7 : 9));
        SdkFrameTesting::SetHandleCounters(0x100000 + i * spread, 0, 0);
        handles.push_back(SdkFrameTesting::RegisterSource(sources.back().get()));
    }
    const uint8_t bytes[4] = {0, 0, 1, 1};
    for (auto _ : state) {
        OnCindraStatus(7, bytes);
    }
    for (const int32_t handle : handles) SdkFrameTesting::UnregisterSource(handle);
    sdk_status::Ignore(FromCode(DCCloseDriver()), "the measurement is over");
}
BENCHMARK(DispatchOverSpreadHandles)->Arg(1)->Arg(100000);

}  // namespace
