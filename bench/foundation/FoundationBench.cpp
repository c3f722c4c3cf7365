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

static void BM_FolderListOf5000Entries(benchmark::State& state) {
    char pattern[] = "/tmp/tethrix-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string folder = pattern;
    for (int i = 0; i < 5000; ++i) std::ofstream(folder + "/IMG_" + std::to_string(10000 + i) + ".TIF") << 'x';
    Folder f{FilePathSpec(folder)};
    for (auto _ : state) benchmark::DoNotOptimize(f.FolderList());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FolderListOf5000Entries)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
