// Lossless decode of a full camera frame (2048 x 4096 positions, two components, P = 12),
// with and without restarts, against the floor of copying the output and against
// libjpeg decoding a baseline image of the same sample count.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "raw_image/formats/SdkLosslessJpegLock.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/LosslessJpegEncoder.h"
#include "sim/rawgen/MosaicPattern.h"

using namespace TethrixSdk;

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 4096;

const std::vector<uint8_t>& Stream(uint32_t restartInterval)
{
    static std::vector<uint8_t> streams[2];
    std::vector<uint8_t>& stream = streams[restartInterval ? 1 : 0];
    if (stream.empty()) {
        rawgen::LosslessFrame frame{kWidth, kHeight, 2, rawgen::MosaicSamples12(2 * kWidth, kHeight)};
        rawgen::LosslessOptions options;
        options.restartInterval = restartInterval;
        stream = rawgen::EncodeLossless(frame, options);
    }
    return stream;
}

void DecodeLossless(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = Stream(static_cast<uint32_t>(state.range(0)));
    std::vector<uint16_t> out(static_cast<size_t>(2) * kWidth * kHeight);
    for (auto _ : state) {
        SdkLosslessJpegLock lock;
        lock.SetInputLength(static_cast<uint32_t>(stream.size()));
        benchmark::DoNotOptimize(lock.Decode(stream.data(), out.data(), out.size()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}
BENCHMARK(DecodeLossless)->Arg(0)->Arg(8 * kWidth)->Unit(benchmark::kMillisecond);

void CopyOutput(benchmark::State& state)
{
    std::vector<uint16_t> from(static_cast<size_t>(2) * kWidth * kHeight, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}
BENCHMARK(CopyOutput)->Unit(benchmark::kMillisecond);

void DecodeBaseline(benchmark::State& state)
{
    // Grey, so that the sample count equals the lossless frame's.
    static const std::vector<uint8_t> jpeg = rawgen::BaselineJpeg(2 * kWidth, kHeight, true, 90);
    std::vector<uint8_t> row(static_cast<size_t>(2) * kWidth);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(2) * kWidth * kHeight);
}
BENCHMARK(DecodeBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
