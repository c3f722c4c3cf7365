// Reading the IFDs of a raw file: IFD0, the maker IFD with its looks, and the sub-IFDs, for a file of
// each raw class. Opening a file reads them first, so a slower tag dispatch shows here.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "raw_image/formats/SdkLookTable.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "sim/rawgen/RawFileBuilder.h"

using namespace TethrixSdk;

namespace {

enum FileClass { kFamily0, kV21, kV23, kV30, kMode3, kClasses };

const std::vector<uint8_t>& File(int fileClass)
{
    static std::vector<uint8_t> files[kClasses];
    std::vector<uint8_t>& file = files[fileClass];
    if (file.empty()) {
        rawgen::RawFileBuilder builders[kClasses] = {
            rawgen::RawFileBuilder::Family0Raw(), rawgen::RawFileBuilder::RawV21(), rawgen::RawFileBuilder::RawV23(),
            rawgen::RawFileBuilder::RawV30(), rawgen::RawFileBuilder::Mode3Tiff()};
        file = builders[fileClass].Build();
    }
    return file;
}

void ReadRawFileIfds(benchmark::State& state)
{
    const std::vector<uint8_t>& file = File(static_cast<int>(state.range(0)));
    int64_t entries = 0;
    for (auto _ : state) {
        SdkTiffReader reader;
        SdkTiffHeader ifd0;
        SdkResolutionInfo resolution;
        uint32_t first = 0;
        if (reader.CheckHeader(file.data(), file.size(), first) ||
            reader.ParseIfd(file.data(), file.size(), first, ifd0, &resolution, nullptr, true)) {
            state.SkipWithError("the file does not parse");
            return;
        }
        entries += ifd0.EntryCount;
        const uint32_t more[] = {ifd0.MakerIfdOffset, ifd0.SubIFDs[0], ifd0.SubIFDs[1], ifd0.SubIFDs[2]};
        for (uint32_t offset : more) {
            if (offset == 0) continue;
            SdkTiffHeader header;
            SdkLookTable looks;
            benchmark::DoNotOptimize(reader.ParseIfd(file.data(), file.size(), offset, header, nullptr, &looks, false));
            entries += header.EntryCount;
        }
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(ReadRawFileIfds)->DenseRange(kFamily0, kMode3)->Unit(benchmark::kMicrosecond);

}  // namespace
