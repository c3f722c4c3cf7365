// The preview render of a 6 MP capture of the fourth-generation body (zeta_2048) through the
// simulated driver and the default colour chain into 8-bit RGB: the full image on one and on
// two processors and on all of the machine's, with and without sharpening, and the image of the
// key a capture picks; the plug-in's delivery of the full image against memcpy of the stored
// sensor data; and, at the body's own size (12 MP), a capture from the arrival of its file to its
// rendered preview: the file written to the computer, opened, and rendered at the key a capture
// picks.
// Targets: the full image without sharpening under 150 ms on the machine's processors; arrival
// to preview under 1 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/camera_core/MedianReporter.h"
#include "camera_images/CameraImageModules.h"
#include "camera_images/proimage/ProImage.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/ImagePool.h"
#include "imaging/PlaneLayout.h"
#include "imaging/ProgressAccumulator.h"
#include "imaging/RenderBuffer.h"
#include "platform/Threads.h"
#include "platform/WorkerPool.h"
#include "sim/plugins/client/SimPlugin.h"
#include "sim/simraw/SimRawParser.h"
#include "sim/simraw/SimRawPresets.h"
#include "sim/simraw/SimRawWriter.h"

using namespace PictavelCore;

namespace {

constexpr int32_t kWidth = 3000;
constexpr int32_t kHeight = 2000;

std::vector<uint8_t> Capture(int32_t width, int32_t height) {
    simraw::SimRawPicture p;
    p.width = width;
    p.height = height;
    p.model = simraw::SimRawPresets::Model("zeta_2048");
    p.attributes = simraw::SimRawPresets::Attributes("zeta_2048", p, simraw::SimRawIdentity{});
    return simraw::SimRawWriter::Write(p);
}

std::string ScratchPath(const std::string& name) {
    const bool shm = access("/dev/shm", W_OK) == 0;
    return std::string(shm ? "/dev/shm" : "/tmp") + "/tethrix-bench-" + name + "-" + std::to_string(getpid()) + ".DCR";
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) throw std::runtime_error(path);
    std::fclose(f);
}

// The key a capture's preview picks: the smallest of 4, 2 and 1 that the image offers.
int32_t CaptureKey(ProImage& image) {
    const auto resolutions = image.GetResolutions();
    for (int32_t k : {4, 2, 1})
        if (resolutions.count(k)) return k;
    return 1;
}

// An 8-bit RGB buffer of the size of `rect`.
void Prepare(RenderBuffer& buffer, const PTRect& rect) {
    buffer.SetPixelType(PixelArray::kRGB);
    buffer.SetBytesPerSample(1);
    buffer.SetRect(PTRect(0, 0, int32_t(rect.Width()) - 1, int32_t(rect.Height()) - 1));
    buffer.SetRowStride(int32_t(rect.Width()) * 3);
    buffer.Create(uint32_t(rect.Width() * rect.Height() * 3));
}

// The camera raw image with the colour chain of a default rendering of the body: its daylight
// source, the wide working space, the product look, then Lab for sharpening, the body's tone
// curve and the sRGB output.
class PreviewImage : public ProImage {
public:
    using ProImage::ProImage;
    OrxRef<ColorTransform> GetRenderTransform(const ImageProcessParam& param, int32_t tag, int32_t purpose) override {
        if (param.colorMode == 1) return OrxRef<ColorTransform>();
        auto name = [](FixedProfile p) { return FixedProfileNames::Name(p); };
        std::vector<ProfileChainEntry> chain;
        if (purpose != 3) {
            chain.push_back({name(FixedProfile::kProZetaDaylight), 1, {}});
            chain.push_back({name(FixedProfile::kErimmPcs3), 2, {}});
            chain.push_back({name(FixedProfile::kProductLook), 1, {}});
        }
        if (purpose == 2) {
            chain.push_back({name(FixedProfile::kLab8), 2, {}});
            return ColorEngine::Get(0, 1)->GetTransform(chain, tag);
        }
        if (purpose == 3) chain.push_back({name(FixedProfile::kLab8), 1, {}});
        chain.push_back({name(FixedProfile::kProZetaToneCurve), 1, {}});
        chain.push_back({name(FixedProfile::kSrgb), 2, {}});
        return ColorEngine::Get(0, 1)->GetTransform(chain, tag);
    }
};

class Studio {
public:
    Studio() : sim_("TLXGen4Body.dll") {
        path_ = ScratchPath("zeta");
        bytes_ = Capture(kWidth, kHeight);
        WriteFile(path_, bytes_);
        simraw::SimRawInfo info;
        std::string error;
        if (!simraw::SimRawParser::Parse(bytes_.data(), bytes_.size(), info, error)) throw std::runtime_error(error);
        level0_ = info.pixelLevels.at(0).offset;

        ColorEngine::Get(0, 1)->SetCacheLimit(64);
        RegisterCameraImageModules();
        ImagePool::Get();
        image_ = OrxRef<PreviewImage>(new PreviewImage(FilePathSpec(path_), ProImage::kGen4Body));
        if (image_->Open() != 0) throw std::runtime_error("the image does not open");
    }
    ~Studio() {
        image_.Release();
        delete ImagePool::Peek();
        unlink(path_.c_str());
    }

    ProImage& Image() { return *image_; }
    // The sensor's data: one 16-bit sample a pixel.
    const uint8_t* StoredLevel0() const { return bytes_.data() + level0_; }

private:
    qlnxsim::SimPlugin sim_;
    std::string path_;
    std::vector<uint8_t> bytes_;
    uint64_t level0_ = 0;
    OrxRef<PreviewImage> image_;
};

Studio& TheStudio() {
    static Studio studio;
    return studio;
}

void Render(benchmark::State& state, uint32_t processors, bool sharpen, int32_t key, bool linear = false) {
    Studio& studio = TheStudio();
    ProImage& image = studio.Image();
    const PTRect rect = image.GetResolutions().at(key);
    RenderBuffer buffer;
    Prepare(buffer, rect);
    ImageProcessParam param = image.GetProcessParam();
    // The renderer sharpens when both amount and radius are set and the module is loaded.
    param.sharpenMode = sharpen ? 1 : 0;
    param.sharpenA = sharpen ? 10 : 0;
    param.sharpenB = sharpen ? 10 : 0;
    param.sharpenC = 2;
    param.colorMode = linear ? 1 : 0;
    param.rotation = 0.0f;
    param.crop = PTRect();
    Platform::WorkerPool::Shared();  // made at its full size before the count is pinned
    Platform::SetProcessorCountForTesting(processors);
    for (auto _ : state) image.Render(param, &buffer, false, nullptr, key);
    Platform::SetProcessorCountForTesting(0);
    state.counters["MP"] = double(rect.Width() * rect.Height()) / 1e6;
}

uint32_t MachineProcessors() { return std::max(1u, std::thread::hardware_concurrency()); }

void BM_Full_OneProcessor(benchmark::State& s) { Render(s, 1, false, 1); }
void BM_Full_TwoProcessors(benchmark::State& s) { Render(s, 2, false, 1); }
void BM_Full_MachineProcessors(benchmark::State& s) {
    Render(s, MachineProcessors(), false, 1);
    s.SetLabel(std::to_string(MachineProcessors()) + " processors");
}
void BM_FullSharpened_OneProcessor(benchmark::State& s) { Render(s, 1, true, 1); }
void BM_FullSharpened_TwoProcessors(benchmark::State& s) { Render(s, 2, true, 1); }
// Without a colour transform: the samples as delivered, shifted to 8 bits.
void BM_FullLinear_OneProcessor(benchmark::State& s) { Render(s, 1, false, 1, true); }
void BM_FullLinear_TwoProcessors(benchmark::State& s) { Render(s, 2, false, 1, true); }

// The key a capture's preview picks: the smallest of 4, 2 and 1 that the image offers.
void BM_CaptureKey_TwoProcessors(benchmark::State& s) {
    const int32_t key = CaptureKey(TheStudio().Image());
    Render(s, 2, false, key);
    s.SetLabel("key " + std::to_string(key));
}

// A 12 MP capture of the body's own size from its file's arrival to its rendered preview.
void BM_ArrivalToPreview_12MP(benchmark::State& state) {
    TheStudio();  // the driver, the colour engine and the pool
    const auto& sensor = simraw::SimRawPresets::SensorSize("zeta_2048");
    const std::vector<uint8_t> bytes = Capture(sensor.width, sensor.height);
    const std::string path = ScratchPath("arrival");
    for (auto _ : state) {
        WriteFile(path, bytes);
        OrxRef<PreviewImage> image(new PreviewImage(FilePathSpec(path), ProImage::kGen4Body));
        if (image->Open() != 0) throw std::runtime_error("the capture does not open");
        const int32_t key = CaptureKey(*image);
        RenderBuffer buffer;
        Prepare(buffer, image->GetResolutions().at(key));
        image->Render(image->GetProcessParam(), &buffer, false, nullptr, key);
        image.Release();
    }
    unlink(path.c_str());
    state.counters["MP"] = double(sensor.width) * sensor.height / 1e6;
}

// The 16-bit RGB block the renderer hands the image for the whole level.
struct Block {
    std::vector<uint16_t> samples = std::vector<uint16_t>(size_t(kWidth) * kHeight * 3);
    PlaneLayout Layout() {
        PlaneLayout layout;
        layout.kind = PlaneLayout::kThreePlanes;
        layout.bitsPerSample = 16;
        layout.columnStep = 6;
        layout.rowStep = kWidth * 6;
        layout.rows = kHeight;
        layout.columns = kWidth;
        for (int p = 0; p < 3; ++p) layout.plane[p] = reinterpret_cast<uint8_t*>(samples.data()) + 2 * p;
        return layout;
    }
};

void BM_Delivery(benchmark::State& state) {
    ProImage& image = TheStudio().Image();
    Block block;
    PlaneLayout layout = block.Layout();
    const QLNXRect whole{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        image.SetParmsInImageForLinearRendering(image.GetProcessParam());
        image.GetImageRectangleFromCameraSDK(0, image.GetProcessParam(), &whole, 0, layout, 1, 1, nullptr);
        benchmark::DoNotOptimize(block.samples.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.samples.size() * 2));
}

void BM_Memcpy(benchmark::State& state) {
    const uint8_t* stored = TheStudio().StoredLevel0();
    const size_t sensorBytes = size_t(kWidth) * kHeight * 2;
    Block block;
    for (auto _ : state) {
        std::memcpy(block.samples.data(), stored, sensorBytes);
        benchmark::DoNotOptimize(block.samples.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sensorBytes));
}

void Register() {
    for (auto* bench : {
             benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy),
             benchmark::RegisterBenchmark("BM_Delivery", BM_Delivery),
             benchmark::RegisterBenchmark("BM_Full_OneProcessor", BM_Full_OneProcessor),
             benchmark::RegisterBenchmark("BM_Full_TwoProcessors", BM_Full_TwoProcessors),
             benchmark::RegisterBenchmark("BM_Full_MachineProcessors", BM_Full_MachineProcessors),
             benchmark::RegisterBenchmark("BM_FullSharpened_OneProcessor", BM_FullSharpened_OneProcessor),
             benchmark::RegisterBenchmark("BM_FullSharpened_TwoProcessors", BM_FullSharpened_TwoProcessors),
             benchmark::RegisterBenchmark("BM_CaptureKey_TwoProcessors", BM_CaptureKey_TwoProcessors),
             benchmark::RegisterBenchmark("BM_FullLinear_OneProcessor", BM_FullLinear_OneProcessor),
             benchmark::RegisterBenchmark("BM_FullLinear_TwoProcessors", BM_FullLinear_TwoProcessors),
             benchmark::RegisterBenchmark("BM_ArrivalToPreview_12MP", BM_ArrivalToPreview_12MP),
         })
        bench->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto median = [&](const std::string& name) { return reporter.Median(name + "/repeats:5/real_time"); };
    const double one = median("BM_Full_OneProcessor");
    const double two = median("BM_Full_TwoProcessors");
    const double sharpOne = median("BM_FullSharpened_OneProcessor");
    const double sharpTwo = median("BM_FullSharpened_TwoProcessors");
    const double linearOne = median("BM_FullLinear_OneProcessor");
    const double linearTwo = median("BM_FullLinear_TwoProcessors");
    const double delivery = median("BM_Delivery");
    const double copy = median("BM_Memcpy");
    if (two > 0) {
        std::printf("\nfull image, no sharpening, two processors: %.1f ms (target under 150 ms: %s)\n", two,
                    two < 150.0 ? "met" : "missed");
        std::printf("one to two processors: %.2f without sharpening, %.2f with\n", one / two,
                    sharpTwo > 0 ? sharpOne / sharpTwo : 0.0);
    }
    if (linearTwo > 0)
        std::printf("without a colour transform: %.1f ms on one processor, %.1f ms on two (%.2f to one)\n", linearOne,
                    linearTwo, linearOne / linearTwo);
    if (copy > 0) std::printf("plug-in delivery against memcpy of the same bytes: %.2f\n", delivery / copy);
    benchmark::Shutdown();
    return 0;
}
