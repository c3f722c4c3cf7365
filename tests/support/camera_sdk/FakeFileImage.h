#pragma once
// An image of a folder source for the tests: knows its entry index and answers sound calls
// from the source's sound-file list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk_base/source/SdkCompanionList.h"
#include "tests/support/raw_image/FakeSdkImage.h"

namespace TethrixSdk {

class FakeFileImage : public FakeSdkImage {
public:
    FakeFileImage(const SdkSourceDescriptor* source, const std::string& name, int32_t entryIndex,
                  std::unique_ptr<SdkCompanionList> sounds);
    ~FakeFileImage() override;

    const std::vector<int32_t>& EntryIndexCalls() const { return entryIndexCalls_; }
    bool HasSoundList() const { return sounds_ != nullptr; }

    SdkStatus GetSoundInfo(int32_t index, SdkSoundInfo* info) override;
    SdkStatus GetSound(SdkSoundInfo* info, void* buffer) override;
    void SetEntryIndex(int32_t index) override;
    void GetEntryIndex(int32_t* index) override;

private:
    int32_t entryIndex_;
    std::unique_ptr<SdkCompanionList> sounds_;
    std::vector<int32_t> entryIndexCalls_;
};

}  // namespace TethrixSdk
