// Feeds arbitrary files to the image factory as TIFF entries of an in-memory source and develops
// the raw images that open: the header read with its calibration tables, white balance and
// settings record, the raster's load and decode, a render of a window of at most 64 x 64 pixels in
// small strips on several threads, the thumbnail, both click measurements, exposure, tone curve or
// look and white-balance changes, and the writes of the settings record, the description and tag
// 1002.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <tethrix_sdk.h>
#include "fuzz/raw_image/BuiltInSettings.h"
#include "platform/WorkerPool.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "sdk_base/source/SdkDriverSettings.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/raw_image/FakeSdkSource.h"

using namespace TethrixSdk;

namespace {

// Each step only has to stay inside the file and the buffers; whether it succeeds on arbitrary bytes
// does not matter.
constexpr const char* kAnyStepFails = "a fuzzed image may be refused at any step";

constexpr uint32_t kLargestSide = 64;

void* NextStrip(void* buffer, uint32_t, void*) { return buffer; }

// The raster is loaded and decoded whatever size the file claims: the memory it takes follows
// what the file holds.
void LoadRaster(SdkImageBase& image)
{
    int32_t done = 0;
    if (image.LoadCache(nullptr, 0, &done) == 0) sdk_status::Ignore(image.DecompressCache(0), kAnyStepFails);
    sdk_status::Ignore(image.CleanupCache(), kAnyStepFails);
}

void Render(SdkImageBase& image)
{
    LoadRaster(image);
    const SdkImageDescriptor& info = image.Info();
    if (uint64_t{info.geometry.width} * info.geometry.height > (uint64_t{1} << 22)) return;
    // A window of at most 64 x 64 pixels at the start of the active area.
    SdkRect16 window{};
    image.GetOutputWindow(&window);
    window.width = static_cast<uint16_t>(std::min<uint32_t>(window.width, kLargestSide) & ~1u);
    window.height = static_cast<uint16_t>(std::min<uint32_t>(window.height, kLargestSide) & ~1u);
    sdk_status::Ignore(image.SetOutputWindow(&window), kAnyStepFails);
    std::vector<uint8_t> strip(6 * 1024);
    SdkImageBuffer buffer{strip.data(), static_cast<uint32_t>(strip.size()), 0, nullptr, &NextStrip};
    sdk_status::Ignore(image.GetImage(&buffer, nullptr), kAnyStepFails);
    sdk_status::Ignore(image.SetSubSample(2), kAnyStepFails);
    sdk_status::Ignore(image.GetImage(&buffer, nullptr), kAnyStepFails);
    sdk_status::Ignore(image.SetSubSample(1), kAnyStepFails);
    // Exactly the bytes the image announces to its client: a thumbnail that writes one byte
    // more shows.
    SdkOutputGeometry announced{};
    if (image.UpdateDescriptorGeometry(&announced) == 0 && announced.thumbnailBytes != 0 &&
        announced.thumbnailBytes < (uint32_t{1} << 22)) {
        std::vector<uint8_t> thumbnail(announced.thumbnailBytes);
        sdk_status::Ignore(image.GetThumbnail(thumbnail.data()), kAnyStepFails);
    }
    SdkRect16 rect{static_cast<uint16_t>(window.x), static_cast<uint16_t>(window.y), 8, 8};
    uint16_t values[3] = {};
    sdk_status::Ignore(image.CalculateWhiteBalance(&rect, values), kAnyStepFails);
    int32_t onThumbnail = 1;
    sdk_status::Ignore(image.SetHidden(9, &onThumbnail), kAnyStepFails);
    sdk_status::Ignore(image.CalculateWhiteBalance(&rect, values), kAnyStepFails);
}

// `choice` picks the tone curve or look (0 to 9) of the second render.
void Exercise(SdkImageBase& image, uint32_t choice)
{
    Render(image);
    sdk_status::Ignore(image.SetExtension(21, choice, 0, 0, 0, 0), kAnyStepFails);
    const float exposure = 1.5f;
    uint32_t bits = 0;
    std::memcpy(&bits, &exposure, sizeof bits);
    sdk_status::Ignore(image.SetExtension(25, bits, 0, 0, 0, 0), kAnyStepFails);
    sdk_status::Ignore(image.SetExtension(20, 1, 2, 1, (uint32_t{900} << 16) | 1200, 700), kAnyStepFails);
    sdk_status::Ignore(image.SetExtension(23, 100, 0, 0, 0, 0), kAnyStepFails);
    sdk_status::Ignore(image.SetImageType(12, 0), kAnyStepFails);
    Render(image);
    uint8_t record[64] = {};
    for (int32_t id = 0; id < 45; ++id) sdk_status::Ignore(image.GetExtension(id, record), kAnyStepFails);
    sdk_status::Ignore(image.SetExtension(3, 1, 0, 0, 0, 0), kAnyStepFails);
    sdk_status::Ignore(image.SetExtension(38, 1, 2, 3, 0, 0), kAnyStepFails);
    sdk_status::Ignore(image.SaveProcessParameters(), kAnyStepFails);
    char text[] = "B1";
    SdkImageDescriptor caller{};
    sdk_status::Ignore(image.SetImageDescription(&caller, 3, text), kAnyStepFails);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Platform::WorkerPool pool(3);
    const SdkDriverSettings* settings = fuzzing::BuiltInSettings();
    FakeSdkSource source(FakeSdkSource::Role::Folder);
    const int32_t entry = source.AddEntry("A.TIF", std::vector<uint8_t>(data, data + size), 0);
    SdkImageEntry record{};
    SdkImageDescriptor descriptor{};
    std::unique_ptr<SdkImageBase> image;
    const SdkStatus status =
        SdkImageBase::CreateForFile(source, entry, 0, &descriptor, settings, source.Descriptor(), image, record);
    if (status == 0 && image && image->Pipeline() != nullptr) {
        image->Pipeline()->SetExecution({&pool, nullptr});
        Exercise(*image, size != 0 ? data[size - 1] % 10u : 0u);
    }
    return 0;
}
