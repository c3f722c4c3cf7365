// A chart of the studio's largest IEEE-1394 camera (TLXC2M, 13.1 MB) copied to a folder of this
// computer through libtethrixsdk.so as an outside client copies it (DCCopyImageToFolder), on a
// bus of the usual 40 MB a second. The copy takes the bus's time and no more: the client's copy
// time against the time the chart's bytes take on the bus (`bus_ratio`, within 1.05), beside
// the same copy from a camera without a bus limit (the computer's own part). Each row copies
// into a folder on disk ($TMPDIR, else /tmp) or into memory (/dev/shm), without a progress
// callback or, as the program copies, with one (DCCopyImageToFolderWithProgressCB): one that
// answers at once, the paced client that works for 2 ms at each report (a chunk is 2.56 ms of the
// bus), as a client that draws its progress does, or one that reads a property of the camera at
// each report; the copy keeps the bus busy through both. Run it beside a loaded machine too
// (`stress`-like load, or a parallel build): the reads queued some 50 ms ahead carry the bus
// through the host's stalls.
// Run from the optimised build: bin/bench_sdk_studio_copy_rate.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <tethrix_sdk.h>

namespace {

namespace fs = std::filesystem;

constexpr double kBusBytesPerSecond = 40e6;
constexpr char kScene[] =
    "fire model=TLXC2M root=TLX00042 charts=1 sounds=0 rate=40\n"
    "fire model=TLXC2M root=TLX00043 charts=1 sounds=0 rate=unlimited\n";

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// The scene file the studio is made of, and the SDK open on it with both cameras' card folders.
class Studio {
public:
    Studio() {
        scene_ = TemporaryFolder() + "/tethrix-bench-copy-rate-" + std::to_string(getpid()) + ".scene";
        std::ofstream(scene_) << kScene;
        setenv("TETHRIX_SIMULATE", scene_.c_str(), 1);
        const SdkVersionRecord version = {2, 1, 2, 0, 28};
        const int32_t opened = DCOpenDriver(&version, DC_OPEN_WITH_FIRE_MANAGER);
        open_ = opened == DC_STATUS_OPENED_WITH_DEFAULTS || opened == DC_STATUS_OPENED_WITH_PROFILE;
        if (!open_) return;
        SdkSourceDescriptor probe;
        std::memset(&probe, 0, sizeof probe);
        probe.type = DC_DESCRIPTOR_CAMERA;
        probe.kind = DC_CAMERA_KIND_FIRE;
        ready_ = DCFindFirstCamera(&probe) == 0;
        cameras_[0] = probe;
        ready_ = ready_ && DCFindNextCamera(&probe) == 0;
        cameras_[1] = probe;
        for (int i = 0; i < 2; ++i) {
            std::memset(&folders_[i], 0, sizeof folders_[i]);
            folders_[i].type = DC_DESCRIPTOR_CAMERA_FOLDER;
            std::strcpy(folders_[i].location.path, "\\CARD0\\100TLX");
            SdkPollRecord poll{};
            ready_ = ready_ && DCOpenSource(&cameras_[i]) == 0 && DCOpenCameraFolder(&cameras_[i], &folders_[i]) == 0 &&
                     DCPollImages(&folders_[i], &poll) == 0 && poll.words[0] == 1;
        }
    }
    ~Studio() {
        if (!open_) return;
        for (int i = 0; i < 2; ++i) {
            if (folders_[i].handle != 0 && DCCloseSource(&folders_[i]) != 0) Complain("a folder did not close");
            if (cameras_[i].handle != 0 && DCCloseSource(&cameras_[i]) != 0) Complain("a camera did not close");
        }
        if (DCCloseDriver() != 0) Complain("the SDK did not close");
        std::remove(scene_.c_str());
    }
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    bool Ready() const { return open_ && ready_; }
    // The card folder of the camera on the usual bus (0) or without a bus limit (1), by root.
    SdkSourceDescriptor* Folder(bool unlimited) {
        const int i = Index(unlimited);
        return i < 0 ? nullptr : &folders_[i];
    }
    SdkSourceDescriptor* Camera(bool unlimited) {
        const int i = Index(unlimited);
        return i < 0 ? nullptr : &cameras_[i];
    }

private:
    static void Complain(const char* what) { std::fprintf(stderr, "bench_sdk_studio_copy_rate: %s\n", what); }
    int Index(bool unlimited) const {
        for (int i = 0; i < 2; ++i) {
            const bool limitless = std::strcmp(cameras_[i].identification, "TLX00043") == 0;
            if (limitless == unlimited) return i;
        }
        return -1;
    }

    std::string scene_;
    bool open_ = false;
    bool ready_ = false;
    SdkSourceDescriptor cameras_[2] = {};
    SdkSourceDescriptor folders_[2] = {};
};

Studio& TheStudio() {
    static Studio studio;
    return studio;
}

int32_t GoOn(int32_t, int32_t, int32_t, void*) { return 1; }

// Works for 2 ms at each report while the copy runs.
int32_t WorkTwoMilliseconds(int32_t state, int32_t, int32_t, void*) {
    if (state != DC_PROGRESS_RUNNING) return 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < until) {
    }
    return 1;
}

// The camera whose property a client reads at each report, and the property.
struct PropertyReader {
    SdkSourceDescriptor* camera = nullptr;
    int32_t property = 0;
    int32_t failures = 0;
};

// Reads the property at each report while the copy runs.
int32_t ReadAProperty(int32_t state, int32_t, int32_t, void* user) {
    auto* reader = static_cast<PropertyReader*>(user);
    uint8_t value[4] = {};
    if (state == DC_PROGRESS_RUNNING && DCGetProperty(reader->camera, reader->property, 4, value) != 0)
        ++reader->failures;
    return 1;
}

// Args: {on disk (0) or in memory (1), the usual bus (0) or none (1), without a progress callback
// (0), with one that answers at once (1), one that works for 2 ms at each report (2) or one that
// reads a property at each report (3)}.
void BM_CopyChart(benchmark::State& state) {
    Studio& studio = TheStudio();
    if (!studio.Ready()) {
        state.SkipWithError("the studio's cameras did not open");
        return;
    }
    const bool inMemory = state.range(0) != 0;
    const bool unlimited = state.range(1) != 0;
    PropertyReader reader{studio.Camera(unlimited)};
    SdkPropertyRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.key, "storageImagesRemaining");
    if (state.range(2) == 3) {
        if (reader.camera == nullptr || DCGetPropertyStructByName(reader.camera, &record) != 0) {
            state.SkipWithError("the camera has no property to read");
            return;
        }
        reader.property = record.id;
    }
    const DCProgressRecord progress = state.range(2) == 3   ? DCProgressRecord{&ReadAProperty, &reader}
                                      : state.range(2) == 2 ? DCProgressRecord{&WorkTwoMilliseconds, nullptr}
                                                            : DCProgressRecord{&GoOn, nullptr};
    const DCProgressRecord* reporting = state.range(2) != 0 ? &progress : nullptr;
    const fs::path folder =
        fs::path(inMemory ? "/dev/shm" : TemporaryFolder()) / ("tethrix-bench-copy-rate-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    SdkSourceDescriptor* source = studio.Folder(unlimited);
    char name[DC_IMAGE_NAME_BUFFER_SIZE] = {};
    if (source == nullptr || DCGetImageName(source, 0, name) != 0) {
        state.SkipWithError("no chart on the card");
        return;
    }
    uintmax_t bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int32_t copied = reporting != nullptr
                                   ? DCCopyImageToFolderWithProgressCB(source, 0, folder.c_str(), nullptr, 0, reporting)
                                   : DCCopyImageToFolder(source, 0, folder.c_str(), nullptr, 0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (copied != 0) {
            state.SkipWithError(("the copy answered " + std::to_string(copied)).c_str());
            break;
        }
        state.PauseTiming();
        bytes = fs::file_size(folder / name);
        seconds += took.count();
        fs::remove(folder / name);
        state.ResumeTiming();
    }
    fs::remove_all(folder);
    if (reader.failures != 0) state.SkipWithError("a property read failed during a copy");
    const double mean = seconds / double(state.iterations());
    state.counters["chart_MB"] = double(bytes) / 1e6;
    state.counters["copy_MBps"] = double(bytes) / 1e6 / mean;
    state.counters["bus_MBps"] = unlimited ? 0 : kBusBytesPerSecond / 1e6;
    state.counters["bus_ratio"] = unlimited ? 0 : mean / (double(bytes) / kBusBytesPerSecond);
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
}
BENCHMARK(BM_CopyChart)
    ->ArgNames({"shm", "unlimited", "progress"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({0, 0, 2})
    ->Args({1, 0, 2})
    ->Args({0, 0, 3})
    ->Args({1, 0, 3})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
