// Feeds arbitrary files to the image factory as a TIFF entry and as a JPEG entry of an
// in-memory source, develops an image that opens (render, thumbnail, click balance) and runs its
// rewrites: settings, IPTC block, resolution, description and hidden values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <tethrix_sdk.h>
#include "fuzz/raw_image/BuiltInSettings.h"
#include "raw_image/formats/ImageExtensionRecords.h"
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/source/SdkDriverSettings.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/raw_image/FakeSdkSource.h"

using namespace TethrixSdk;

namespace {

// Each step only has to stay inside the file and the buffers; whether it succeeds on arbitrary bytes
// does not matter.
constexpr const char* kAnyStepFails = "a fuzzed image may be refused at any step";

void* NextStrip(void* buffer, uint32_t, void*) { return buffer; }

// The raster is loaded and decoded whatever size the file claims: the memory it takes follows
// what the file holds.
void LoadRaster(SdkImageBase& image)
{
    int32_t done = 0;
    if (image.LoadCache(nullptr, 0, &done) == 0) sdk_status::Ignore(image.DecompressCache(0), kAnyStepFails);
    sdk_status::Ignore(image.CleanupCache(), kAnyStepFails);
}

// The raster's load, then a render in small strips, the thumbnail and a click for images whose
// raster stays small.
void Develop(SdkImageBase& image)
{
    LoadRaster(image);
    const SdkImageDescriptor& info = image.Info();
    if (uint64_t{info.geometry.width} * info.geometry.height > (uint64_t{1} << 20)) return;
    std::vector<uint8_t> strip(64 * 1024);
    SdkImageBuffer buffer{strip.data(), static_cast<uint32_t>(strip.size()), 0, nullptr, &NextStrip};
    sdk_status::Ignore(image.GetImage(&buffer, nullptr), kAnyStepFails);
    // Exactly the bytes the image announces to its client: a thumbnail that writes one byte
    // more shows.
    SdkOutputGeometry announced{};
    if (image.UpdateDescriptorGeometry(&announced) == 0 && announced.thumbnailBytes != 0 &&
        announced.thumbnailBytes < (uint32_t{1} << 24)) {
        std::vector<uint8_t> thumbnail(announced.thumbnailBytes);
        sdk_status::Ignore(image.GetThumbnail(thumbnail.data()), kAnyStepFails);
    }
    const SdkRect16 rect{6, 6, 8, 8};
    uint16_t values[3] = {};
    sdk_status::Ignore(image.CalculateWhiteBalance(&rect, values), kAnyStepFails);
}

void Exercise(SdkImageBase& image)
{
    Develop(image);
    // Grey output decodes a JPEG image's data anew, one byte a pixel.
    if (image.SetImageType(2, 0) == 0) Develop(image);
    sdk_status::Ignore(image.SetImageType(4, 0), kAnyStepFails);
    SdkOutputGeometry geometry{};
    for (float rotation : {0.0f, 90.0f, 270.0f}) {
        sdk_status::Ignore(image.SetRotateType(rotation), kAnyStepFails);
        sdk_status::Ignore(image.UpdateDescriptorGeometry(&geometry), kAnyStepFails);
    }
    SdkRect16 window{2, 2, 8, 8};
    sdk_status::Ignore(image.MapWindowToSensor(&window), kAnyStepFails);
    sdk_status::Ignore(image.SetImageType(0, 0), kAnyStepFails);
    sdk_status::Ignore(image.UpdateDescriptorGeometry(&geometry), kAnyStepFails);
    const std::vector<uint8_t> iptc = {0x1C, 2, 120, 0, 3, 'a', 'b', 'c'};
    sdk_status::Ignore(image.SetIptcBlock(static_cast<uint32_t>(iptc.size()), iptc.data(), 0), kAnyStepFails);
    sdk_status::Ignore(image.SetResolution({200, 2, 0}), kAnyStepFails);
    sdk_status::Ignore(image.SaveProcessParameters(), kAnyStepFails);
    char text[] = "B1";
    SdkImageDescriptor caller{};
    sdk_status::Ignore(image.SetImageDescription(&caller, 3, text), kAnyStepFails);
    SdkTagLookupHidden lookup{};
    lookup.tag = 270;
    sdk_status::Ignore(image.GetHidden(10, &lookup), kAnyStepFails);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SdkDriverSettings* settings = fuzzing::BuiltInSettings();
    for (int32_t kind : {0, 1}) {
        FakeSdkSource source(FakeSdkSource::Role::Folder);
        const int32_t entry = source.AddEntry("A.TIF", std::vector<uint8_t>(data, data + size), kind);
        SdkImageEntry record{};
        record.kind = kind;
        SdkImageDescriptor descriptor{};
        std::unique_ptr<SdkImageBase> image;
        const SdkStatus status =
            SdkImageBase::CreateForFile(source, entry, kind, &descriptor, settings, source.Descriptor(), image, record);
        if (status == 0 && image) Exercise(*image);
    }
    return 0;
}
