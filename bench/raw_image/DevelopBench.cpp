// Whole develops of a 12-bit SynthMosaic scene at 3072 x 2048 and 4500 x 3000, like for like: both
// sides start from the same mosaic in memory (no file I/O), apply the same white balance and the
// same camera matrix and deliver sRGB, 8-bit (and 16-bit). Ours at pipeline level (parameters set
// directly, raster decoded before timing) into one whole-image buffer and into 1 MiB strips, and at
// 3072 x 2048 through a generated raw file and the image calls; LibRaw (-DTETHRIX_BENCH_LIBRAW=ON)
// through open_bayer on a copy of the samples at bilinear, PPG and AHD. Then raw to JPEG in memory
// of a 12 MP mosaic at quality 90: ours compresses the strips as they arrive, LibRaw's image is
// compressed by libjpeg-turbo once developed. Run as `OMP_NUM_THREADS=N bench_develop --threads=N`
// so that both sides get N threads. Each develop's peak memory is measured on one more run: the
// growth of the resident set's high-water mark over what the process held before it. The table:
// ours / LibRaw per size and thread count, MP/s, peak MB, threads used, PSNR against the truth.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#ifdef TETHRIX_BENCH_LIBRAW
#include <libraw/libraw.h>
#include <omp.h>
#endif

#include <tethrix_sdk.h>
#include "platform/ByteOrder.h"
#include "platform/WorkerPool.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/stages/ChromaSettings.h"
#include "sdk_base/source/SdkDriverSettings.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "sim/rawgen/SynthMosaic.h"
#include "tests/support/raw_image/FakeSdkSource.h"
#include "tests/support/raw_image/TestHandleLookup.h"

using namespace TethrixSdk;

namespace {

uint32_t g_threads = 1;

struct Size {
    uint32_t width;
    uint32_t height;
    const char* name;
};
constexpr Size kSizes[] = {{3072, 2048, "3072x2048"}, {4500, 3000, "4500x3000"}};
constexpr Size kJpegSize{4256, 2832, "4256x2832"};
constexpr int kJpegQuality = 90;

// The white balance both sides apply (colour 2 is red) and the camera-to-sRGB matrix, rows summing
// to one.
constexpr double kRedGain = 1.6;
constexpr double kBlueGain = 1.3;
constexpr int32_t kCameraMatrix[9] = {6400, -1700, -604, -900, 5600, -604, -200, -1500, 5796};

// ---- peak memory ---------------------------------------------------------------------------------

// A field of /proc/self/status in kB.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    }
    return -1;
}

// MB the resident set grows to above what it held before `work`; -1 where the kernel cannot reset
// the high-water mark.
template <class Work>
double PeakMegabytes(Work work)
{
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        if (!reset) return -1.0;
    }
    // Memory freed earlier goes back to the system first, so that reusing it counts as growth.
    malloc_trim(0);
    const long before = StatusKb("VmRSS:");
    work();
    const long peak = StatusKb("VmHWM:");
    return before < 0 || peak < 0 ? -1.0 : (peak - before) / 1024.0;
}

// The sRGB transfer both sides deliver.
double Transfer(double linear)
{
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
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
            Platform::AppendLittle16(scene.bytes, v);
            Platform::AppendLittle16(scene.high, static_cast<uint16_t>(v << 4));
        }
    }
    return scene;
}

// The scene's true colour of one pixel as both sides should deliver it: balanced, through the
// camera matrix, clipped and put through the sRGB transfer, on 0..255.
void Expected(const Scene& scene, size_t pixel, double out[3])
{
    const double gains[3] = {kRedGain, 1.0, kBlueGain};
    double balanced[3];
    for (int c = 0; c < 3; ++c)
        balanced[c] = std::min(
            1.0, gains[c] * std::min<uint16_t>(scene.truth[pixel * 3 + static_cast<size_t>(c)], 4095) / 4095.0);
    for (int r = 0; r < 3; ++r) {
        double v = 0.0;
        for (int c = 0; c < 3; ++c) v += kCameraMatrix[3 * r + c] / 4096.0 * balanced[c];
        out[r] = 255.0 * Transfer(std::clamp(v, 0.0, 1.0));
    }
}

// PSNR of an 8-bit RGB image of the scene against the expected colours, away from the edges.
double Psnr(const Scene& scene, const uint8_t* rgb, uint32_t width, uint32_t height)
{
    const uint32_t border = 8;
    double error = 0.0;
    uint64_t count = 0;
    for (uint32_t y = border; y + border < height; y += 3) {
        for (uint32_t x = border; x + border < width; x += 3) {
            const size_t pixel = static_cast<size_t>(y) * width + x;
            double expected[3];
            Expected(scene, pixel, expected);
            for (uint32_t c = 0; c < 3; ++c) {
                const double d = rgb[pixel * 3 + c] - expected[c];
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
    double peakMb = -1.0;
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
    explicit MemoryImage(const std::vector<uint8_t>& bytes) : SdkImageBase(nullptr, nullptr), bytes_(bytes)
    {
        fileSize_ = bytes_.size();
    }
    SdkStatus ReadFileBytes(void* buffer, uint64_t offset, uint64_t length) override
    {
        if (offset > bytes_.size() || length > bytes_.size() - offset) return sdk_status::kFileCorrupt;
        std::memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(length));
        return sdk_status::kOk;
    }

private:
    const std::vector<uint8_t>& bytes_;
};

// V30 develops with every filter of the chain (noise, chroma, sharpening) or with none of them;
// V30 also to 16-bit RGB.
enum class Variant { V21A, V21B, V30, V30FiltersOff, V30Rgb16 };

bool IsV30(Variant variant) { return variant != Variant::V21A && variant != Variant::V21B; }

RationalMatrix MatrixOf(const int32_t (&values)[9])
{
    RationalMatrix m{};
    for (int i = 0; i < 9; ++i) {
        m[static_cast<size_t>(2 * i)] = values[i];
        m[static_cast<size_t>(2 * i + 1)] = 4096;
    }
    return m;
}

RationalMatrix Identity()
{
    static constexpr int32_t kIdentity[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    return MatrixOf(kIdentity);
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
    for (int at : {2, 10, 14, 22, 0, 4, 20, 24}) preset[static_cast<size_t>(3 + at)] = -1;
    return preset;
}

// The first failure among a set-up's steps.
class FirstFailure {
public:
    void Keep(SdkStatus status)
    {
        if (!failure_ && status) failure_ = status;
    }
    SdkStatus Status() const { return failure_; }

private:
    SdkStatus failure_ = sdk_status::kOk;
};

SdkStatus SetUp(SdkPipelineV21& p, MemoryImage& image, const Scene& scene, Variant variant)
{
    const Tables& t = SharedTables();
    FirstFailure first;
    first.Keep(p.Set<PipelineParam::SourceImage>(&image));
    first.Keep(p.Set<PipelineParam::MosaicData>(1));
    first.Keep(p.Set<PipelineParam::OutputType>(variant == Variant::V30Rgb16 ? 6 : 4));
    first.Keep(p.Set<PipelineParam::OutputWindow>(
        SdkRect16{0, 0, static_cast<uint16_t>(scene.width), static_cast<uint16_t>(scene.height)}));
    first.Keep(p.Set<PipelineParam::RasterWidth>(scene.width));
    first.Keep(p.Set<PipelineParam::RasterHeight>(scene.height));
    first.Keep(p.Set<PipelineParam::RasterDataBytes>(static_cast<uint32_t>(scene.bytes.size())));
    first.Keep(p.Set<PipelineParam::StoredSampleBytes>(2));
    first.Keep(p.Set<PipelineParam::RasterFormat>(2));
    first.Keep(p.Set<PipelineParam::CompandTable>(t.identity));
    first.Keep(
        p.Set<PipelineParam::WhiteBalance>(BalanceTriple{static_cast<uint16_t>(std::lround(2000 / kRedGain)), 2000,
                                                         static_cast<uint16_t>(std::lround(2000 / kBlueGain))}));
    first.Keep(p.Set<PipelineParam::BalanceLinear>(1));
    first.Keep(p.Set<PipelineParam::ColorBlockA>(MatrixOf(kCameraMatrix)));
    first.Keep(p.Set<PipelineParam::ColorBlockB>(Identity()));
    first.Keep(p.Set<PipelineParam::ColorLimit>(t.identity));
    first.Keep(p.Set<PipelineParam::ColorParamA>(t.output));
    first.Keep(
        p.Set<PipelineParam::MosaicFlatThreshold>(uint16_t{variant == Variant::V21B ? uint16_t{100} : uint16_t{0}}));
    first.Keep(p.Set<PipelineParam::SharpenPreset>(Preset()));
    first.Keep(p.Set<PipelineParam::SharpenAmount>(16));
    first.Keep(p.Set<PipelineParam::SharpenParam2>(1));
    first.Keep(p.Set<PipelineParam::SharpenParam3>(5));
    first.Keep(p.Set<PipelineParam::SharpenParam4>(10));
    first.Keep(p.Set<PipelineParam::SharpenParam5>(2047));
    first.Keep(p.Set<PipelineParam::SharpenParam6>(2047));
    first.Keep(p.Set<PipelineParam::RenderWord>(1u));
    return first.Status();
}

// The V30 chain's own settings: its 32-bit linear table, and the noise filter, chroma filter and
// sharpening on (or off).
SdkStatus SetUpV30(SdkPipelineV21& p, ChromaSettings& chroma, bool filters)
{
    const Tables& t = SharedTables();
    FirstFailure first;
    first.Keep(p.Set<PipelineParam::LinearTable>(t.linear));
    first.Keep(p.Set<PipelineParam::LinearLimit>(32760));
    first.Keep(p.Set<PipelineParam::PrecisionScale>(8));
    first.Keep(p.Set<PipelineParam::BalanceTableMax>(uint16_t{4095}));
    chroma = ChromaSettings{};
    chroma.WeightScale = 64;
    chroma.FilterStrength = filters ? 100 : 0;
    chroma.SettingsSource = 1;
    first.Keep(p.Set<PipelineParam::ChromaSettingsBlock>(&chroma));
    first.Keep(p.Set<PipelineParam::NoiseLevel>(uint16_t{filters ? uint16_t{4096} : uint16_t{0}}));
    first.Keep(p.Set<PipelineParam::NoiseParam1>(t.noise));
    first.Keep(p.Set<PipelineParam::NoiseParam2>(t.noise));
    first.Keep(p.Set<PipelineParam::NoiseParam3>(t.noise));
    if (!filters) first.Keep(p.Set<PipelineParam::SharpenAmount>(0));
    return first.Status();
}

void* NextStrip(void* buffer, uint32_t, void*) { return buffer; }

// ---- JPEG ---------------------------------------------------------------------------------------

// A baseline JPEG compressor writing to memory, fed rows of 8-bit RGB.
class MemoryJpeg {
public:
    MemoryJpeg(uint32_t width, uint32_t height)
    {
        info_.err = jpeg_std_error(&error_);
        jpeg_create_compress(&info_);
        jpeg_mem_dest(&info_, &data_, &size_);
        info_.image_width = width;
        info_.image_height = height;
        info_.input_components = 3;
        info_.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info_);
        jpeg_set_quality(&info_, kJpegQuality, TRUE);
        jpeg_start_compress(&info_, TRUE);
    }
    ~MemoryJpeg()
    {
        jpeg_destroy_compress(&info_);
        std::free(data_);
    }
    MemoryJpeg(const MemoryJpeg&) = delete;
    MemoryJpeg& operator=(const MemoryJpeg&) = delete;

    void Rows(const uint8_t* rgb, uint32_t rows)
    {
        const size_t stride = size_t{info_.image_width} * 3;
        for (uint32_t y = 0; y < rows && info_.next_scanline < info_.image_height; ++y) {
            JSAMPROW row = const_cast<JSAMPROW>(rgb + y * stride);
            jpeg_write_scanlines(&info_, &row, 1);
        }
    }
    size_t Finish()
    {
        jpeg_finish_compress(&info_);
        return size_;
    }

private:
    jpeg_compress_struct info_{};
    jpeg_error_mgr error_{};
    unsigned char* data_ = nullptr;
    unsigned long size_ = 0;
};

void* CompressStrip(void* buffer, uint32_t bytes, void* user)
{
    auto* jpeg = static_cast<MemoryJpeg*>(user);
    jpeg->Rows(static_cast<const uint8_t*>(buffer), bytes / (kJpegSize.width * 3));
    return buffer;
}

struct OursSetUp {
    Platform::WorkerPool pool{g_threads};
    MemoryImage image;
    std::unique_ptr<SdkPipelineV21> pipeline;
    ChromaSettings chroma;
    // The first setting the pipeline refused.
    SdkStatus status = sdk_status::kOk;

    OursSetUp(const Scene& scene, Variant variant) : image(scene.bytes)
    {
        pipeline = IsV30(variant) ? std::make_unique<SdkPipelineV30>() : std::make_unique<SdkPipelineV21>();
        pipeline->SetExecution({&pool, nullptr});
        status = SetUp(*pipeline, image, scene, variant);
        if (!status && IsV30(variant)) status = SetUpV30(*pipeline, chroma, variant != Variant::V30FiltersOff);
    }
};

void BM_Ours(benchmark::State& state, const std::string& label, Variant variant, Size size, bool oneStrip)
{
    const Scene& scene = SceneOf(size);
    OursSetUp ours(scene, variant);
    if (ours.status) {
        state.SkipWithError("the pipeline refuses a setting");
        return;
    }
    const uint32_t whole = scene.width * scene.height * (variant == Variant::V30Rgb16 ? 6 : 3);
    std::vector<uint8_t> out(oneStrip ? whole : (1u << 20));
    SdkImageBuffer buffer{out.data(), static_cast<uint32_t>(out.size()), 0, nullptr, oneStrip ? nullptr : &NextStrip};
    // The raster is loaded and decoded once, as an opened image keeps it.
    if (ours.pipeline->RenderImage(&buffer, nullptr) != 0) {
        state.SkipWithError("render failed");
        return;
    }
    for (auto _ : state) {
        if (ours.pipeline->RenderImage(&buffer, nullptr) != 0) state.SkipWithError("render failed");
    }
    Result& r = Results()[label];
    r.megapixels = scene.width * scene.height / 1.0e6;
    r.threads = ours.pool.Size();
    if (oneStrip && variant != Variant::V30Rgb16) r.psnr = Psnr(scene, out.data(), scene.width, scene.height);
    // Buffers kept from the renders before count as this develop's.
    ours.pipeline->BufferCache().Clear();
    r.peakMb = PeakMegabytes([&] {
        if (ours.pipeline->RenderImage(&buffer, nullptr)) state.SkipWithError("render failed");
    });
}

// Ours: the develop's 1 MiB strips go to the compressor as they come.
void BM_OursJpeg(benchmark::State& state, const std::string& label, Variant variant)
{
    const Scene& scene = SceneOf(kJpegSize);
    OursSetUp ours(scene, variant);
    if (ours.status) {
        state.SkipWithError("the pipeline refuses a setting");
        return;
    }
    std::vector<uint8_t> strip(size_t{1} << 20);
    auto once = [&] {
        MemoryJpeg jpeg(scene.width, scene.height);
        SdkImageBuffer buffer{strip.data(), static_cast<uint32_t>(strip.size()), 0, &jpeg, &CompressStrip};
        if (ours.pipeline->RenderImage(&buffer, nullptr) != 0) state.SkipWithError("render failed");
        return jpeg.Finish();
    };
    once();
    for (auto _ : state) benchmark::DoNotOptimize(once());
    Result& r = Results()[label];
    r.megapixels = scene.width * scene.height / 1.0e6;
    r.threads = ours.pool.Size();
    ours.pipeline->BufferCache().Clear();
    r.peakMb = PeakMegabytes(once);
}

constexpr char kFileLabel[] = "BM_File/V21/3072x2048/one_strip";

// The same develop through a generated raw file and the image calls.
void BM_File(benchmark::State& state)
{
    const Size size = kSizes[0];
    const Scene& scene = SceneOf(size);
    const TestHandleLookup handles;
    SdkDriverSettings settings{};
    settings.SetBuiltInConstants();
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
    if (SdkImageBase::CreateForFile(source, entry, 0, &descriptor, &settings, source.Descriptor(), image, record) !=
        0) {
        state.SkipWithError("the file does not open");
        return;
    }
    Platform::WorkerPool pool(g_threads);
    image->Pipeline()->SetExecution({&pool, nullptr});
    SdkOutputGeometry geometry{};
    if (image->UpdateDescriptorGeometry(&geometry)) {
        state.SkipWithError("no output geometry");
        return;
    }
    std::vector<uint8_t> out(geometry.outputBytes);
    SdkImageBuffer buffer{out.data(), static_cast<uint32_t>(out.size()), 0, nullptr, nullptr};
    if (image->GetImage(&buffer, nullptr)) {
        state.SkipWithError("render failed");
        return;
    }
    for (auto _ : state) {
        if (image->GetImage(&buffer, nullptr) != 0) state.SkipWithError("render failed");
    }
    Result& r = Results()[kFileLabel];
    r.megapixels = geometry.outputWidth * geometry.outputHeight / 1.0e6;
    r.threads = pool.Size();
}

// ---- LibRaw --------------------------------------------------------------------------------------

#ifdef TETHRIX_BENCH_LIBRAW
// LibRaw with our camera matrix in place of the raw colour a mosaic opened from memory has.
class MatrixRaw : public LibRaw {
public:
    MatrixRaw() : LibRaw(LIBRAW_OPTIONS_NONE) {}
    void UseCameraMatrix()
    {
        libraw_internal_data.internal_output_params.raw_color = 0;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c)
                imgdata.color.rgb_cam[r][c] = c < 3 ? static_cast<float>(kCameraMatrix[3 * r + c] / 4096.0) : 0.0f;
        }
    }
};

// One LibRaw develop of a copy of the scene's samples to sRGB of `bits`; null when it failed.
libraw_processed_image_t* LibRawDevelop(const Scene& scene, std::vector<uint8_t>& copy, int quality, int bits)
{
    MatrixRaw raw;
    if (raw.open_bayer(copy.data(), static_cast<unsigned>(copy.size()), static_cast<ushort>(scene.width),
                       static_cast<ushort>(scene.height), 0, 0, 0, 0, 0, LIBRAW_OPENBAYER_GRBG, 4, 0, 0) != 0)
        return nullptr;
    libraw_output_params_t& params = raw.imgdata.params;
    params.output_bps = bits;
    params.no_auto_bright = 1;
    params.output_color = 1;
    params.user_qual = quality;
    params.user_mul[0] = static_cast<float>(kRedGain);
    params.user_mul[1] = params.user_mul[3] = 1.0f;
    params.user_mul[2] = static_cast<float>(kBlueGain);
    if (raw.unpack() != 0) return nullptr;
    raw.UseCameraMatrix();
    if (raw.dcraw_process() != 0) return nullptr;
    int error = 0;
    return raw.dcraw_make_mem_image(&error);
}

void BM_LibRaw(benchmark::State& state, const std::string& label, int quality, Size size, int bits)
{
    const Scene& scene = SceneOf(size);
    std::vector<uint8_t> copy;
    std::vector<uint8_t> last;
    for (auto _ : state) {
        state.PauseTiming();
        copy = scene.high;
        state.ResumeTiming();
        libraw_processed_image_t* image = LibRawDevelop(scene, copy, quality, bits);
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
    if (bits == 8 && last.size() == size_t{size.width} * size.height * 3)
        r.psnr = Psnr(scene, last.data(), size.width, size.height);
    copy = scene.high;
    r.peakMb = PeakMegabytes([&] {
        if (libraw_processed_image_t* image = LibRawDevelop(scene, copy, quality, bits)) LibRaw::dcraw_clear_mem(image);
    });
}

// LibRaw's develop, then its whole image through libjpeg-turbo.
void BM_LibRawJpeg(benchmark::State& state, const std::string& label, int quality)
{
    const Scene& scene = SceneOf(kJpegSize);
    std::vector<uint8_t> copy;
    auto once = [&] {
        libraw_processed_image_t* image = LibRawDevelop(scene, copy, quality, 8);
        if (image == nullptr) return size_t{0};
        MemoryJpeg jpeg(scene.width, scene.height);
        jpeg.Rows(image->data, scene.height);
        LibRaw::dcraw_clear_mem(image);
        return jpeg.Finish();
    };
    for (auto _ : state) {
        state.PauseTiming();
        copy = scene.high;
        state.ResumeTiming();
        if (once() == 0) state.SkipWithError("LibRaw gave no image");
    }
    Result& r = Results()[label];
    r.megapixels = scene.width * scene.height / 1.0e6;
    r.threads = static_cast<uint32_t>(omp_get_max_threads());
    copy = scene.high;
    r.peakMb = PeakMegabytes(once);
}
#endif

// ---- the ratio table ----------------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                times_[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                             static_cast<double>(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (auto& [label, times] : times_) {
            std::sort(times.begin(), times.end());
            const size_t n = times.size();
            Results()[label].seconds = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
        }
        std::printf(
            "\nDevelop at %u thread(s), medians of the repetitions: ours / LibRaw (time), MP/s, peak MB "
            "(resident growth during one develop), threads used, PSNR (dB) against the balanced, "
            "matrixed sRGB truth\n",
            g_threads);
        for (const Size& size : kSizes) {
            std::printf(" %s\n", size.name);
            Row("V21A-PPG", Ours("V21A", size, true), LibRaw("PPG", size));
            Row("V21A(1MiB)-PPG", Ours("V21A", size, false), LibRaw("PPG", size));
            Row("V21B-PPG", Ours("V21B", size, true), LibRaw("PPG", size));
            Row("V21A-bilinear", Ours("V21A", size, true), LibRaw("bilinear", size));
            Row("V30-AHD", Ours("V30", size, true), LibRaw("AHD", size));
            Row("V30(1MiB)-AHD", Ours("V30", size, false), LibRaw("AHD", size));
            Row("V30_filters_off-AHD", Ours("V30_filters_off", size, true), LibRaw("AHD", size));
            Row("V30_rgb16-AHD16", Ours("V30_rgb16", size, true), LibRaw("AHD16", size));
            Row("V30_rgb16(1MiB)-AHD16", Ours("V30_rgb16", size, false), LibRaw("AHD16", size));
            Row("V30 whole/1MiB", Ours("V30", size, true), Ours("V30", size, false));
            Row("V21A whole/1MiB", Ours("V21A", size, true), Ours("V21A", size, false));
            Row("LibRaw AHD/bilinear", LibRaw("AHD", size), LibRaw("bilinear", size));
        }
        std::printf(" raw to JPEG (quality %d, in memory) at %s\n", kJpegQuality, kJpegSize.name);
        Row("V30 JPEG-AHD JPEG", "BM_OursJpeg/V30/" + std::string(kJpegSize.name),
            "BM_LibRawJpeg/AHD/" + std::string(kJpegSize.name));
        Row("V21A JPEG-PPG JPEG", "BM_OursJpeg/V21A/" + std::string(kJpegSize.name),
            "BM_LibRawJpeg/PPG/" + std::string(kJpegSize.name));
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
    static std::string Mb(double mb)
    {
        char text[16];
        std::snprintf(text, sizeof text, mb >= 0.0 ? "%6.0f" : "   n/a", mb);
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
            std::printf("  %-22s %8.1f ms %7.1f MP/s %s MB x%u PSNR %s  (no second run)\n", label, o.seconds * 1e3,
                        o.megapixels / o.seconds, Mb(o.peakMb).c_str(), o.threads, Db(o.psnr).c_str());
            return;
        }
        const Result& l = b->second;
        std::printf(
            "  %-22s ratio %5.2f | %8.1f ms %7.1f MP/s %s MB x%u PSNR %s | %8.1f ms %7.1f MP/s %s MB x%u "
            "PSNR %s\n",
            label, o.seconds / l.seconds, o.seconds * 1e3, o.megapixels / o.seconds, Mb(o.peakMb).c_str(), o.threads,
            Db(o.psnr).c_str(), l.seconds * 1e3, l.megapixels / l.seconds, Mb(l.peakMb).c_str(), l.threads,
            Db(l.psnr).c_str());
    }

    std::map<std::string, std::vector<double>> times_;
};

void Register()
{
    const auto add = [](const std::string& label, std::function<void(benchmark::State&)> run) {
        benchmark::RegisterBenchmark(label.c_str(), [run](benchmark::State& s) { run(s); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.5);
    };
    for (const Size& size : kSizes) {
        for (bool oneStrip : {true, false}) {
            for (auto [variant, name] :
                 {std::pair{Variant::V21A, "V21A"}, std::pair{Variant::V21B, "V21B"}, std::pair{Variant::V30, "V30"},
                  std::pair{Variant::V30FiltersOff, "V30_filters_off"}, std::pair{Variant::V30Rgb16, "V30_rgb16"}}) {
                if (!oneStrip && (variant == Variant::V21B || variant == Variant::V30FiltersOff)) continue;
                const std::string label =
                    std::string("BM_Ours/") + name + "/" + size.name + (oneStrip ? "/one_strip" : "/1MiB");
                add(label, [=, variant = variant](benchmark::State& s) { BM_Ours(s, label, variant, size, oneStrip); });
            }
        }
    }
    for (auto [variant, name] : {std::pair{Variant::V21A, "V21A"}, std::pair{Variant::V30, "V30"}}) {
        const std::string label = std::string("BM_OursJpeg/") + name + "/" + kJpegSize.name;
        add(label, [=, variant = variant](benchmark::State& s) { BM_OursJpeg(s, label, variant); });
    }
    add(kFileLabel, BM_File);
#ifdef TETHRIX_BENCH_LIBRAW
    for (const Size& size : kSizes) {
        for (auto [quality, name, bits] : {std::tuple{0, "bilinear", 8}, std::tuple{2, "PPG", 8},
                                           std::tuple{3, "AHD", 8}, std::tuple{3, "AHD16", 16}}) {
            const std::string label = std::string("BM_LibRaw/") + name + "/" + size.name;
            add(label, [=](benchmark::State& s) { BM_LibRaw(s, label, quality, size, bits); });
        }
    }
    for (auto [quality, name] : {std::pair{2, "PPG"}, std::pair{3, "AHD"}}) {
        const std::string label = std::string("BM_LibRawJpeg/") + name + "/" + kJpegSize.name;
        add(label, [=](benchmark::State& s) { BM_LibRawJpeg(s, label, quality); });
    }
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    // A fixed threshold: glibc would otherwise raise it after a large block is freed, and every
    // develop after LibRaw's would take its buffers from the heap instead, so the peaks measured
    // would depend on the order the benchmarks ran in.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
