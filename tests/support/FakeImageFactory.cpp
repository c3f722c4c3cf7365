#include "tests/support/FakeImageFactory.h"

#include <memory>

#include "camera_sdk/frame/SdkCompanionList.h"
#include "camera_sdk/frame/SdkImageEntry.h"
#include "camera_sdk/frame/SdkSource.h"

namespace {
constexpr int32_t kNoSoundList = 0x4402;
}

FakeFileImage::FakeFileImage(const SdkSourceDescriptor* source, const std::string& name, int32_t entryIndex,
                             std::unique_ptr<SdkCompanionList> sounds)
    : FakeSdkImage(source, name), entryIndex_(entryIndex), sounds_(std::move(sounds)) {}

FakeFileImage::~FakeFileImage() = default;

int32_t FakeFileImage::GetSoundInfo(int32_t index, SdkSoundInfo* info) {
    return sounds_ ? sounds_->GetSoundInfo(index, info) : kNoSoundList;
}

int32_t FakeFileImage::GetSound(SdkSoundInfo* info, void* buffer) {
    return sounds_ ? sounds_->GetSound(info, buffer) : kNoSoundList;
}

void FakeFileImage::SetEntryIndex(int32_t index) {
    entryIndex_ = index;
    entryIndexCalls_.push_back(index);
}

int32_t FakeFileImage::GetEntryIndex(int32_t* index) {
    *index = entryIndex_;
    return 0;
}

FakeImageFactory::FakeImageFactory() : previous_(SdkImageFactory::Install(this)) {}

FakeImageFactory::~FakeImageFactory() { SdkImageFactory::Install(previous_); }

int32_t FakeImageFactory::CreateForFile(SdkSource& source, int32_t index, int32_t, SdkImageDescriptor*, uint32_t,
                                        const SdkDriverSettings*, SdkSourceDescriptor* sourceDescriptor,
                                        SdkImage*& image, const SdkImageEntry& entry) {
    ++calls_;
    image = nullptr;
    std::vector<uint8_t> head(kHeadBytes, 0);
    const int32_t read = source.ReadImageData(index, kHeadBytes, head.data(), 0, 0, 0);
    if (read != 0) return read;
    if (head[0] == 0xFF && head[1] == 0xD8) source.SetImageKind(index, 1);
    if (failure_ != 0) return failure_;
    // The image layer opens no sound files for an image opened by its path.
    std::unique_ptr<SdkCompanionList> sounds;
    if (sourceDescriptor == nullptr || sourceDescriptor->type != DC_DESCRIPTOR_IMAGE_FILE) {
        sounds = source.OpenCompanions("wav", index);
    }
    auto created = std::make_unique<FakeFileImage>(sourceDescriptor, entry.name, index, std::move(sounds));
    created_.push_back(created.get());
    image = created.release();
    return 0;
}
