// The strip renderer on a 3000 x 2000 synthetic image at level 0 into 8-bit RGB through the
// preview chain of the generated colour folder: without sharpening, with our sharpening module,
// and turned by 90 degrees; and the scale filter taking the 16-bit render to half its size.
// The floor, measured in the same run, is lcms2 alone turning the same 16-bit pixels into
// 8-bit RGB through one transform of the same profiles with the colour layer's flags. Each row
// reports megapixels per second and its ratio to the floor. One thread: the renderer does not
// split a render. Run from the optimised build: bin/bench_render.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "camera_images/modules/ScaleFilter.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/Image.h"
#include "imaging/RenderBuffer.h"
#include "imaging/testing/SyntheticImage.h"
#include "platform/colour/TcmsFlags.h"
#include "platform/folders/SystemFolders.h"

namespace {

using namespace PictavelCore;
using PictavelCore::testing::SyntheticImage;

constexpr int32_t kColumns = 3000;
constexpr int32_t kRows = 2000;
constexpr double kMegapixels = double(kColumns) * kRows / 1e6;

// Lighting, the ERIMM space, a look and a tone curve, then sRGB.
const std::vector<std::pair<FixedProfile, int>> kInputSteps = {{FixedProfile::kProZetaDaylight, 1},
                                                               {FixedProfile::kErimmPcs3, 2},
                                                               {FixedProfile::kPortraitLook, 1},
                                                               {FixedProfile::kProZetaToneCurve, 1}};
constexpr std::pair<FixedProfile, int> kOutputStep = {FixedProfile::kSrgb, 2};

void Fail(const std::string& why) {
    std::fprintf(stderr, "bench_render: %s\n", why.c_str());
    std::exit(1);
}

// The colour engine and both modules, started once as the image pool starts them.
void StartImaging() {
    static const bool started = [] {
        ColorEngine* engine = ColorEngine::Get(0, 1);
        if (!engine || engine->GetSetupError() != 0)
            Fail("colour engine set-up failed (colour folder " + Platform::ColorFolder() + ")");
        engine->SetCacheLimit(64);
        try {
            Image::OpenSharpenLibrary();
            Image::OpenScaleModule();
        } catch (...) {
            Fail("the sharpening or scaling module did not start (module folder " + Platform::ProgramFolder() + ")");
        }
        return true;
    }();
    (void)started;
}

SyntheticImage& TheImage() {
    static SyntheticImage* image = [] {
        StartImaging();
        auto* made = new SyntheticImage(kColumns, kRows);
        std::vector<ProfileChainEntry> input;
        for (const auto& [profile, direction] : kInputSteps)
            input.push_back({FixedProfileNames::Name(profile), direction, {}});
        made->SetChain(input, {{FixedProfileNames::Name(kOutputStep.first), kOutputStep.second, {}}});
        made->AddRef();  // lives for the whole run
        return made;
    }();
    return *image;
}

void Prepare(RenderBuffer& buffer, int32_t width, int32_t height, int32_t bytes) {
    buffer.SetPixelType(PixelArray::kRGB);
    buffer.SetBytesPerSample(bytes);
    buffer.SetRect(PTRect(0, 0, width - 1, height - 1));
    buffer.SetRowStride(width * 3 * bytes);
    buffer.Create(uint32_t(width * 3 * bytes * height));
}

void Render(benchmark::State& state, float rotation, bool sharpen) {
    SyntheticImage& image = TheImage();
    ImageProcessParam param;
    param.rotation = rotation;
    param.sharpenA = sharpen ? 20 : 0;
    param.sharpenB = sharpen ? 10 : 0;
    image.SetProcessParam(param);
    const bool sideways = rotation == 90.0f;
    RenderBuffer buffer;
    Prepare(buffer, sideways ? kRows : kColumns, sideways ? kColumns : kRows, 1);
    image.Render(param, &buffer, false, nullptr, 1);  // the transforms are built once, outside the timing
    for (auto _ : state) image.Render(param, &buffer, false, nullptr, 1);
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Render(benchmark::State& state) { Render(state, 0.0f, false); }
void BM_RenderSharpened(benchmark::State& state) { Render(state, 0.0f, true); }
void BM_RenderTurned90(benchmark::State& state) { Render(state, 90.0f, false); }

// The 16-bit render scaled to 1500 x 1000 in destination strips of 100 rows.
void BM_ScaleToHalf(benchmark::State& state) {
    SyntheticImage& image = TheImage();
    ImageProcessParam param;
    param.sharpenA = 0;
    image.SetProcessParam(param);
    RenderBuffer rendered;
    Prepare(rendered, kColumns, kRows, 2);
    image.Render(param, &rendered, false, nullptr, 1);
    constexpr int32_t kWidth = kColumns / 2;
    constexpr int32_t kHeight = kRows / 2;
    constexpr int32_t kStripRows = 100;
    static int32_t zero = 0;
    auto goOn = [](int32_t, void*) -> int32_t { return 1; };
    std::vector<uint8_t> work, written, area;
    for (auto _ : state) {
        ScaleFilter filter;
        if (filter.Setup(0, PTRect(0, 0, kColumns - 1, kRows - 1), PTRect(0, 0, kWidth - 1, kHeight - 1), 2, 3, 1, 2) ||
            filter.BeginStrip()) {
            Fail("the scale filter did not set up");
        }
        for (int32_t top = 0; top < kHeight; top += kStripRows) {
            PTRect source, sourceArea, destination(0, top, kWidth - 1, std::min(top + kStripRows, kHeight) - 1);
            uint64_t workSize = 0, destinationSize = 0;
            if (filter.SetStripRects(source, destination, sourceArea) ||
                filter.GetBufferSizes(&workSize, &destinationSize)) {
                Fail("the scale filter refused a strip");
            }
            work.resize(workSize);
            written.resize(destinationSize);
            // The exporters render the source area into a buffer of its own; here it is
            // described in place within the rendered image.
            PlaneLayout in;
            in.kind = 3;
            in.bitsPerSample = 16;
            in.columnStep = 6;
            in.rowStep = rendered.GetRowStride();
            in.rows = int32_t(sourceArea.Height());
            in.columns = int32_t(sourceArea.Width());
            uint8_t* start = rendered.GetPixelAddress(sourceArea.left, sourceArea.top);
            for (int k = 0; k < 3; ++k) in.plane[k] = start + 2 * k;
            PlaneLayout out = in;
            out.rowStep = kWidth * 6;
            out.rows = int32_t(destination.Height());
            out.columns = kWidth;
            for (int k = 0; k < 3; ++k) out.plane[k] = written.data() + 2 * k;
            if (filter.ProcessStrip(work.data(), source, &in, destination, &out, goOn, &zero)) Fail("a strip failed");
        }
        filter.EndStrip();
        filter.Release();
    }
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

// lcms2 alone: the same 16-bit pixels through one transform of the chain's profiles.
void BM_Floor_Lcms(benchmark::State& state) {
    StartImaging();
    std::vector<uint16_t> pixels(size_t(kColumns) * kRows * 3);
    for (int32_t y = 0; y < kRows; ++y)
        for (int32_t x = 0; x < kColumns; ++x)
            for (int k = 0; k < 3; ++k)
                pixels[(size_t(y) * kColumns + size_t(x)) * 3 + size_t(k)] = SyntheticImage::Sample(x, y, k);
    std::vector<uint8_t> out(pixels.size());
    std::vector<cmsHPROFILE> profiles;
    auto open = [&](FixedProfile profile) {
        const std::string path = Platform::ColorFolder() + "/" + FixedProfileNames::FileName(profile);
        profiles.push_back(cmsOpenProfileFromFile(path.c_str(), "r"));
    };
    for (const auto& step : kInputSteps) open(step.first);
    open(kOutputStep.first);
    cmsHTRANSFORM transform =
        cmsCreateMultiprofileTransform(profiles.data(), cmsUInt32Number(profiles.size()), TYPE_RGB_16, TYPE_RGB_8,
                                       INTENT_RELATIVE_COLORIMETRIC, Platform::cms::LcmsTransformFlags(TYPE_RGB_16));
    for (cmsHPROFILE p : profiles) cmsCloseProfile(p);
    for (auto _ : state)
        cmsDoTransform(transform, pixels.data(), out.data(), cmsUInt32Number(size_t(kColumns) * kRows));
    cmsDeleteTransform(transform);
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

// The compared rows run three times each; the machine's other load moves single runs.
BENCHMARK(BM_Floor_Lcms)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderSharpened)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderTurned90)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScaleToHalf)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// After the table: each row's megapixels per second and its ratio to the floor (throughput,
// so 1.0 is even; the aim without sharpening is at least 0.8).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.iterations > 0)
                seconds_[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (!seconds_.count("BM_Floor_Lcms")) return;
        const double floor = seconds_["BM_Floor_Lcms"];
        std::printf("floor (lcms2 alone, 16 to 8 bits): %.2f MP/s\n", kMegapixels / floor);
        Row("render, no sharpening", "BM_Render", floor, " (aim >= 0.8)");
        Row("render, sharpened", "BM_RenderSharpened", floor, "");
        Row("render, turned 90 degrees", "BM_RenderTurned90", floor, "");
        Row("scale filter, 16-bit render to 50 %", "BM_ScaleToHalf", floor, "");
    }

private:
    void Row(const char* label, const std::string& name, double floor, const char* aim) {
        if (!seconds_.count(name)) return;
        const double seconds = seconds_[name];
        std::printf("%s: %.2f MP/s, ratio to the floor %.3f%s\n", label, kMegapixels / seconds, floor / seconds, aim);
    }
    std::map<std::string, double> seconds_;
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
