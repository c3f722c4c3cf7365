// Feeds arbitrary files to the image factory as TIFF entries of an in-memory source and develops
// the raw images that open: the header read with its calibration tables, white balance and
// settings record, the raster's load and decode, a render of a window of at most 64 x 64 pixels in
// small strips on several threads, the thumbnail, both click measurements, exposure and
// white-balance changes, and the writes of the settings record, the description and tag 1002.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "camera_sdk/frame/SdkDriverState.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/include/tethrix_sdk.h"
#include "platform/WorkerPool.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/camera_sdk/FakeSdkSource.h"

namespace {

constexpr uint32_t kLargestSide = 64;

bool OpenSdkOnce()
{
    static const bool opened = [] {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        return DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER) == DC_STATUS_OPENED_WITH_DEFAULTS;
    }();
    return opened;
}

void* NextStrip(void* buffer, uint32_t, void*) { return buffer; }

// The raster is loaded and decoded whatever size the file claims: the memory it takes follows
// what the file holds.
void LoadRaster(SdkImageBase& image)
{
    int32_t done = 0;
    if (image.LoadCache(nullptr, 0, &done) == 0) image.DecompressCache(0);
    image.CleanupCache();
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
    image.SetOutputWindow(&window);
    std::vector<uint8_t> strip(6 * 1024);
    SdkImageBuffer buffer{strip.data(), static_cast<uint32_t>(strip.size()), 0, nullptr, &NextStrip};
    image.GetImage(&buffer, nullptr);
    image.SetSubSample(2);
    image.GetImage(&buffer, nullptr);
    image.SetSubSample(1);
    std::vector<uint8_t> thumbnail(uint64_t{info.geometry.thumbnailBytes} + 1024);
    if (thumbnail.size() < (uint64_t{1} << 22)) image.GetThumbnail(thumbnail.data());
    SdkRect16 rect{static_cast<uint16_t>(window.x), static_cast<uint16_t>(window.y), 8, 8};
    uint16_t values[3] = {};
    image.CalculateWhiteBalance(&rect, values);
    int32_t onThumbnail = 1;
    image.SetHidden(9, &onThumbnail);
    image.CalculateWhiteBalance(&rect, values);
}

void Exercise(SdkImageBase& image)
{
    Render(image);
    const float exposure = 1.5f;
    uint32_t bits = 0;
    std::memcpy(&bits, &exposure, sizeof bits);
    image.SetExtension(25, bits, 0, 0, 0, 0);
    image.SetExtension(20, 1, 2, 1, (uint32_t{900} << 16) | 1200, 700);
    image.SetExtension(23, 100, 0, 0, 0, 0);
    image.SetImageType(12, 0);
    Render(image);
    uint8_t record[64] = {};
    for (int32_t id = 0; id < 45; ++id) image.GetExtension(id, record);
    image.SetExtension(3, 1, 0, 0, 0, 0);
    image.SetExtension(38, 1, 2, 3, 0, 0);
    image.SaveProcessParameters();
    char text[] = "B1";
    SdkImageDescriptor caller{};
    image.SetImageDescription(&caller, 3, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Platform::WorkerPool pool(3);
    if (!OpenSdkOnce()) return 0;
    const SdkDriverSettings* settings = SdkFrame::DriverState()->GetSettings();
    FakeSdkSource source(FakeSdkSource::Role::Folder);
    const int32_t entry = source.AddEntry("A.TIF", std::vector<uint8_t>(data, data + size), 0);
    SdkImageEntry record{};
    SdkImageDescriptor descriptor{};
    std::unique_ptr<SdkImageBase> image;
    const SdkStatus status =
        SdkImageBase::CreateForFile(source, entry, 0, &descriptor, settings, source.Descriptor(), image, record);
    if (status == 0 && image && image->Pipeline() != nullptr) {
        image->Pipeline()->SetExecution({&pool, nullptr});
        Exercise(*image);
    }
    return 0;
}
