// How long the program takes, from its start, to show its main window on the default simulated
// studio, against the same studio with small pictures (sim/plugins/scenes/quick.scene): the
// built `tethrix` is started five times on each, in turns, on the X server of DISPLAY (run this
// under xvfb-run), each time in fresh settings, and the time until its main window is mapped is
// taken from outside. The studio's pictures stay in the user's cache folder, as on a machine
// that started the program before: one untimed start of each studio first puts them there. The
// run ends with the medians, the target of 1300 ms and the ratio to the small-picture start
// (target 1.5). With TETHRIX_DEBUG set the program's own account of its start-up steps is
// printed from the last run of the default studio.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FreshSettings.h"
#include "platform/folders/SystemFolders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMs = 1300.0;
constexpr double kTargetRatio = 1.5;
constexpr const char* kWindowTitle = "TALVO PROFESSIONAL TLX Tethrix";
constexpr auto kGiveUpAfter = std::chrono::seconds(30);

std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

bool MainWindowMapped() {
    return CommandOutput(std::string("xwininfo -name '") + kWindowTitle + "' 2>/dev/null").find("IsViewable") !=
           std::string::npos;
}

// The log of one start, beside its fresh settings.
std::string StartLog(const FreshSettings& settings) { return settings.Folder() + "/stderr.txt"; }

std::string lastLog;
double lastSpawnMs = 0;
std::vector<double> starts;       // the default studio's
std::vector<double> quickStarts;  // quick.scene's

double MonotonicMs(Clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

// Starts the program, waits for its main window and stops it; answers the milliseconds from
// the start to the mapped window, or a negative value when no window came. `spawnMs` receives
// the monotonic time of the start.
double TimeOneStart(const FreshSettings& settings, double* spawnMs = nullptr) {
    const std::string folder = Platform::ProgramFolder();
    const std::string program = folder + "/tethrix";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, StartLog(settings).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    if (spawnMs != nullptr) *spawnMs = MonotonicMs(start);
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    double elapsed = -1;
    while (Clock::now() - start < kGiveUpAfter) {
        if (MainWindowMapped()) {
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "the program ended before its main window (status %d):\n%s\n", status,
                         CommandOutput("cat '" + StartLog(settings) + "'").c_str());
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (elapsed < 0)
        std::fprintf(stderr, "no main window after %lld s\n", static_cast<long long>(kGiveUpAfter.count()));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return elapsed;
}

void TimeStarts(benchmark::State& state, const std::string& scene, std::vector<double>& times) {
    for (auto _ : state) {
        FreshSettings settings("start", scene);
        double spawnMs = 0;
        const double ms = TimeOneStart(settings, &spawnMs);
        if (ms < 0) {
            state.SkipWithError("the main window did not appear");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        if (&times != &starts) continue;
        lastSpawnMs = spawnMs;
        std::ifstream log(StartLog(settings));
        std::stringstream text;
        text << log.rdbuf();
        lastLog = text.str();
    }
}

void BM_MainWindowAfterStart(benchmark::State& state) { TimeStarts(state, "default", starts); }
void BM_MainWindowAfterStartWithSmallPictures(benchmark::State& state) {
    TimeStarts(state, TETHRIX_QUICK_SCENE, quickStarts);
}
BENCHMARK(BM_MainWindowAfterStart)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowAfterStartWithSmallPictures)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "bench_ui_start needs an X server: run it under xvfb-run\n";
        return 1;
    }
    // The two studios' starts take turns, so that both meet the same load of the machine.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    for (const char* scene : {"default", TETHRIX_QUICK_SCENE}) {
        FreshSettings settings("first-start", scene);
        std::printf("untimed first start of %s (its pictures into the cache): %.0f ms\n", scene,
                    TimeOneStart(settings));
    }
    benchmark::RunSpecifiedBenchmarks();
    if (starts.empty() || quickStarts.empty()) return 1;
    const double median = Median(starts);
    const double quick = Median(quickStarts);
    std::printf("main window after %.0f ms (median of %zu), target %.0f ms\n", median, starts.size(), kTargetMs);
    std::printf("with small pictures (quick.scene) after %.0f ms (median of %zu): %.2f times as long, target %.1f\n",
                quick, quickStarts.size(), median / quick, kTargetRatio);
    if (!lastLog.empty()) {
        // The program's own account starts with the monotonic time at which it began.
        const std::string mark = "start-up: begins at ";
        const size_t at = lastLog.find(mark);
        if (at != std::string::npos) {
            const double begun = std::atof(lastLog.c_str() + at + mark.size());
            std::printf("last start: %.0f ms from the start of the process to the application's start-up\n",
                        begun - lastSpawnMs);
        }
        std::printf("last start-up:\n%s", lastLog.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
