// A 16 MiB camera file copied through the whole IEEE-1394 stack (camera command, SBP-2 ORB,
// simulated link, status thread) at zero latency on the real clock, next to memcpy and the
// data check's XOR over the same bytes: the stack's cost per 0xFE00 chunk should stay well
// under the bus time of a chunk at S400 (about 1.3 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "camera_sdk/fire/CindraCamera.h"
#include "platform/ByteOrder.h"
#include "platform/Fw1394.h"
#include "sim/fire/ScopedSimFireBus.h"
#include "sim/firegen/CameraFsBuilder.h"

using namespace TethrixSdk;

namespace {

constexpr uint32_t kFileSize = 16u << 20;
constexpr uint32_t kCopyChunk = 102400;
constexpr uint16_t kId = 1;

class FireCopy {
public:
    FireCopy() {
        setenv("TETHRIX_IPC_PREFIX", "tethrix-bench", 1);
        simfire::CameraConfig config;
        config.tree =
            firegen::CameraFsBuilder::Typical().File("CARD0\\BIG.TIF", firegen::PatternBytes(kFileSize, 3)).Build();
        const uint32_t plugged = bus_->Plug(config);
        Platform::fw1394::Handle handle = 0;
        if (Platform::fw1394::Open(bus_->DevicePath(plugged), &handle) != 0) return;
        camera_ = std::make_unique<CindraCamera>(bus_->Instance(plugged));
        ok_ = camera_->Create(handle) == 0;
    }

    bool Ok() const { return ok_; }
    CindraCamera& Camera() { return *camera_; }

private:
    simfire::ScopedSimFireBus bus_;
    std::unique_ptr<CindraCamera> camera_;
    bool ok_ = false;
};

void CopyFile(benchmark::State& state) {
    FireCopy copy;
    if (!copy.Ok()) {
        state.SkipWithError("camera did not open");
        return;
    }
    std::vector<uint8_t> target(kFileSize);
    for (auto _ : state) {
        for (uint32_t offset = 0; offset < kFileSize; offset += kCopyChunk) {
            const uint32_t length = std::min(kCopyChunk, kFileSize - offset);
            if (copy.Camera().Open("TLX00042\\CARD0\\BIG.TIF", kId) != 0 ||
                copy.Camera().Read(target.data() + offset, length, kId, offset) != 0)
                state.SkipWithError("read failed");
            copy.Camera().Close(kId);
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}
BENCHMARK(CopyFile)->Unit(benchmark::kMillisecond);

void OneOrb(benchmark::State& state) {
    FireCopy copy;
    if (!copy.Ok()) {
        state.SkipWithError("camera did not open");
        return;
    }
    uint8_t value[4];
    for (auto _ : state) benchmark::DoNotOptimize(copy.Camera().Get(value, 4, 2));
}
BENCHMARK(OneOrb)->Unit(benchmark::kMicrosecond);

void MemcpyReference(benchmark::State& state) {
    const std::vector<uint8_t> source = firegen::PatternBytes(kFileSize, 3);
    std::vector<uint8_t> target(kFileSize);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kFileSize);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}
BENCHMARK(MemcpyReference)->Unit(benchmark::kMillisecond);

void DataCheckXor(benchmark::State& state) {
    const std::vector<uint8_t> source = firegen::PatternBytes(kFileSize, 3);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i + 4 <= kFileSize; i += 4) sum ^= Platform::LoadBig32(&source[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}
BENCHMARK(DataCheckXor)->Unit(benchmark::kMillisecond);

}  // namespace
