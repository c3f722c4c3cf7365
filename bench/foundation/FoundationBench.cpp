// The pool's flush over many blocks, the replacement operator new, and a folder listing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BlockOMemory.h"
#include "foundation/BlockOMemoryPool.h"
#include "foundation/Folder.h"
#include "platform/FileSystem.h"

using namespace PictavelCore;

// One flush that must scan 1000 registered blocks to find the oldest covering one.
static void BM_FlushOver1000Blocks(benchmark::State& state) {
    std::vector<std::unique_ptr<BlockOMemory>> blocks;
    for (int i = 0; i < 1000; ++i) blocks.push_back(std::make_unique<BlockOMemory>());
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& b : blocks) b->Create(64);
        state.ResumeTiming();
        benchmark::DoNotOptimize(BlockOMemoryPool::GetPool(true)->Flush(64));
        state.PauseTiming();
        for (auto& b : blocks) b->Free();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FlushOver1000Blocks);

// The worst case: no block covers the request, so every block goes, oldest first.
static void BM_FlushAll1000Blocks(benchmark::State& state) {
    std::vector<std::unique_ptr<BlockOMemory>> blocks;
    for (int i = 0; i < 1000; ++i) blocks.push_back(std::make_unique<BlockOMemory>());
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& b : blocks) b->Create(64);
        state.ResumeTiming();
        benchmark::DoNotOptimize(BlockOMemoryPool::GetPool(true)->Flush(64 * 1000));
    }
}
BENCHMARK(BM_FlushAll1000Blocks)->Unit(benchmark::kMicrosecond);

static void BM_SmallNew(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    for (auto _ : state) {
        char* p = new char[size];
        benchmark::DoNotOptimize(p);
        delete[] p;
    }
}
BENCHMARK(BM_SmallNew)->Arg(16)->Arg(64)->Arg(256);

static void BM_MallocBaseline(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocBaseline)->Arg(16)->Arg(64)->Arg(256);

// A scratch folder of 5000 small files, removed with the object.
class FolderOf5000Files {
public:
    FolderOf5000Files() {
        char pattern[] = "/tmp/tethrix-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        path_ = pattern;
        for (int i = 0; i < 5000; ++i) std::ofstream(path_ + "/IMG_" + std::to_string(10000 + i) + ".TIF") << 'x';
    }
    ~FolderOf5000Files() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

static void BM_FolderListOf5000Entries(benchmark::State& state) {
    FolderOf5000Files folder;
    if (folder.Path().empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    Folder f{FilePathSpec(folder.Path())};
    for (auto _ : state) benchmark::DoNotOptimize(f.FolderList());
}
BENCHMARK(BM_FolderListOf5000Entries)->Unit(benchmark::kMillisecond);

// The baseline of the listing: a bare readdir of the same folder, sorted by bytes.
static void BM_SortedReaddirOf5000Entries(benchmark::State& state) {
    FolderOf5000Files folder;
    if (folder.Path().empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Platform::ListFolder(folder.Path()));
}
BENCHMARK(BM_SortedReaddirOf5000Entries)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
