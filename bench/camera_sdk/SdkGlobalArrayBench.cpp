// The record array against std::vector: kept-sorted inserts of image-entry-sized records
// and the Shell sort against std::sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/array/SdkLongComparator.h"

using namespace TethrixSdk;

namespace {

constexpr int kRecords = 5000;
constexpr uint32_t kEntrySize = 344;
using Entry = std::array<uint8_t, kEntrySize>;

std::vector<Entry> RandomEntries() {
    std::mt19937 random(7);
    std::vector<Entry> entries(kRecords);
    for (Entry& e : entries) {
        const int32_t key = int32_t(random());
        e.fill(uint8_t(key));
        std::memcpy(e.data(), &key, 4);
    }
    return entries;
}

int32_t Key(const Entry& e) {
    int32_t k = 0;
    std::memcpy(&k, e.data(), 4);
    return k;
}

void KeptSortedInserts(benchmark::State& state) {
    const auto entries = RandomEntries();
    for (auto _ : state) {
        SdkGlobalArray array(kEntrySize, std::make_unique<SdkLongComparator>(), true);
        for (const Entry& e : entries) array.InsertItemsAt(1, 1, e.data(), kEntrySize);
        benchmark::DoNotOptimize(array.Count());
    }
}
BENCHMARK(KeptSortedInserts);

void VectorLowerBoundInserts(benchmark::State& state) {
    const auto entries = RandomEntries();
    for (auto _ : state) {
        std::vector<Entry> sorted;
        for (const Entry& e : entries) {
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), e,
                                             [](const Entry& a, const Entry& b) { return Key(a) < Key(b); });
            sorted.insert(at, e);
        }
        benchmark::DoNotOptimize(sorted.size());
    }
}
BENCHMARK(VectorLowerBoundInserts);

void ShellSort(benchmark::State& state) {
    const auto entries = RandomEntries();
    for (auto _ : state) {
        state.PauseTiming();
        SdkGlobalArray array(kEntrySize, std::make_unique<SdkLongComparator>(), false);
        for (const Entry& e : entries) array.InsertItemsAt(1, SdkGlobalArray::kLastIndex, e.data(), kEntrySize);
        state.ResumeTiming();
        array.Sort();
        benchmark::DoNotOptimize(array.IsSorted());
    }
}
BENCHMARK(ShellSort);

void VectorSort(benchmark::State& state) {
    const auto entries = RandomEntries();
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = entries;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), [](const Entry& a, const Entry& b) { return Key(a) < Key(b); });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(VectorSort);

}  // namespace
