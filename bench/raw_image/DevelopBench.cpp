// Whole develops of a 12-bit SynthMosaic scene at 3072 x 2048 and 4500 x 3000: ours at pipeline
// level (parameters set directly, raster decoded before timing) and, at 3072 x 2048, through a
// generated raw file and the image calls; LibRaw on the same samples when it is built in
// (-DTETHRIX_BENCH_LIBRAW=ON). Run as `OMP_NUM_THREADS=N bench_develop --threads=N` so that both
// sides get N threads. At the end the ratio table: ours / LibRaw per size and thread count, MP/s,
// the threads each side used, and each output's PSNR against the scene's truth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef TETHRIX_BENCH_LIBRAW
#include <libraw/libraw.h>
#include <omp.h>
#endif

#include "camera_sdk/frame/SdkDriverState.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkImageEntry.h"
#include "camera_sdk/include/tethrix_sdk.h"
#include "platform/WorkerPool.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/stages/ChromaSettings.h"
#include "tests/support/FakeSdkSource.h"
#include "tools/rawgen/RawFileBuilder.h"
#include "tools/rawgen/SynthMosaic.h"

namespace {

uint32_t g_threads = 1;

struct Size {
    uint32_t width;
    uint32_t height;
    const char* name;
};
constexpr Size kSizes[] = {{3072, 2048, "3072x2048"}, {4500, 3000, "4500x3000"}};

// The output transfer both sides use: 0.45 power with a linear toe of slope 4.5, to 16 bits.
double Transfer(double linear)
{
    return linear < 0.018 ? 4.5 * linear : 1.099 * std::pow(linear, 0.45) - 0.099;
}

struct Scene {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint16_t> samples;  // 12-bit mosaic
    std::vector<uint16_t> truth;    // 12-bit RGB
    std::vector<uint8_t> bytes;     // the samples as 16-bit little-endian values
    std::vector<uint8_t> high;      // the same with the 12 bits at the top, as LibRaw takes them
};

const Scene& SceneOf(const Size& size)
{
    static std::map<std::string, Scene> scenes;
    Scene& scene = scenes[size.name];
    if (scene.samples.empty()) {
        rawgen::SceneSpec recipe;
        recipe.width = size.width;
        recipe.height = size.height;
        recipe.noise = 24;
        const rawgen::Mosaic mosaic = rawgen::SynthMosaic::Make(recipe, 2030);
        scene.width = size.width;
        scene.height = size.height;
        for (int16_t v : mosaic.samples)
            scene.samples.push_back(static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 4095)));
        scene.truth = mosaic.truthRgb;
        for (uint16_t v : scene.samples) {
            scene.bytes.push_back(static_cast<uint8_t>(v));
            scene.bytes.push_back(static_cast<uint8_t>(v >> 8));
            scene.high.push_back(static_cast<uint8_t>(v << 4));
            scene.high.push_back(static_cast<uint8_t>(v >> 4));
        }
    }
    return scene;
}

// PSNR of an 8-bit RGB image of the scene against the truth put through the same transfer,
// over the pixels away from the edges.
double Psnr(const Scene& scene, const uint8_t* rgb, uint32_t width, uint32_t height)
{
    const uint32_t border = 8;
    double error = 0.0;
    uint64_t count = 0;
    for (uint32_t y = border; y + border < height; ++y) {
        for (uint32_t x = border; x + border < width; ++x) {
            for (uint32_t c = 0; c < 3; ++c) {
                const size_t at = (static_cast<size_t>(y) * width + x) * 3 + c;
                const double truth = 255.0 * Transfer(std::min(scene.truth[(static_cast<size_t>(y) * scene.width + x) * 3 + c], uint16_t{4095}) / 4095.0);
                const double d = rgb[at] - truth;
                error += d * d;
                ++count;
            }
        }
    }
    return count == 0 || error == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (error / static_cast<double>(count)));
}

struct Result {
    double seconds = 0.0;
    double megapixels = 0.0;
    uint32_t threads = 0;
    double psnr = 0.0;
};
std::map<std::string, Result>& Results()
{
    static std::map<std::string, Result> results;
    return results;
}

// ---- ours ---------------------------------------------------------------------------------------

// An image whose file is the scene's samples, for the pipeline's raster reads.
class MemoryImage : public SdkImageBase {
public:
    explicit MemoryImage(const std::vector<uint8_t>& bytes) : SdkImageBase(nullptr, nullptr), bytes_(bytes) {}
    uint32_t ReadFileBytes(void* buffer, uint64_t offset, uint64_t length) override
    {
        if (offset > bytes_.size() || length > bytes_.size() - offset) return 0x6002;
        std::memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(length));
        return 0;
    }

private:
    const std::vector<uint8_t>& bytes_;
};

// V30 develops with every filter of the chain (noise, chroma, sharpening) or with none of them.
enum class Variant { V21A, V21B, V30, V30FiltersOff };

bool IsV30(Variant variant) { return variant == Variant::V30 || variant == Variant::V30FiltersOff; }

RationalMatrix Identity()
{
    RationalMatrix m{};
    for (int i = 0; i < 9; ++i) {
        m[static_cast<size_t>(2 * i)] = i % 4 == 0 ? 4096 : 0;
        m[static_cast<size_t>(2 * i + 1)] = 4096;
    }
    return m;
}

struct Tables {
    std::vector<uint16_t> identity;
    std::vector<uint16_t> output;
    std::vector<int32_t> linear;  // each sample at the precision scale of 8
    std::vector<uint16_t> noise;  // a noise threshold rising with the level
    Tables()
    {
        for (uint32_t i = 0; i < 4096; ++i) {
            linear.push_back(static_cast<int32_t>(8 * i));
            noise.push_back(static_cast<uint16_t>(20 + i / 64));
            identity.push_back(static_cast<uint16_t>(i));
            output.push_back(static_cast<uint16_t>(std::lround(65535.0 * Transfer(i / 4095.0))));
        }
    }
};

const Tables& SharedTables()
{
    static const Tables tables;
    return tables;
}

// The sharpening a file of the first camera model asks for: centre 8, -1 on the far ring and the
// corners, divisor 16, coring 1, 5, 10, 2047, 2047.
SharpenPresetRecord Preset()
{
    SharpenPresetRecord preset{};
    preset[0] = 32, preset[1] = 16, preset[2] = 8;
    preset[3 + 12] = 8;
    for (int at : {2, 10, 14, 22, 0, 4, 20, 24})
        preset[static_cast<size_t>(3 + at)] = -1;
    return preset;
}

void SetUp(SdkPipelineV21& p, MemoryImage& image, const Scene& scene, Variant variant)
{
    const Tables& t = SharedTables();
    p.Set<PipelineParam::SourceImage>(&image);
    p.Set<PipelineParam::MosaicData>(1);
    p.Set<PipelineParam::OutputType>(4);
    p.Set<PipelineParam::OutputWindow>(SdkRect16{0, 0, static_cast<uint16_t>(scene.width), static_cast<uint16_t>(scene.height)});
    p.Set<PipelineParam::RasterWidth>(scene.width);
    p.Set<PipelineParam::RasterHeight>(scene.height);
    p.Set<PipelineParam::RasterDataBytes>(static_cast<uint32_t>(scene.bytes.size()));
    p.Set<PipelineParam::StoredSampleBytes>(2);
    p.Set<PipelineParam::RasterFormat>(2);
    p.Set<PipelineParam::CompandTable>(t.identity.data());
    p.Set<PipelineParam::CompandTableLength>(4096u);
    p.Set<PipelineParam::WhiteBalance>(BalanceTriple{2000, 2000, 2000});
    p.Set<PipelineParam::BalanceLinear>(1);
    p.Set<PipelineParam::ColorBlockA>(Identity());
    p.Set<PipelineParam::ColorBlockB>(Identity());
    p.Set<PipelineParam::ColorLimit>(t.identity.data());
    p.Set<PipelineParam::SampleLevels>(4096u);
    p.Set<PipelineParam::ColorParamA>(t.output.data());
    p.Set<PipelineParam::ColorParamB>(4096u);
    p.Set<PipelineParam::MosaicFlatThreshold>(uint16_t{variant == Variant::V21B ? uint16_t{100} : uint16_t{0}});
    p.Set<PipelineParam::SharpenPreset>(Preset());
    p.Set<PipelineParam::SharpenAmount>(16);
    p.Set<PipelineParam::SharpenParam2>(1);
    p.Set<PipelineParam::SharpenParam3>(5);
    p.Set<PipelineParam::SharpenParam4>(10);
    p.Set<PipelineParam::SharpenParam5>(2047);
    p.Set<PipelineParam::SharpenParam6>(2047);
    p.Set<PipelineParam::RenderWord>(1u);
}

// The V30 chain's own settings: its 32-bit linear table, and the noise filter, chroma filter and
// sharpening on (or off).
void SetUpV30(SdkPipelineV21& p, ChromaSettings& chroma, bool filters)
{
    const Tables& t = SharedTables();
    p.Set<PipelineParam::LinearTable>(t.linear.data());
    p.Set<PipelineParam::LinearLimit>(32760);
    p.Set<PipelineParam::PrecisionScale>(8);
    p.Set<PipelineParam::BalanceTableMax>(uint16_t{4095});
    chroma = ChromaSettings{};
    chroma.WeightScale = 64;
    chroma.FilterStrength = filters ? 100 : 0;
    chroma.SettingsSource = 1;
    p.Set<PipelineParam::ChromaSettingsBlock>(&chroma);
    p.Set<PipelineParam::NoiseLevel>(uint16_t{filters ? uint16_t{4096} : uint16_t{0}});
    p.Set<PipelineParam::NoiseParam1>(t.noise.data());
    p.Set<PipelineParam::NoiseParam2>(t.noise.data());
    p.Set<PipelineParam::NoiseParam3>(t.noise.data());
    if (!filters) p.Set<PipelineParam::SharpenAmount>(0);
}

void* NextStrip(void* buffer, uint32_t, void*) { return buffer; }

void BM_Ours(benchmark::State& state, const std::string& label, Variant variant, Size size, bool oneStrip)
{
    const Scene& scene = SceneOf(size);
    platform::WorkerPool pool(g_threads);
    MemoryImage image(scene.bytes);
    std::unique_ptr<SdkPipelineV21> owned =
        IsV30(variant) ? std::make_unique<SdkPipelineV30>() : std::make_unique<SdkPipelineV21>();
    SdkPipelineV21& pipeline = *owned;
    pipeline.SetExecution({&pool, nullptr});
    SetUp(pipeline, image, scene, variant);
    ChromaSettings chroma;
    if (IsV30(variant)) SetUpV30(pipeline, chroma, variant == Variant::V30);
    const uint32_t whole = scene.width * scene.height * 3;
    std::vector<uint8_t> out(oneStrip ? whole : (1u << 20));
    SdkImageBuffer buffer{out.data(), static_cast<uint32_t>(out.size()), 0, nullptr, oneStrip ? nullptr : &NextStrip};
    // The raster is loaded and decoded once, as an opened image keeps it.
    if (pipeline.RenderImage(&buffer, nullptr) != 0) {
        state.SkipWithError("render failed");
        return;
    }
    for (auto _ : state) {
        if (pipeline.RenderImage(&buffer, nullptr) != 0) state.SkipWithError("render failed");
    }
    Result& r = Results()[label];
    r.megapixels = scene.width * scene.height / 1.0e6;
    r.threads = pool.Size();
    if (oneStrip) r.psnr = Psnr(scene, out.data(), scene.width, scene.height);
}

constexpr char kFileLabel[] = "BM_File/V21/3072x2048/one_strip";

// The same develop through a generated raw file and the image calls.
void BM_File(benchmark::State& state)
{
    const Size size = kSizes[0];
    const Scene& scene = SceneOf(size);
    static const bool opened = [] {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        return DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER) == DC_STATUS_OPENED_WITH_DEFAULTS;
    }();
    if (!opened) {
        state.SkipWithError("no SDK");
        return;
    }
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV21();
    builder.Options().width = size.width;
    builder.Options().height = size.height;
    builder.Options().thumbnailWidth = 96;
    builder.Options().thumbnailHeight = 64;
    builder.Options().samples = scene.samples;
    FakeSdkSource source(FakeSdkSource::Role::Folder);
    const int32_t entry = source.AddEntry("BENCH.TIF", builder.Build(), 0);
    SdkImageEntry record{};
    SdkImageDescriptor descriptor{};
    std::unique_ptr<SdkImageBase> image;
    if (SdkImageBase::CreateForFile(source, entry, 0, &descriptor, SdkFrame::DriverState()->GetSettings(),
                                    source.Descriptor(), image, record) != 0) {
        state.SkipWithError("the file does not open");
        return;
    }
    platform::WorkerPool pool(g_threads);
    image->Pipeline()->SetExecution({&pool, nullptr});
    SdkOutputGeometry geometry{};
    image->UpdateDescriptorGeometry(&geometry);
    std::vector<uint8_t> out(geometry.outputBytes);
    SdkImageBuffer buffer{out.data(), static_cast<uint32_t>(out.size()), 0, nullptr, nullptr};
    image->GetImage(&buffer, nullptr);
    for (auto _ : state) {
        if (image->GetImage(&buffer, nullptr) != 0) state.SkipWithError("render failed");
    }
    Result& r = Results()[kFileLabel];
    r.megapixels = geometry.outputWidth * geometry.outputHeight / 1.0e6;
    r.threads = pool.Size();
}

// ---- LibRaw --------------------------------------------------------------------------------------

#ifdef TETHRIX_BENCH_LIBRAW
void BM_LibRaw(benchmark::State& state, const std::string& label, int quality, Size size)
{
    const Scene& scene = SceneOf(size);
    std::vector<uint8_t> copy;
    std::vector<uint8_t> last;
    for (auto _ : state) {
        state.PauseTiming();
        copy = scene.high;
        auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
        state.ResumeTiming();
        raw->open_bayer(copy.data(), static_cast<unsigned>(copy.size()), static_cast<ushort>(size.width),
                        static_cast<ushort>(size.height), 0, 0, 0, 0, 0, LIBRAW_OPENBAYER_GRBG, 4, 0, 0);
        libraw_output_params_t& params = raw->imgdata.params;
        params.output_bps = 8;
        params.no_auto_bright = 1;
        params.output_color = 1;
        params.user_qual = quality;
        for (float& mul : params.user_mul)
            mul = 1.0f;
        raw->unpack();
        raw->dcraw_process();
        int error = 0;
        libraw_processed_image_t* image = raw->dcraw_make_mem_image(&error);
        if (image == nullptr) {
            state.SkipWithError("LibRaw gave no image");
            break;
        }
        state.PauseTiming();
        last.assign(image->data, image->data + image->data_size);
        LibRaw::dcraw_clear_mem(image);
        state.ResumeTiming();
    }
    Result& r = Results()[label];
    r.megapixels = size.width * size.height / 1.0e6;
    r.threads = static_cast<uint32_t>(omp_get_max_threads());
    if (last.size() == size_t{size.width} * size.height * 3) r.psnr = Psnr(scene, last.data(), size.width, size.height);
}
#endif

// ---- the ratio table ----------------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                Results()[run.run_name.function_name].seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nDevelop ratios at %u thread(s): ours / LibRaw (time), MP/s, threads used, PSNR (dB)\n", g_threads);
        for (const Size& size : kSizes) {
            Row("V21A-PPG", Ours("V21A", size, true), LibRaw("PPG", size));
            Row("V21A-bilinear", Ours("V21A", size, true), LibRaw("bilinear", size));
            Row("V21B-PPG", Ours("V21B", size, true), LibRaw("PPG", size));
            Row("V21A(1MiB)-PPG", Ours("V21A", size, false), LibRaw("PPG", size));
            Row("V21A-AHD", Ours("V21A", size, true), LibRaw("AHD", size));
            Row("V30-AHD", Ours("V30", size, true), LibRaw("AHD", size));
            Row("V30_filters_off-AHD", Ours("V30_filters_off", size, true), LibRaw("AHD", size));
            Row("V30(1MiB)-AHD", Ours("V30", size, false), LibRaw("AHD", size));
        }
        Row("File V21-PPG", kFileLabel, LibRaw("PPG", kSizes[0]));
    }

private:
    static std::string Ours(const char* variant, const Size& size, bool oneStrip)
    {
        return std::string("BM_Ours/") + variant + "/" + size.name + (oneStrip ? "/one_strip" : "/1MiB");
    }
    static std::string LibRaw(const char* quality, const Size& size)
    {
        return std::string("BM_LibRaw/") + quality + "/" + size.name;
    }
    static std::string Db(double psnr)
    {
        char text[16];
        std::snprintf(text, sizeof text, psnr > 0.0 ? "%5.1f" : "  n/a", psnr);
        return text;
    }
    static void Row(const char* label, const std::string& ours, const std::string& theirs)
    {
        const auto& results = Results();
        const auto a = results.find(ours);
        if (a == results.end() || a->second.seconds <= 0.0) return;
        const Result& o = a->second;
        const auto b = results.find(theirs);
        if (b == results.end() || b->second.seconds <= 0.0) {
            std::printf("  %-16s %-36s %8.1f ms %7.1f MP/s  x%u  PSNR %s  (no LibRaw run)\n", label, ours.c_str(),
                        o.seconds * 1e3, o.megapixels / o.seconds, o.threads, Db(o.psnr).c_str());
            return;
        }
        const Result& l = b->second;
        std::printf("  %-16s %-36s ratio %5.2f  ours %8.1f ms %7.1f MP/s x%u PSNR %s | LibRaw %8.1f ms %7.1f MP/s x%u PSNR %s\n",
                    label, ours.c_str(), o.seconds / l.seconds, o.seconds * 1e3, o.megapixels / o.seconds, o.threads,
                    Db(o.psnr).c_str(), l.seconds * 1e3, l.megapixels / l.seconds, l.threads, Db(l.psnr).c_str());
    }
};

void Register()
{
    for (const Size& size : kSizes) {
        for (bool oneStrip : {true, false}) {
            for (auto [variant, name] : {std::pair{Variant::V21A, "V21A"}, std::pair{Variant::V21B, "V21B"},
                                         std::pair{Variant::V30, "V30"}, std::pair{Variant::V30FiltersOff, "V30_filters_off"}}) {
                const std::string label = std::string("BM_Ours/") + name + "/" + size.name + (oneStrip ? "/one_strip" : "/1MiB");
                benchmark::RegisterBenchmark(label.c_str(), [=](benchmark::State& s) { BM_Ours(s, label, variant, size, oneStrip); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MinTime(1.0);
            }
        }
    }
    benchmark::RegisterBenchmark(kFileLabel, BM_File)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
#ifdef TETHRIX_BENCH_LIBRAW
    for (const Size& size : kSizes) {
        for (auto [quality, name] : {std::pair{0, "bilinear"}, std::pair{2, "PPG"}, std::pair{3, "AHD"}}) {
            const std::string label = std::string("BM_LibRaw/") + name + "/" + size.name;
            benchmark::RegisterBenchmark(label.c_str(), [=](benchmark::State& s) { BM_LibRaw(s, label, quality, size); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(1.0);
        }
    }
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--threads=", 10) == 0) {
            g_threads = static_cast<uint32_t>(std::clamp(std::atoi(argv[i] + 10), 1, 64));
            continue;
        }
        args.push_back(argv[i]);
    }
#ifdef TETHRIX_BENCH_LIBRAW
    // LibRaw's OpenMP loops get as many threads as our render pool.
    omp_set_num_threads(static_cast<int>(g_threads));
#endif
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
