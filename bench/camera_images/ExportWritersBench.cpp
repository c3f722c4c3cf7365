// The export writers on the same 6 MP picture (the synthetic image in colour mode 1, whose
// render is a copy): ExportJPEGImage::SaveFile against a bare libjpeg loop compressing the
// same rows with the same tables and DCT method; JPEGCompressor feeding both thumbnails
// against that loop; and the 16-bit TIFF export against a plain write of the same bytes to
// the same folder (the disk floor). Targets: the JPEG export within 1.2x of the bare loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/ExportJPEGImage.h"
#include "camera_images/export/ExportTIFFImage.h"
#include "camera_images/export/JPEGCompressor.h"
#include "camera_images/export/JPEGQuantTables.h"
#include "camera_images/export/Thumbnail.h"
#include "foundation/BlockOMemoryBase.h"
#include "imaging/ImagePool.h"
#include "imaging/ImageRendering.h"
#include "imaging/testing/SyntheticImage.h"

using namespace PictavelCore;

namespace {

constexpr int32_t kWidth = 3000;
constexpr int32_t kHeight = 2000;
constexpr int32_t kQualityKind = 1;

class Picture : public testing::SyntheticImage {
public:
    Picture() : SyntheticImage(kWidth, kHeight) {}
    std::vector<int32_t> GetColorModes() override { return {2, 0, 1}; }
    bool GetJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t kind, QuantTable& table,
                           int32_t& quality) override {
        return JPEGQuantTables::Choose(chrominance, selector, kind, table, quality);
    }
};

std::string Folder() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }
std::string Path(const char* name) { return Folder() + "/tethrix-bench-" + std::to_string(getpid()) + name; }

struct Studio {
    Studio() : image(new Picture()) {
        ImageProcessParam param;
        param.colorMode = 1;
        param.crop = PTRect(0, 0, kWidth - 1, kHeight - 1);
        rendering = std::make_unique<ImageRendering>(OrxRef<Image>(image.Get()), param);
        // The rows every compression of the comparison gets: the rendering itself.
        rows.SetPurgeLevel(BlockOMemoryBase::kPinned);
        rows.SetBytesPerSample(1);
        rows.SetSamplesPerPixel(3);
        rows.Render(rendering.get(), nullptr, 1);
        rows16.SetPurgeLevel(BlockOMemoryBase::kPinned);
        rows16.SetBytesPerSample(2);
        rows16.SetSamplesPerPixel(3);
        rows16.Render(rendering.get(), nullptr, 1);
        int32_t quality = 0;
        JPEGQuantTables::Choose(0, 0, kQualityKind, luminance, quality);
        JPEGQuantTables::Choose(1, 0, kQualityKind, chrominance, quality);
        tableQuality = quality;
    }
    ~Studio() { delete ImagePool::Peek(); }
    const uint8_t* Row(int32_t y) { return rows.PixelAddress(0, y); }

    OrxRef<Picture> image;
    std::unique_ptr<ImageRendering> rendering;
    ExportImageArray rows, rows16;
    JPEGQuantTables::Table luminance{}, chrominance{};
    int32_t tableQuality = 0;
};

Studio& TheStudio() {
    static Studio studio;
    return studio;
}

void ExportJpeg(benchmark::State& state) {
    Studio& s = TheStudio();
    const std::string path = Path(".jpg");
    for (auto _ : state) {
        ExportImageArray output;
        ExportJPEGImage exporter(s.rendering.get(), FilePathSpec(path), &output);
        exporter.SetQualityKind(kQualityKind);
        exporter.SaveFile();
    }
    std::remove(path.c_str());
}

// A bare libjpeg loop into a file: the same rows, tables, scaling and DCT method.
void BareLibjpeg(benchmark::State& state) {
    Studio& s = TheStudio();
    const std::string path = Path(".bare.jpg");
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "wb");
        jpeg_compress_struct c{};
        jpeg_error_mgr errors{};
        c.err = jpeg_std_error(&errors);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, out);
        c.image_width = kWidth;
        c.image_height = kHeight;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        c.write_JFIF_header = FALSE;
        c.dct_method = JDCT_IFAST;
        const int scale = jpeg_quality_scaling(s.tableQuality);
        unsigned int values[2][64];
        for (int i = 0; i < 64; ++i) {
            values[0][i] = unsigned(s.luminance[size_t(i)]);
            values[1][i] = unsigned(s.chrominance[size_t(i)]);
        }
        jpeg_add_quant_table(&c, 0, values[0], scale, TRUE);
        jpeg_add_quant_table(&c, 1, values[1], scale, TRUE);
        jpeg_start_compress(&c, TRUE);
        for (int32_t y = 0; y < kHeight; ++y) {
            JSAMPROW row[1] = {const_cast<JSAMPROW>(s.Row(y))};
            jpeg_write_scanlines(&c, row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(out);
    }
    std::remove(path.c_str());
}

// The compressor into memory with both thumbnails fed from every row.
void CompressorWithThumbnails(benchmark::State& state) {
    Studio& s = TheStudio();
    const PTRect picture(0, 0, kWidth - 1, kHeight - 1);
    for (auto _ : state) {
        Thumbnail preview, exif;
        preview.SetLimitsForModel("TLX Pro Zeta");
        preview.Setup(picture, 3, 1, Thumbnail::kFit, Thumbnail::kBlockAverage, -1);
        exif.Setup(picture, 3, 1, Thumbnail::kExif, Thumbnail::kBlockAverage, -1);
        JPEGCompressor c(kWidth, kHeight, 3, s.luminance.data(), s.chrominance.data(), s.tableQuality, 300, 1, 1 << 20,
                         &exif, &preview, false, false, nullptr);
        c.Start();
        for (int32_t y = 0; y < kHeight; ++y) c.WriteRow(s.Row(y));
        c.Finish();
        benchmark::DoNotOptimize(c.GetSize());
    }
}

void ExportTiff16(benchmark::State& state) {
    Studio& s = TheStudio();
    const std::string path = Path(".tif");
    for (auto _ : state) {
        ExportImageArray output;
        output.SetBytesPerSample(2);
        output.SetSamplesPerPixel(3);
        ExportTIFFImage exporter(s.rendering.get(), FilePathSpec(path), &output);
        exporter.SaveFile();
    }
    std::remove(path.c_str());
}

// The disk floor: the 16-bit rows written with write(2) into a new file in the same folder.
void PlainWrite16(benchmark::State& state) {
    Studio& s = TheStudio();
    const std::string path = Path(".raw");
    const size_t rowBytes = size_t(kWidth) * 6;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (int32_t y = 0; y < kHeight; ++y)
            benchmark::DoNotOptimize(::write(fd, s.rows16.PixelAddress(0, y), rowBytes));
        ::close(fd);
    }
    std::remove(path.c_str());
}

// What the export spends before compressing: the render of the picture into 8-bit strips.
void RenderOnly(benchmark::State& state) {
    Studio& s = TheStudio();
    for (auto _ : state) {
        ExportImageArray output;
        output.SetSamplesPerPixel(3);
        ImageRendering rendering(*s.rendering);
        output.Render(&rendering, nullptr, 1);
        benchmark::DoNotOptimize(output.GetData());
    }
}

void RenderOnly16(benchmark::State& state) {
    Studio& s = TheStudio();
    for (auto _ : state) {
        ExportImageArray output;
        output.SetBytesPerSample(2);
        output.SetSamplesPerPixel(3);
        ImageRendering rendering(*s.rendering);
        output.Render(&rendering, nullptr, 1);
        benchmark::DoNotOptimize(output.GetData());
    }
}

}  // namespace

BENCHMARK(RenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareLibjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CompressorWithThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenderOnly16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportTiff16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainWrite16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
