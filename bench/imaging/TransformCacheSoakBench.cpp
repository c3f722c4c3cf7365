// Resident memory of a long session: small captures rendered one after another, each through
// the preview chain with a look profile object of its own (as images that carry their own
// look bring them), at the engine's default cache limit (0: every transform kept) and at the
// program's limit. Each row starts from a fresh engine and reports the growth of resident
// memory over its captures and the cache entries left. One iteration per row: the counters
// are the result, the time only says how long the soak took.
// Run from the optimised build: bin/bench_transform_cache_soak.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/ColorEngine.h"
#include "imaging/ColorProfile.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/RenderBuffer.h"
#include "imaging/testing/SyntheticImage.h"
#include "platform/folders/SystemFolders.h"

namespace {

using namespace PictavelCore;
using PictavelCore::testing::SyntheticImage;

constexpr int32_t kColumns = 64;
constexpr int32_t kRows = 48;

void Fail(const std::string& why) {
    std::fprintf(stderr, "bench_transform_cache_soak: %s\n", why.c_str());
    std::exit(1);
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const std::vector<uint8_t>& LookBytes() {
    static const std::vector<uint8_t> bytes = [] {
        const std::string path =
            Platform::ColorFolder() + "/" + FixedProfileNames::FileName(FixedProfile::kPortraitLook);
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (read.empty()) Fail("no look profile at " + path);
        return read;
    }();
    return bytes;
}

// One capture: its own look object in the chain, one render of the whole picture.
void RenderCapture(RenderBuffer& buffer) {
    OrxRef<ColorProfile> look(new ColorProfile(LookBytes().data(), uint32_t(LookBytes().size())));
    OrxRef<SyntheticImage> image(new SyntheticImage(kColumns, kRows));
    auto name = [](FixedProfile p) { return std::string(FixedProfileNames::Name(p)); };
    image->SetChain({{name(FixedProfile::kProZetaDaylight), 1, {}},
                     {name(FixedProfile::kErimmPcs3), 2, {}},
                     {look->Name(), 1, look},
                     {name(FixedProfile::kProZetaToneCurve), 1, {}}},
                    {{name(FixedProfile::kSrgb), 2, {}}});
    image->Render(ImageProcessParam(), &buffer, false, nullptr, 1);
}

void BM_TransformCacheSoak(benchmark::State& state) {
    const auto limit = uint32_t(state.range(0));
    const auto captures = int(state.range(1));
    LookBytes();
    ColorEngine::DeleteInstance();
    malloc_trim(0);
    ColorEngine* engine = ColorEngine::Get(0, 1);
    if (!engine || engine->GetSetupError() != 0)
        Fail("colour engine set-up failed (colour folder " + Platform::ColorFolder() + ")");
    engine->SetCacheLimit(limit);
    RenderBuffer buffer;
    buffer.SetPixelType(PixelArray::kRGB);
    buffer.SetBytesPerSample(1);
    buffer.SetRect(PTRect(0, 0, kColumns - 1, kRows - 1));
    buffer.SetRowStride(kColumns * 3);
    buffer.Create(uint32_t(kColumns * kRows * 3));
    RenderCapture(buffer);  // the engine's own first-use allocations stay out of the growth
    malloc_trim(0);
    const double before = ResidentMiB();
    for (auto _ : state) {
        for (int i = 1; i < captures; ++i) RenderCapture(buffer);
    }
    malloc_trim(0);
    state.counters["resident_growth_MiB"] = ResidentMiB() - before;
    state.counters["cache_entries"] = double(engine->GetCacheCount());
    ColorEngine::DeleteInstance();
}

// Limit 0 is held to 300 captures, past which it would take gigabytes of a shared machine.
BENCHMARK(BM_TransformCacheSoak)
    ->ArgNames({"limit", "captures"})
    ->Args({ColorEngine::kProgramCacheLimit, 300})
    ->Args({ColorEngine::kProgramCacheLimit, 2000})
    ->Args({0, 300})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
