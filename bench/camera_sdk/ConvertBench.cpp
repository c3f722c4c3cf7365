// The JPEG conversion of a 3000 x 2000 image at full size, two thirds and half, against bare
// libjpeg compressing the same pixels (already reduced) with the same tables into a file. The
// stub's render is timed on its own and taken off the conversion: what remains over bare libjpeg
// is the converter's own share (strip callbacks, downsizing, 64 KB blocks, the APP13 splice); the
// ratio is printed per size at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkJpegConverter.h"
#include "raw_image/formats/JpegQuantTables.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "tests/support/camera_sdk/StubRenderImage.h"

using namespace TethrixSdk;

namespace {

constexpr uint32_t kWidth = 3000;
constexpr uint32_t kHeight = 2000;
constexpr uint32_t kBufferRows = 64;
constexpr int32_t kModelId = 11;  // quantisation set C
constexpr uint32_t kQualityOption = 1;

std::string OutputPath(const char* name) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/tethrix-bench-" + std::to_string(::getpid()) +
           "-" + name + ".jpg";
}

struct Session {
    Session() {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        opened = DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER) == DC_STATUS_OPENED_WITH_DEFAULTS;
        stub = std::make_unique<StubRenderImage>(kWidth, kHeight, kModelId);
        gaveIptc =
            stub->GiveIptc(rawgen::IptcRecords({{5, "Bench"}, {120, "A frame of the render stub"}})) == sdk_status::kOk;
    }
    ~Session() {
        stub.reset();
        while (DCCloseDriver() == 0) {
        }
    }
    bool opened = false;
    bool gaveIptc = false;
    std::unique_ptr<StubRenderImage> stub;
};

Session& TheSession() {
    static Session session;
    return session;
}

void Converter(benchmark::State& state) {
    Session& session = TheSession();
    if (!session.opened) {
        state.SkipWithError("the SDK did not open");
        return;
    }
    if (!session.gaveIptc) {
        state.SkipWithError("the picture took no IPTC record");
        return;
    }
    const auto size = static_cast<uint32_t>(state.range(0));
    const std::string path = OutputPath("converter");
    std::vector<uint8_t> memory(size_t{kWidth} * 3 * kBufferRows);
    const uint32_t options[5] = {size, kQualityOption, 0, 1, 1};
    for (auto _ : state) {
        SdkImageDescriptor descriptor = session.stub->Descriptor();
        SdkImageBuffer buffer{memory.data(), static_cast<uint32_t>(memory.size()), 0, nullptr, nullptr};
        if (DCConvertToJPEG(&descriptor, path.c_str(), &buffer, nullptr, options) != 0) {
            state.SkipWithError("the conversion failed");
            break;
        }
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(Converter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stub's render alone, into the same buffer in strips of the same rows and a strip callback
// that hands the buffer back: what a conversion spends outside the converter and the library.
void* SameBuffer(void* buffer, uint32_t, void*) { return buffer; }

void StubRender(benchmark::State& state) {
    Session& session = TheSession();
    std::vector<uint8_t> memory(size_t{kWidth} * 3 * kBufferRows);
    for (auto _ : state) {
        SdkImageDescriptor descriptor = session.stub->Descriptor();
        SdkImageBuffer buffer{memory.data(), static_cast<uint32_t>(memory.size() - 2 * kWidth * 3), 0, nullptr,
                              &SameBuffer};
        if (DCGetImage(&descriptor, &buffer, nullptr) != 0) {
            state.SkipWithError("the render failed");
            break;
        }
        benchmark::DoNotOptimize(memory.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(StubRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// The downsizing alone, in place over the whole image as the converter does it strip by strip.
void Downsize(benchmark::State& state) {
    Session& session = TheSession();
    const auto size = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t>& rgb = session.stub->Pixels(4);
    std::vector<uint8_t> rows(rgb.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(rgb.begin(), rgb.end(), rows.begin());
        state.ResumeTiming();
        if (size == 1)
            benchmark::DoNotOptimize(SdkJpegConverter::DownsizeTwoThirds(rows.data(), kHeight, kWidth, 3));
        else
            benchmark::DoNotOptimize(SdkJpegConverter::DownsizeHalf(rows.data(), kHeight, kWidth, 3));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(Downsize)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);

// The pixels of one size, reduced as the converter reduces them.
std::vector<uint8_t> Reduced(const std::vector<uint8_t>& rgb, uint32_t size, uint32_t& width, uint32_t& height) {
    std::vector<uint8_t> rows = rgb;
    width = kWidth;
    height = kHeight;
    if (size == 1) {
        height = static_cast<uint32_t>(SdkJpegConverter::DownsizeTwoThirds(rows.data(), kHeight, kWidth, 3));
        width = kWidth / 3 * 2;
    } else if (size == 2) {
        height = static_cast<uint32_t>(SdkJpegConverter::DownsizeHalf(rows.data(), kHeight, kWidth, 3));
        width = kWidth / 2;
    }
    rows.resize(size_t{width} * height * 3);
    return rows;
}

void BareLibjpeg(benchmark::State& state) {
    Session& session = TheSession();
    const auto size = static_cast<uint32_t>(state.range(0));
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = Reduced(session.stub->Pixels(4), size, width, height);
    const QuantRow row = BuiltInQuantRow(QuantSetOfModel(kModelId), static_cast<int32_t>(3 * size + kQualityOption));
    unsigned int luminance[64], chrominance[64];
    std::copy(row.luminance->begin(), row.luminance->end(), luminance);
    std::copy(row.chrominance->begin(), row.chrominance->end(), chrominance);
    const std::string path = OutputPath("bare");
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = width;
        info.image_height = height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        info.write_JFIF_header = TRUE;
        info.density_unit = 1;
        info.X_density = info.Y_density = 300;
        jpeg_add_quant_table(&info, 0, luminance, jpeg_quality_scaling(row.quality), TRUE);
        jpeg_add_quant_table(&info, 1, chrominance, jpeg_quality_scaling(row.quality), TRUE);
        jpeg_start_compress(&info, TRUE);
        const size_t stride = size_t{width} * 3;
        while (info.next_scanline < info.image_height) {
            JSAMPROW line = const_cast<uint8_t*>(pixels.data()) + info.next_scanline * stride;
            jpeg_write_scanlines(&info, &line, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fflush(file);
        ::fsync(fileno(file));
        std::fclose(file);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BareLibjpeg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the converter's time over bare libjpeg's for each size after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        static const char* const kSizes[] = {"full size", "two thirds", "half"};
        const auto render = times_.find("StubRender/real_time");
        const double renderTime = render != times_.end() ? render->second : 0.0;
        std::printf("\nconverter less the stub's render (%.2f ms) / bare libjpeg (target: overhead within 10 %%)\n",
                    renderTime);
        for (int size = 0; size < 3; ++size) {
            const std::string suffix = "/" + std::to_string(size) + "/real_time";
            const auto ours = times_.find("Converter" + suffix);
            const auto bare = times_.find("BareLibjpeg" + suffix);
            if (ours == times_.end() || bare == times_.end() || bare->second <= 0) continue;
            const double converter = ours->second - renderTime;
            const double ratio = converter / bare->second;
            std::printf("  %-10s  %8.2f ms / %8.2f ms = %.3f  (overhead %+.1f %%; with the render %8.2f ms)\n",
                        kSizes[size], converter, bare->second, ratio, (ratio - 1.0) * 100.0, ours->second);
        }
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
