// An outside client of libtethrixsdk.so on the simulated studio for an hour: every second it asks
// whether its cameras are still there (DCFindFirstCamera of an IEEE-1394 and of a SCSI camera)
// and how many pictures each holds (DCPollImages of the IEEE-1394 camera's card folder and of
// the SCSI camera). The hour's 3,600 polls run back to back, without waiting out the seconds.
// The process's memory stays flat: resident size and heap in use after the first poll, the
// 1,800th and the 3,600th. One iteration: the counters are the result.
// Run from the optimised build: bin/bench_sdk_studio_soak.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <tethrix_sdk.h>

namespace {

constexpr int kPolls = 3600;
constexpr char kScene[] =
    "fire model=TLXB2C root=TLX00042 charts=3 sounds=1 size=192x128\n"
    "scsi model=TLXE3 id=SN0042 adapter=0 target=2 charts=3 sounds=1\n";

struct Memory {
    double residentMiB = 0;
    double heapMiB = 0;
};

Memory MemoryNow() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    const struct mallinfo2 heap = mallinfo2();
    return {double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0),
            double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0)};
}

SdkSourceDescriptor CameraOfKind(uint32_t kind) {
    SdkSourceDescriptor camera;
    std::memset(&camera, 0, sizeof camera);
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = kind;
    return camera;
}

// The scene file the studio is made of, and the SDK open on it.
class Studio {
public:
    Studio() {
        const std::string folder = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
        scene_ = folder + "/tethrix-bench-soak-" + std::to_string(getpid()) + ".scene";
        std::ofstream(scene_) << kScene;
        setenv("TETHRIX_SIMULATE", scene_.c_str(), 1);
        const SdkVersionRecord version = {2, 1, 2, 0, 28};
        const int32_t opened = DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER);
        open_ = opened == DC_STATUS_OPENED_WITH_DEFAULTS || opened == DC_STATUS_OPENED_WITH_PROFILE;
    }
    ~Studio() {
        if (open_ && DCCloseDriver() != 0) std::fprintf(stderr, "bench_sdk_studio_soak: the SDK did not close\n");
        std::remove(scene_.c_str());
    }
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;
    bool Open() const { return open_; }

private:
    std::string scene_;
    bool open_ = false;
};

// What the client asks every second; false when an answer is not the studio's.
bool Poll(SdkSourceDescriptor& folder, SdkSourceDescriptor& scsi) {
    SdkSourceDescriptor fire = CameraOfKind(DC_CAMERA_KIND_FIRE);
    SdkSourceDescriptor another = CameraOfKind(DC_CAMERA_KIND_SCSI);
    SdkPollRecord poll{};
    if (DCFindFirstCamera(&fire) != 0 || DCFindFirstCamera(&another) != 0) return false;
    if (DCPollImages(&folder, &poll) != 0 || poll.words[0] != 3) return false;
    return DCPollImages(&scsi, &poll) == 0 && poll.words[0] == 3;
}

void BM_StudioHourOfPolls(benchmark::State& state) {
    Studio studio;
    if (!studio.Open()) {
        state.SkipWithError("the SDK did not open");
        return;
    }
    SdkSourceDescriptor fire = CameraOfKind(DC_CAMERA_KIND_FIRE);
    SdkSourceDescriptor scsi = CameraOfKind(DC_CAMERA_KIND_SCSI);
    SdkSourceDescriptor folder;
    std::memset(&folder, 0, sizeof folder);
    folder.type = DC_DESCRIPTOR_CAMERA_FOLDER;
    std::strcpy(folder.location.path, "\\CARD0\\100TLX");
    if (DCFindFirstCamera(&fire) != 0 || DCOpenSource(&fire) != 0 || DCOpenCameraFolder(&fire, &folder) != 0 ||
        DCFindFirstCamera(&scsi) != 0 || DCOpenSource(&scsi) != 0) {
        state.SkipWithError("the studio's cameras did not open");
        return;
    }
    Memory start, middle, end;
    for (auto _ : state) {
        for (int poll = 1; poll <= kPolls; ++poll) {
            if (!Poll(folder, scsi)) {
                state.SkipWithError(("poll " + std::to_string(poll) + " failed").c_str());
                return;
            }
            if (poll == 1) start = MemoryNow();
            if (poll == kPolls / 2) middle = MemoryNow();
            if (poll == kPolls) end = MemoryNow();
        }
    }
    state.counters["polls"] = kPolls;
    state.counters["rss_start_MiB"] = start.residentMiB;
    state.counters["rss_middle_MiB"] = middle.residentMiB;
    state.counters["rss_end_MiB"] = end.residentMiB;
    state.counters["heap_start_MiB"] = start.heapMiB;
    state.counters["heap_middle_MiB"] = middle.heapMiB;
    state.counters["heap_end_MiB"] = end.heapMiB;
    if (DCCloseSource(&folder) != 0 || DCCloseSource(&scsi) != 0 || DCCloseSource(&fire) != 0)
        state.SkipWithError("a source did not close");
}
BENCHMARK(BM_StudioHourOfPolls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
