#include "tests/support/camera_sdk/FakeImageFactory.h"

#include <memory>

#include "sdk_base/source/SdkCompanionList.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/source/SdkSource.h"

using namespace TethrixSdk;

FakeImageFactory::FakeImageFactory() : previous_(SdkImageFactory::Install(this)) {}

FakeImageFactory::~FakeImageFactory() { SdkImageFactory::Install(previous_); }

SdkStatus FakeImageFactory::CreateForFile(SdkSource& source, int32_t index, int32_t, SdkImageDescriptor*, uint32_t,
                                          const SdkDriverSettings*, SdkSourceDescriptor* sourceDescriptor,
                                          SdkImage*& image, const SdkImageEntry& entry) {
    ++calls_;
    image = nullptr;
    std::vector<uint8_t> head(kHeadBytes, 0);
    if (const SdkStatus read = source.ReadImageData(index, kHeadBytes, head.data(), 0, 0, 0)) return read;
    if (head[0] == 0xFF && head[1] == 0xD8) {
        sdk_status::Ignore(source.SetImageKind(index, 1),
                           "the listed kind is a note for later listings: the image opens all the same");
    }
    if (failure_) return failure_;
    // The image layer opens no sound files for an image opened by its path.
    std::unique_ptr<SdkCompanionList> sounds;
    if (sourceDescriptor == nullptr || sourceDescriptor->type != DC_DESCRIPTOR_IMAGE_FILE) {
        sounds = source.OpenCompanions("wav", index);
    }
    auto created = std::make_unique<FakeFileImage>(sourceDescriptor, entry.name, index, std::move(sounds));
    created_.push_back(created.get());
    image = created.release();
    return sdk_status::kOk;
}
