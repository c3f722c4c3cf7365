// Decodes arbitrary JPEG data as a camera JPEG image's pipeline does and renders what decodes, in
// strips, as colour and as grey. The input starts with the image's width and height (16-bit,
// big-endian) and a flag byte (bit 0: colour data, bit 1: grey output); the stream follows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ByteOrder.h"
#include "raw_image/pipeline/SdkJpegPipeline.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

constexpr size_t kPrefixBytes = 5;
constexpr uint32_t kLargestSide = 512;
// Each step only has to stay inside the raster and the strip; whether it succeeds on what the input
// sets does not matter.
constexpr const char* kAnyStepFails = "a fuzzed image may be refused at any step";

// A pipeline over a raster of the caller's: the decode writes there, and a render reads the
// decoded pixels back.
class FuzzJpegPipeline : public SdkJpegPipeline {
public:
    void Decoded(uint64_t bytes) { MarkRasterDecoded(bytes); }
};

void* NextStrip(void* buffer, uint32_t, void*) { return buffer; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kPrefixBytes) return 0;
    const uint32_t width = Platform::LoadBig16(data);
    const uint32_t height = Platform::LoadBig16(data + 2);
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return 0;
    const bool colour = (data[4] & 1) != 0;
    const int32_t type = (data[4] & 2) != 0 || !colour ? 2 : 4;
    FuzzJpegPipeline pipeline;
    sdk_status::Ignore(pipeline.Set<PipelineParam::MosaicData>(colour ? 1 : 0), kAnyStepFails);
    sdk_status::Ignore(pipeline.Set<PipelineParam::OutputType>(type), kAnyStepFails);
    sdk_status::Ignore(pipeline.Set<PipelineParam::RasterWidth>(width), kAnyStepFails);
    sdk_status::Ignore(pipeline.Set<PipelineParam::RasterHeight>(height), kAnyStepFails);
    sdk_status::Ignore(pipeline.Set<PipelineParam::OutputWindow>(
                           SdkRect16{0, 0, static_cast<uint16_t>(width & ~1u), static_cast<uint16_t>(height & ~1u)}),
                       kAnyStepFails);
    const SdkJpegPipeline::SampleLayout layout = pipeline.LayoutFor(1);
    std::vector<uint8_t> raster(size_t{width} * height * static_cast<size_t>(layout.bytesPerSample));
    sdk_status::Ignore(pipeline.LoadRawData(raster.data(), 0, nullptr, layout.bytesPerSample), kAnyStepFails);
    const SdkStatus status = pipeline.DecodeJpegRaster(data + kPrefixBytes, size - kPrefixBytes);
    if (status != 0 && !sdk_status::IsJpegWarning(status)) return 0;
    pipeline.Decoded(raster.size());
    std::vector<uint8_t> strip(size_t{width} * 3 * 16);
    SdkImageBuffer buffer{strip.data(), static_cast<uint32_t>(strip.size()), 0, nullptr, &NextStrip};
    for (uint16_t subSample : {1, 2}) {
        sdk_status::Ignore(pipeline.Set<PipelineParam::SubSample>(subSample), kAnyStepFails);
        sdk_status::Ignore(pipeline.RenderImage(&buffer, nullptr), kAnyStepFails);
    }
    return 0;
}
