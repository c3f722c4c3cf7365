#include "tests/support/camera_sdk/FakeFileImage.h"

using namespace TethrixSdk;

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
