#include "tests/support/camera_sdk/FakeFileImage.h"

using namespace TethrixSdk;

FakeFileImage::FakeFileImage(const SdkSourceDescriptor* source, const std::string& name, int32_t entryIndex,
                             std::unique_ptr<SdkCompanionList> sounds)
    : FakeSdkImage(source, name), entryIndex_(entryIndex), sounds_(std::move(sounds)) {}

FakeFileImage::~FakeFileImage() = default;

SdkStatus FakeFileImage::GetSoundInfo(int32_t index, SdkSoundInfo* info) {
    return sounds_ ? sounds_->GetSoundInfo(index, info) : sdk_status::kNoSuchSound;
}

SdkStatus FakeFileImage::GetSound(SdkSoundInfo* info, void* buffer) {
    return sounds_ ? sounds_->GetSound(info, buffer) : sdk_status::kNoSuchSound;
}

void FakeFileImage::SetEntryIndex(int32_t index) {
    entryIndex_ = index;
    entryIndexCalls_.push_back(index);
}

void FakeFileImage::GetEntryIndex(int32_t* index) { *index = entryIndex_; }
